#include "front/timingfile.h"

#include "foundation/qoinput.h"
#include "platform/inifile.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace front {

const QString CurveSection = QStringLiteral("Curve");

namespace {

// Rows 001 to 999: three digits hold no more.
constexpr int LastCurveRow = 999;

QString Key(const char* name, int row)
{
    return QLatin1String(name) + IntTo3Digits(static_cast<quint16>(row));
}

// A whole number of thousandths held within 32 bits; no number gives 0.
qint32 HeldIn32Bits(double whole)
{
    if (std::isnan(whole))
        return 0;
    if (whole >= std::numeric_limits<qint32>::max())
        return std::numeric_limits<qint32>::max();
    if (whole <= std::numeric_limits<qint32>::min())
        return std::numeric_limits<qint32>::min();
    return static_cast<qint32>(whole);
}

} // namespace

qint32 Thousandths(double value)
{
    return HeldIn32Bits(std::trunc(value * 1000));
}

qint32 NearestThousandths(double value)
{
    return HeldIn32Bits(std::round(value * 1000));
}

void WriteCurveSection(IniFile& ini, const ProgramStep* table, int rowCount)
{
    ini.EraseSection(CurveSection);
    const int last = std::min(rowCount - 1, LastCurveRow);
    for (int row = 1; row <= last; ++row) {
        const ProgramStep& step = table[row];
        ini.WriteInteger(CurveSection, Key("Duration", row), step.Duration);
        ini.WriteInteger(CurveSection, Key("Volt", row), NearestThousandths(step.Volt));
        ini.WriteInteger(CurveSection, Key("Ampe", row), NearestThousandths(step.Ampe));
    }
}

int ReadCurveSection(const IniFile& ini, ProgramStep* table)
{
    int lastUsed = 0;
    for (int row = 1; row <= LastCurveRow; ++row) {
        ProgramStep& step = table[row];
        step.Duration = ini.ReadInteger(CurveSection, Key("Duration", row), -1);
        step.Volt = 0.001 * ini.ReadInteger(CurveSection, Key("Volt", row), -1);
        step.Ampe = 0.001 * ini.ReadInteger(CurveSection, Key("Ampe", row), -1);
        if (step.Duration >= 0)
            lastUsed = row;
    }
    return std::max(lastUsed, 2);
}

QString WithTimingExtension(const QString& path)
{
    // The extension is what follows the last dot of the name, so a path ends
    // in ".time" exactly when that is its extension.
    if (path.endsWith(QLatin1String(".time"), Qt::CaseInsensitive))
        return path;
    return path + QStringLiteral(".time");
}

} // namespace front
