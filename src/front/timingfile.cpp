#include "front/timingfile.h"

#include "foundation/qoinput.h"
#include "platform/inifile.h"
#include "platform/numtext.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <limits>

namespace front {

const QString CurveSection = QStringLiteral("Curve");

namespace {

// Rows 001 to 999: three digits hold no more.
constexpr int LastCurveRow = 999;

// The keys of a row, in the order a save writes them.
enum Field { DurationKey, VoltKey, AmpeKey, FieldCount };

// The section's key names, made once at first use: a save of a full
// program writes all 2997 of them, and a load finds the row of each key it
// reads here rather than looking up every name.
class CurveKeys {
public:
    CurveKeys()
    {
        const char* const fieldNames[FieldCount] = {"Duration", "Volt", "Ampe"};
        for (int row = 1; row <= LastCurveRow; ++row) {
            for (int f = 0; f < FieldCount; ++f) {
                QString& name = m_names[row][f];
                name = QLatin1String(fieldNames[f]) + IntTo3Digits(static_cast<quint16>(row));
                m_found.insert(name.toCaseFolded(), row * FieldCount + f);
            }
        }
    }

    const QString& Name(Field field, int row) const { return m_names[row][field]; }

    // The row of a key, found regardless of case as every key is; 0 when
    // it is no key that a save writes.
    int RowOf(const QString& key, Field& field) const
    {
        const int found = m_found.value(key.toCaseFolded(), 0);
        field = static_cast<Field>(found % FieldCount);
        return found / FieldCount;
    }

private:
    QString m_names[LastCurveRow + 1][FieldCount];
    QHash<QString, int> m_found; // folded name -> row x FieldCount + field
};

const CurveKeys& Keys()
{
    static const CurveKeys keys;
    return keys;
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
    const CurveKeys& keys = Keys();
    const int last = std::min(rowCount - 1, LastCurveRow);
    for (int row = 1; row <= last; ++row) {
        const ProgramStep& step = table[row];
        ini.WriteInteger(CurveSection, keys.Name(DurationKey, row), step.Duration);
        ini.WriteInteger(CurveSection, keys.Name(VoltKey, row), NearestThousandths(step.Volt));
        ini.WriteInteger(CurveSection, keys.Name(AmpeKey, row), NearestThousandths(step.Ampe));
    }
}

int ReadCurveSection(const IniFile& ini, ProgramStep* table)
{
    // What a key that is missing, or holds no whole number, reads as.
    constexpr int Missing = -1;
    for (int row = 1; row <= LastCurveRow; ++row) {
        ProgramStep& step = table[row];
        step.Duration = Missing;
        step.Volt = 0.001 * Missing;
        step.Ampe = 0.001 * Missing;
    }
    // The section's keys in one pass, rather than a look-up of each of the
    // 2997 keys it may hold.
    const CurveKeys& keys = Keys();
    for (const IniFile::KeyValue& kv : ini.ReadSectionValues(CurveSection)) {
        Field field = DurationKey;
        const int row = keys.RowOf(kv.key, field);
        int value = 0;
        if (row == 0 || !TryStrToInt(kv.value, value))
            continue;
        ProgramStep& step = table[row];
        if (field == DurationKey)
            step.Duration = value;
        else if (field == VoltKey)
            step.Volt = 0.001 * value;
        else
            step.Ampe = 0.001 * value;
    }
    int lastUsed = 0;
    for (int row = 1; row <= LastCurveRow; ++row) {
        if (table[row].Duration >= 0)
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
