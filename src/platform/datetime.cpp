#include "platform/datetime.h"

#include <cmath>

namespace {
const QDate epoch(1899, 12, 30);
constexpr double msPerDay = 86400000.0;
} // namespace

TDateTime NowDateTime()
{
    return DateTimeFromQt(QDateTime::currentDateTime());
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

QDateTime DateTimeToQt(TDateTime value)
{
    qint64 days = static_cast<qint64>(std::trunc(value));
    qint64 ms = std::llround(std::fabs(value - static_cast<double>(days)) * msPerDay);
    if (ms >= static_cast<qint64>(msPerDay)) {
        ms -= static_cast<qint64>(msPerDay);
        days += value >= 0 ? 1 : -1;
    }
    return QDateTime(epoch.addDays(days), QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)),
                     Qt::LocalTime);
}
