#include "front/steptable.h"

#include "foundation/qoinput.h"
#include "platform/numtext.h"

#include <algorithm>
#include <limits>

namespace front {

QString StepNumberText(int row)
{
    return QLatin1Char(' ') + QString::number(row);
}

QString StepCellText(const ProgramStep& step, int column)
{
    switch (column) {
    case DurationColumn:
        return DurationToStr(step.Duration);
    case VoltColumn:
        return Format(QStringLiteral("%.3f"), {step.Volt});
    case AmpeColumn:
        return Format(QStringLiteral("%.3f"), {step.Ampe});
    default:
        return QString();
    }
}

bool SelectedCellText(const ProgramStep& step, int column, QString& text)
{
    switch (column) {
    case DurationColumn:
        text = DurationToStr(step.Duration);
        return true;
    case VoltColumn:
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
    for (int row = first; row <= last; ++row)
        sum += table[row].Duration;
    return sum;
}

qint32 ClampedSeconds(qint64 seconds)
{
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
    std::copy_backward(table + at, table + rowCount, table + rowCount + 1);
    table[at] = EmptyStep();
}

void DeleteStepRow(ProgramStep* table, int rowCount, int at)
{
    std::copy(table + at + 1, table + rowCount, table + at);
}

int ReadStepCells(ProgramStep& step, const QString& duration, const QString& volt,
                  const QString& ampe)
{
    step.Duration = StrToDuration(duration);
    double value = 0;
    if (!TryStrToFloat(volt, value))
        return VoltColumn;
    step.Volt = value;
    if (!TryStrToFloat(ampe, value))
        return AmpeColumn;
    step.Ampe = value;
    return StepNumberColumn;
}

QString StepReadErrorText(int row, int column, const QString& cellText)
{
    const QString name = column == VoltColumn ? QStringLiteral("V") : QStringLiteral("A");
    return QStringLiteral("Step %1: \"%2\" in column %3 is not a number.")
        .arg(row)
        .arg(cellText, name);
}

} // namespace front
