// Date-time values: days since 30 December 1899, local time, the fraction
// being the time of day.
#include "platform/datetime.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double OneMs = 1.0 / 86400000.0;

QDateTime Local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::LocalTime);
}

struct DateCase {
    QDateTime when;
    double value;
};

// Times stay clear of the small hours so that no daylight-saving gap of the
// machine's time zone can move them.
const DateCase KnownDates[] = {
    {Local(1899, 12, 30), 0.0},
    {Local(1899, 12, 30, 12), 0.5},
    {Local(1899, 12, 31, 18), 1.75},
    {Local(1900, 1, 1), 2.0},
    {Local(2000, 1, 1), 36526.0},
    {Local(2024, 2, 29, 6), 45351.25},
    {Local(2026, 7, 15, 15, 36), 46218.65},
    // Before the epoch the day counts down and the time of day still adds
    // to its magnitude: -1.25 is 29 December, 06:00.
    {Local(1899, 12, 29), -1.0},
    {Local(1899, 12, 29, 6), -1.25},
    {Local(1899, 12, 28, 18), -2.75},
};

TEST(DateTime, KnownDatesGiveTheirDayCounts)
{
    for (const DateCase& c : KnownDates) {
        SCOPED_TRACE(c.when.toString(Qt::ISODateWithMs).toStdString());
        EXPECT_NEAR(DateTimeFromQt(c.when), c.value, OneMs / 2);
        EXPECT_EQ(DateTimeToQt(c.value), c.when);
    }
}

TEST(DateTime, FractionIsTheTimeOfDay)
{
    const QDateTime t = DateTimeToQt(45000.0 + (13 * 3600 + 14 * 60 + 15.5) / 86400.0);
    EXPECT_EQ(t.time(), QTime(13, 14, 15, 500));
    const double v = DateTimeFromQt(Local(2023, 3, 15, 20, 0, 0));
    EXPECT_NEAR(v - std::floor(v), 20.0 / 24.0, OneMs / 2);
}

TEST(DateTime, RoundTripsKeepMilliseconds)
{
    const QDateTime samples[] = {
        Local(1899, 12, 30, 23, 59, 59, 999), Local(1970, 1, 1, 12), Local(2026, 12, 16, 9, 30, 1, 7),
        Local(2100, 6, 30, 17, 45, 0, 250),   Local(1850, 3, 3, 10, 0, 0, 1),
    };
    for (const QDateTime& when : samples) {
        SCOPED_TRACE(when.toString(Qt::ISODateWithMs).toStdString());
        EXPECT_EQ(DateTimeToQt(DateTimeFromQt(when)), when);
    }
    for (double v : {0.0, 1.5, 45000.123456, -1.25, -700.5}) {
        SCOPED_TRACE(v);
        EXPECT_NEAR(DateTimeFromQt(DateTimeToQt(v)), v, OneMs);
    }
}

TEST(DateTime, FractionThatRoundsToAWholeDayMovesToTheNextDay)
{
    EXPECT_EQ(DateTimeToQt(1.0 - 1e-12), Local(1899, 12, 31));
    EXPECT_EQ(DateTimeToQt(-1.0 - (1.0 - 1e-12)), Local(1899, 12, 28));
}

TEST(DateTime, NowIsTheCurrentLocalTime)
{
    const QDateTime before = QDateTime::currentDateTime();
    const QDateTime now = DateTimeToQt(NowDateTime());
    const QDateTime after = QDateTime::currentDateTime();
    // One millisecond of slack for the rounding to whole milliseconds.
    EXPECT_GE(before.msecsTo(now), -1);
    EXPECT_GE(now.msecsTo(after), -1);
}

} // namespace
