#pragma once
// The timed program as an INI section "Curve": rows 001 to 999, each with
// Duration (seconds), Volt (mV) and Ampe (mA). Timing files hold only this
// section; the configuration file holds it last.

#include "foundation/qocommon.h"

#include <QString>
#include <QtGlobal>

class IniFile;

namespace front {

extern const QString CurveSection;

// value x 1000, truncated toward zero: 1.001 gives 1000 (the product is
// 1000.9999999999999), -0.0005 gives 0. Values beyond the 32-bit range
// give its nearest end, and a value that is no number gives 0.
qint32 Thousandths(double value);

// value x 1000 to the nearest whole number, halves away from zero: 1.001
// gives 1001, 12.3456 gives 12346, -0.0005 gives -1. A program's mV and mA
// are stored so: 0.001 x n, as a load reads n, gives n again for every
// 32-bit n. Beyond the 32-bit range and for no number as Thousandths.
qint32 NearestThousandths(double value);

// Removes the section and writes rows 1 to rowCount - 1 of the table (the
// grid's row count, the title row included), volts and amperes as
// NearestThousandths; no section at all when there is no step row.
void WriteCurveSection(IniFile& ini, const ProgramStep* table, int rowCount);

// Reads rows 1 to 999 into the table: a missing Duration gives -1, a missing
// Volt or Ampe -0.001. Returns the last row whose Duration is 0 or more, at
// least 2, so that the grid keeps two step rows.
int ReadCurveSection(const IniFile& ini, ProgramStep* table);

// The path a timing file is saved under: ".time" is appended unless the
// path ends in it already, in any case ("prog.txt" gives "prog.txt.time").
QString WithTimingExtension(const QString& path);

} // namespace front
