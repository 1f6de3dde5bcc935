#include "platform/datetime.h"

#include <langinfo.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>
#include <mutex>

namespace {
const QDate epoch(1899, 12, 30);
constexpr double msPerDay = 86400000.0;
// The days the format has a calendar for: 1 January 0001 to 31 December 9999.
constexpr double firstDay = -693593.0 - 86399999.0 / msPerDay;
constexpr double lastDay = 2958465.0 + 86399999.0 / msPerDay;
constexpr qint64 MsPerDay = 86400000;
constexpr qint64 MsPerMinute = 60000;
// Days from 30 December 1899 to 1 January 1970.
constexpr qint64 UnixEpochDays = 25569;

qint64 FloorDiv(qint64 a, qint64 b)
{
    const qint64 q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// The local zone's offset from UTC, looked up once per minute: each look-up
// checks the zone file (a stat call), and readings are stamped many times a
// second. Zones switch on whole minutes, so a new minute is when daylight
// saving time (or a newly set zone) can first show.
struct OffsetCache {
    std::mutex mutex;
    qint64 minute = std::numeric_limits<qint64>::min();
    qint64 offsetMs = 0;
};
OffsetCache offsetCache;

qint64 LocalOffsetMs(qint64 utcMs)
{
    const qint64 minute = FloorDiv(utcMs, MsPerMinute);
    {
        std::lock_guard<std::mutex> lock(offsetCache.mutex);
        if (offsetCache.minute == minute)
            return offsetCache.offsetMs;
    }
    const qint64 offsetMs =
        qint64(QDateTime::fromMSecsSinceEpoch(utcMs, Qt::LocalTime).offsetFromUtc()) * 1000;
    std::lock_guard<std::mutex> lock(offsetCache.mutex);
    offsetCache.minute = minute;
    offsetCache.offsetMs = offsetMs;
    return offsetMs;
}

QString Strftime(const QByteArray& format, const std::tm& fields)
{
    if (format.isEmpty())
        return QString();
    char buf[256];
    const size_t n = std::strftime(buf, sizeof buf, format.constData(), &fields);
    return QString::fromLocal8Bit(buf, static_cast<int>(n));
}
} // namespace

TDateTime NowDateTime()
{
    return LocalDateTimeAt(QDateTime::currentMSecsSinceEpoch());
}

TDateTime LocalDateTimeAt(qint64 utcMs)
{
    const qint64 localMs = utcMs + LocalOffsetMs(utcMs);
    const qint64 day = FloorDiv(localMs, MsPerDay);
    const double days = static_cast<double>(day + UnixEpochDays);
    const double fraction = static_cast<double>(localMs - day * MsPerDay) / msPerDay;
    return days >= 0 ? days + fraction : days - fraction;
}

// Negative values keep the time of day as a positive fraction, as the stored
// format always had it: -1.25 is 29 December 1899, 06:00.
TDateTime DateTimeFromQt(const QDateTime& value)
{
    const QDateTime local = value.toLocalTime();
    const double days = static_cast<double>(epoch.daysTo(local.date()));
    const double fraction = local.time().msecsSinceStartOfDay() / msPerDay;
    return days >= 0 ? days + fraction : days - fraction;
}

void DecodeDateTime(TDateTime value, QDate& date, QTime& time)
{
    // Beyond the calendar the whole days would not even fit an integer.
    value = std::isnan(value) ? 0.0 : std::clamp(value, firstDay, lastDay);
    qint64 days = static_cast<qint64>(std::trunc(value));
    qint64 ms = std::llround(std::fabs(value - static_cast<double>(days)) * msPerDay);
    if (ms >= static_cast<qint64>(msPerDay)) {
        ms -= static_cast<qint64>(msPerDay);
        days += value >= 0 ? 1 : -1;
    }
    date = epoch.addDays(days);
    time = QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms));
}

QDateTime DateTimeToQt(TDateTime value)
{
    QDate date;
    QTime time;
    DecodeDateTime(value, date, time);
    return QDateTime(date, time, Qt::LocalTime);
}

LocaleTimeFormats UserTimeFormats()
{
    return {QByteArray(nl_langinfo(D_FMT)), QByteArray(nl_langinfo(T_FMT))};
}

QString DateTimeToLocaleText(TDateTime value, const LocaleTimeFormats& formats)
{
    QDate date;
    QTime time;
    DecodeDateTime(value, date, time);
    std::tm fields{};
    fields.tm_year = date.year() - 1900;
    fields.tm_mon = date.month() - 1;
    fields.tm_mday = date.day();
    fields.tm_wday = date.dayOfWeek() % 7; // Sunday is 0
    fields.tm_yday = date.dayOfYear() - 1;
    fields.tm_hour = time.hour();
    fields.tm_min = time.minute();
    fields.tm_sec = time.second();
    fields.tm_isdst = -1;
    QString text = Strftime(formats.date, fields);
    if (time.hour() != 0 || time.minute() != 0 || time.second() != 0)
        text += QLatin1Char(' ') + Strftime(formats.time, fields);
    return text;
}
