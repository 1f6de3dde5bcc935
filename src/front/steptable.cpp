/*
 * Formats and reads the Duration, V and A cells of step rows, and keeps the step table in line
 * with grid row changes. StepCellText gives display texts, which StepTextCache keeps per row and
 * column, keyed by the bits of the value. TakeCellText and ReadStepCells turn texts back into
 * values; ReadStepCells reads only texts that differ from the formatted value, so unchanged cells
 * lose no precision. Durations are summed in 64 bits and clamped to 32 bits, and insert and delete
 * shift entries in place.
 */
#include "front/steptable.h"

#include "foundation/qoinput.h"
#include "platform/numtext.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace front {

QString StepNumberText(int row)
{
    // A leading space, so row 12 gives " 12".
    return QLatin1Char(' ') + QString::number(row);
}

QString StepCellText(const ProgramStep& step, int column)
{
    switch (column) {
    case DurationColumn:
        return DurationToStr(step.Duration);
    case VoltColumn:
        // Three decimals with no width, so 1.5 gives "1.500".
        return Format(QStringLiteral("%.3f"), {step.Volt});
    case AmpeColumn:
        return Format(QStringLiteral("%.3f"), {step.Ampe});
    default:
        return QString();
    }
}

namespace {

// The value behind a cell as bits, so that -0.0 and 0.0 (and every NaN) are
// told apart the way their texts may differ.
quint64 ValueBits(const ProgramStep& step, int column)
{
    // The duration's 32 bits taken as unsigned, so a negative duration keeps its own pattern and
    // does not spread its sign into the high half.
    if (column == DurationColumn)
        return static_cast<quint32>(step.Duration);
    const double value = column == VoltColumn ? step.Volt : step.Ampe;
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

} // namespace

const QString& StepTextCache::Text(int row, int column, const ProgramStep& step)
{
    // Grows on demand up to the highest row asked for and never shrinks.
    if (row >= static_cast<int>(m_rows.size()))
        m_rows.resize(row + 1);
    Entry& entry = m_rows[row];
    // Slots 0 to 2 stand for Duration, V and A; only those columns may be passed.
    const int slot = column - DurationColumn;
    const quint64 bits = ValueBits(step, column);
    // The text is formatted again only when the slot is new or the bits of its value changed. V
    // 2.5 asked twice formats "2.500" once.
    if (!entry.known[slot] || entry.bits[slot] != bits) {
        entry.texts[slot] = StepCellText(step, column);
        entry.bits[slot] = bits;
        entry.known[slot] = true;
    }
    // The reference stays valid only until a higher row makes the vector grow, which may move its
    // entries.
    return entry.texts[slot];
}

bool SelectedCellText(const ProgramStep& step, int column, QString& text)
{
    switch (column) {
    case DurationColumn:
        text = DurationToStr(step.Duration);
        return true;
    case VoltColumn:
        // The width of six pads short values, so 1.5 gives " 1.500".
        text = Format(QStringLiteral("%6.3f"), {step.Volt});
        return true;
    case AmpeColumn:
        text = Format(QStringLiteral("%6.3f"), {step.Ampe});
        return true;
    default:
        return false;
    }
}

bool TakeCellText(ProgramStep& step, int column, const QString& text)
{
    switch (column) {
    case DurationColumn:
        step.Duration = StrToDuration(text);
        return true;
    case VoltColumn:
        // A text that is no number reads as the default, 0.
        step.Volt = StrToFloatDef(text, 0);
        return true;
    case AmpeColumn:
        step.Ampe = StrToFloatDef(text, 0);
        return true;
    default:
        return false;
    }
}

qint64 DurationSum(const ProgramStep* table, int first, int last)
{
    qint64 sum = 0;
    // Both ends are included, and the caller must keep first..last inside the table.
    for (int row = first; row <= last; ++row)
        sum += table[row].Duration;
    return sum;
}

qint32 ClampedSeconds(qint64 seconds)
{
    // A sum beyond the 32-bit range takes its nearest end.
    return static_cast<qint32>(std::clamp<qint64>(seconds, std::numeric_limits<qint32>::min(),
                                                  std::numeric_limits<qint32>::max()));
}

ProgramStep EmptyStep()
{
    ProgramStep step;
    step.Duration = InvalidStepDuration;
    return step;
}

void InsertStepRow(ProgramStep* table, int rowCount, int at)
{
    // copy_backward because the destination overlaps to the right. The table needs room for
    // rowCount + 1 entries: with rowCount 5 and at 2, entries 2..4 move to 3..5.
    std::copy_backward(table + at, table + rowCount, table + rowCount + 1);
    table[at] = EmptyStep();
}

void DeleteStepRow(ProgramStep* table, int rowCount, int at)
{
    // A forward copy, since the destination overlaps to the left. Entry rowCount - 1 is not
    // cleared and keeps its old value.
    std::copy(table + at + 1, table + rowCount, table + at);
}

namespace {

// Takes a V or A cell whose text is not the step's own into the step; false
// when that text is no number.
bool ReadValueCell(ProgramStep& step, int column, const QString& text)
{
    // The step's own formatted text keeps the full stored value instead of rounding it to three
    // decimals.
    if (text == StepCellText(step, column))
        return true;
    double value = 0;
    if (!TryStrToFloat(text, value))
        return false;
    (column == VoltColumn ? step.Volt : step.Ampe) = value;
    return true;
}

} // namespace

int ReadStepCells(ProgramStep& step, const QString& duration, const QString& volt,
                  const QString& ampe)
{
    // A duration text never fails here; whatever StrToDuration gives is taken.
    if (duration != StepCellText(step, DurationColumn))
        step.Duration = StrToDuration(duration);
    if (!ReadValueCell(step, VoltColumn, volt))
        return VoltColumn;
    if (!ReadValueCell(step, AmpeColumn, ampe))
        return AmpeColumn;
    return StepNumberColumn;
}

QString StepReadErrorText(int row, int column, const QString& cellText)
{
    // Only V and A columns are expected here; any column other than V is named A.
    const QString name = column == VoltColumn ? QStringLiteral("V") : QStringLiteral("A");
    // arg(cellText, name) fills %2 and %3 in turn. Row 4, text "abc", column V gives: Step 4:
    // "abc" in column V is not a number.
    return QStringLiteral("Step %1: \"%2\" in column %3 is not a number.")
        .arg(row)
        .arg(cellText, name);
}

} // namespace front
