#pragma once
// Date-time values as the system stores them: a double counting days since
// 30 December 1899 in local time, the fraction being the time of day.

#include <QByteArray>
#include <QDateTime>

using TDateTime = double;

// The current local date-time. Safe from any thread; the zone's offset is
// looked up at most once a minute.
TDateTime NowDateTime();
// The local date-time of an instant given in milliseconds since 1970 UTC, with
// the same offset look-up.
TDateTime LocalDateTimeAt(qint64 utcMs);
TDateTime DateTimeFromQt(const QDateTime& value);
QDateTime DateTimeToQt(TDateTime value);

// The calendar date and the time of day (to the millisecond) of a value;
// plain arithmetic, no time-zone look-up. A value outside 1 January 0001 to
// 31 December 9999 gives the nearest of those days, not-a-number gives 0.
void DecodeDateTime(TDateTime value, QDate& date, QTime& time);

// The user's locale formats of date-time texts as strftime patterns: the
// short date and the time to the second.
struct LocaleTimeFormats {
    QByteArray date;
    QByteArray time;
};
// Read from the C library's locale, which the application object sets from
// the environment (LC_ALL, LC_TIME, LANG).
LocaleTimeFormats UserTimeFormats();
// The date text, then a blank and the time text; the time and its blank are
// left out when hour, minute and second are all zero.
QString DateTimeToLocaleText(TDateTime value, const LocaleTimeFormats& formats);
