// Date-time values: days since 30 December 1899, local time, the fraction
// being the time of day.
#include "platform/datetime.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <clocale>
#include <ctime>
#include <cmath>
#include <string>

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

// Any double has a date: beyond the calendar the nearest day of it.
TEST(DateTime, ValuesBeyondTheCalendarTakeItsEdges)
{
    struct Case {
        double value;
        QDate date;
    };
    const Case cases[] = {
        {1e300, QDate(9999, 12, 31)},
        {HUGE_VAL, QDate(9999, 12, 31)},
        {-1e300, QDate(1, 1, 1)},
        {-HUGE_VAL, QDate(1, 1, 1)},
        {std::nan(""), QDate(1899, 12, 30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        QDate date;
        QTime time;
        DecodeDateTime(c.value, date, time);
        EXPECT_EQ(date, c.date);
        EXPECT_TRUE(time.isValid());
    }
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

// The zone is set for one test and put back afterwards.
class ZoneSetting {
public:
    explicit ZoneSetting(const char* zone)
        : m_wasSet(qEnvironmentVariableIsSet("TZ")), m_saved(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ZoneSetting()
    {
        if (m_wasSet)
            qputenv("TZ", m_saved);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    bool m_wasSet;
    QByteArray m_saved;
};

struct ZoneCase {
    int month, day, hour, minute, second; // UTC, 2026
    double local;                         // the local day count
};

TEST(DateTime, LocalTimeFollowsTheZonesSwitchesToAndFromSummerTime)
{
    // Central European time, summer time from the last Sunday of March 01:00
    // UTC to the last Sunday of October 01:00 UTC; 29 March 2026 is day 46110.
    const ZoneSetting zone("CET-1CEST,M3.5.0,M10.5.0/3");
    const double s = 1.0 / 86400.0;
    const ZoneCase cases[] = {
        {3, 29, 0, 59, 30, 46110 + (1 * 3600 + 59 * 60 + 30) * s},
        {3, 29, 1, 0, 30, 46110 + (3 * 3600 + 30) * s},  // the first summer minute
        {3, 29, 1, 0, 45, 46110 + (3 * 3600 + 45) * s},
        {10, 25, 0, 59, 30, 46320 + (2 * 3600 + 59 * 60 + 30) * s},
        {10, 25, 1, 0, 30, 46320 + (2 * 3600 + 30) * s}, // the hour again, in winter time
        {3, 29, 0, 59, 50, 46110 + (1 * 3600 + 59 * 60 + 50) * s}, // back before the switch
    };
    for (const ZoneCase& c : cases) {
        const QDateTime utc(QDate(2026, c.month, c.day), QTime(c.hour, c.minute, c.second), Qt::UTC);
        SCOPED_TRACE(utc.toString(Qt::ISODate).toStdString());
        const double value = LocalDateTimeAt(utc.toMSecsSinceEpoch());
        EXPECT_NEAR(value, c.local, OneMs / 2);
        EXPECT_EQ(value, DateTimeFromQt(utc));
    }
}

struct LocaleTextCase {
    double value;
    LocaleTimeFormats formats;
    const char* text;
};

TEST(DateTime, LocaleTextIsShortDateBlankAndTimeToTheSecond)
{
    const LocaleTimeFormats posix{"%m/%d/%y", "%H:%M:%S"};
    const LocaleTimeFormats german{"%d.%m.%Y", "%T"};
    const LocaleTimeFormats american{"%m/%d/%Y", "%I:%M:%S %p"};
    // 14 March 2026 is day 46095.
    const double day = 46095.0;
    const double oneSecond = 1.0 / 86400.0;
    const LocaleTextCase cases[] = {
        {day + (14 * 3600 + 3 * 60 + 5) * oneSecond, posix, "03/14/26 14:03:05"},
        {day + (14 * 3600 + 3 * 60 + 5) * oneSecond, german, "14.03.2026 14:03:05"},
        {day + (14 * 3600 + 3 * 60 + 5) * oneSecond, american, "03/14/2026 02:03:05 PM"},
        // Milliseconds are not shown; 0.6 s is still second 5.
        {day + (14 * 3600 + 3 * 60 + 5.6) * oneSecond, posix, "03/14/26 14:03:05"},
        // In the first second after midnight the time is left out.
        {day, german, "14.03.2026"},
        {day + 0.5 * oneSecond, german, "14.03.2026"},
        {day + oneSecond, german, "14.03.2026 00:00:01"},
        // A fraction that rounds to the next day is that day's midnight.
        {day + 1.0 - 1e-12, german, "15.03.2026"},
    };
    for (const LocaleTextCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DateTimeToLocaleText(c.value, c.formats).toStdString(), c.text);
    }
}

TEST(DateTime, LocaleFormatsFollowTheUserLocale)
{
    const std::string saved = std::setlocale(LC_TIME, nullptr);
    ASSERT_TRUE(std::setlocale(LC_TIME, "de_DE.UTF-8")) << "the de_DE.UTF-8 locale is missing";
    const LocaleTimeFormats german = UserTimeFormats();
    std::setlocale(LC_TIME, "C");
    const LocaleTimeFormats posix = UserTimeFormats();
    std::setlocale(LC_TIME, saved.c_str());
    const double when = 46095.0 + 0.25;
    EXPECT_EQ(DateTimeToLocaleText(when, german), QStringLiteral("14.03.2026 06:00:00"));
    EXPECT_EQ(DateTimeToLocaleText(when, posix), QStringLiteral("03/14/26 06:00:00"));
}

} // namespace
