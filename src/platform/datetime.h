#pragma once
// Date-time values as the system stores them: a double counting days since
// 30 December 1899 in local time, the fraction being the time of day.

#include <QDateTime>

using TDateTime = double;

TDateTime NowDateTime();
TDateTime DateTimeFromQt(const QDateTime& value);
QDateTime DateTimeToQt(TDateTime value);
