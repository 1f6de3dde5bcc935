#pragma once
// Shared pieces of the measurement-file tests: records and the files read back.

#include "foundation/qocommon.h"

#include <QString>
#include <QStringList>

#include <string>

// 14 March 2026, 14:03:05, and one second.
constexpr double When = 46095.0 + (14 * 3600 + 3 * 60 + 5) / 86400.0;
constexpr double Second = 1.0 / 86400.0;

LogRecord MakeRecord(double volt, double amp, qint32 status, double time = When,
                     double dmm = 1.25, const char* unit = "V");

// The whole file, "(no file)" when it cannot be read; a link (to /dev/full,
// which never ends) is not read but gives "(link)".
std::string FileContents(const QString& path);

// Every file below the folder, relative to it, sorted.
QStringList FilesBelow(const QString& folder);
