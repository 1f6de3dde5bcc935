// The step grid: its cells, colours and editing rules, the Shift+double-click
// that applies one step at once, the row buttons, and the reading of the grid
// into the step table.
#include "front/psufrontpf.h"

#include "foundation/qocommon.h"
#include "foundation/qoinput.h"
#include "front/eventhook.h"
#include "front/qofront.h"
#include "front/setvalues.h"
#include "front/shownsteps.h"
#include "front/stepgrid.h"
#include "front/steptable.h"
#include "front/widgetprops.h"
#include "platform/numtext.h"

#include <QHeaderView>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>

using namespace front;

namespace {

constexpr TColor DoneColor = 0x808080;
constexpr TColor ActiveColor = 0x008000;
constexpr TColor HeldColor = 0x0000FF;

// A stored value the identified model cannot take; it is held when applied.
bool HeldStepValue(const ProgramStep& step, int column)
{
    if (column == VoltColumn)
        return HeldSetValue(step.Volt, DisplayMaxVolt) != step.Volt;
    if (column == AmpeColumn)
        return HeldSetValue(step.Ampe, DisplayMaxAmp) != step.Ampe;
    return false;
}

} // namespace

void TPsuFrontpF::SetUpStepGrid()
{
    // Duration, V and A have centred titles over right-aligned numbers.
    for (int column = StepNumberColumn; column <= AmpeColumn; ++column) {
        if (QTableWidgetItem* title = vacurvesg->horizontalHeaderItem(column)) {
            title->setTextAlignment(column >= DurationColumn ? Qt::AlignCenter
                                                             : Qt::AlignLeft | Qt::AlignVCenter);
        }
    }
    StepGridHandlers handlers;
    handlers.textColor = [this](int column, int row) { return vacurvesgPrepareCanvas(column, row); };
    handlers.keyPress = [this](QChar& key) { vacurvesgKeyPress(key); };
    handlers.setEditText = [this](int column, int row, const QString& text) {
        vacurvesgSetEditText(column, row, text);
    };
    handlers.validateEntry = [this](int column, int row) { vacurvesgValidateEntry(column, row); };
    HookStepGrid(vacurvesg, std::move(handlers));
    m_shownGrid = new ShownStepGrid(vacurvesg);
    SetStepGridOptions(vacurvesg, true, true, true);

    // The grid starts on the first step's Runtime cell, quietly: nothing
    // has been selected yet.
    {
        const QSignalBlocker quiet(vacurvesg);
        vacurvesg->setCurrentCell(0, RuntimeColumn);
    }
    connect(vacurvesg, &QTableWidget::currentCellChanged, this,
            [this](int row, int column, int, int) {
                if (row >= 0 && column >= 0)
                    vacurvesgSelectCell(column, row + 1);
            });
    InstallEventHook(vacurvesg->viewport(), [this](QEvent* event) {
        if (event->type() == QEvent::MouseButtonDblClick
            && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            vacurvesgDblClick();
        return false;
    });
    connect(insertva, &QPushButton::clicked, this, &TPsuFrontpF::insertvaClick);
    connect(appendva, &QPushButton::clicked, this, &TPsuFrontpF::appendvaClick);
    connect(deleteva, &QPushButton::clicked, this, &TPsuFrontpF::deletevaClick);
}

// Done rows grey, the active row green, a value that is held red; the step
// numbers keep the default.
QColor TPsuFrontpF::vacurvesgPrepareCanvas(int column, int row) const
{
    if (column == StepNumberColumn || row < 1 || row >= MaxStepGridRows)
        return QColor();
    if (HeldStepValue(StepTable[row], column))
        return ToQColor(HeldColor);
    if (row < ActiveLine)
        return ToQColor(DoneColor);
    if (row == ActiveLine)
        return ToQColor(ActiveColor);
    return QColor();
}

void TPsuFrontpF::vacurvesgKeyPress(QChar& key)
{
    const int column = vacurvesg->currentColumn();
    if (column == VoltColumn || column == AmpeColumn)
        key = FloatKeyFilter(key);
}

void TPsuFrontpF::vacurvesgSelectCell(int column, int row)
{
    if (row < 1 || row >= MaxStepGridRows)
        return;
    // Leaving the Runtime column gives editing back.
    if (column != RuntimeColumn)
        SetStepGridOptions(vacurvesg, true, true, false);
    QString value;
    if (SelectedCellText(StepTable[row], column, value))
        vacurla->setText(value);
    restimel->setText(DurationToStr(ClampedSeconds(DurationSum(StepTable, 1, row))));
}

// The Runtime column is the program's: typing there ends the edit and turns
// editing off until a cell of another column is selected.
void TPsuFrontpF::vacurvesgSetEditText(int column, int, const QString&)
{
    if (column == RuntimeColumn)
        SetStepGridOptions(vacurvesg, false, false, false);
}

void TPsuFrontpF::vacurvesgValidateEntry(int column, int row)
{
    // While a program runs the table stays as it is; the next evaluation
    // shows it again.
    if (ProgramRunning || row < 1 || row >= MaxStepGridRows)
        return;
    ProgramStep& step = StepTable[row];
    if (!TakeCellText(step, column, GridCell(vacurvesg, column, row)))
        return;
    SetGridCell(vacurvesg, column, row, StepCellText(step, column));
    ShowTotalTime();
}

void TPsuFrontpF::ShowTotalTime()
{
    const int lastRow = GridRowCount(vacurvesg) - 1;
    tottimel->setText(DurationToStr(ClampedSeconds(DurationSum(StepTable, 1, lastRow))));
}

// True, with the reason in the status bar, while a program runs: its table
// is not changed under it.
bool TPsuFrontpF::RefusedWhileRunning()
{
    if (!ProgramRunning)
        return false;
    frontstb->showMessage(QStringLiteral(" Disabled while program running..."));
    return true;
}

void TPsuFrontpF::vacurvesgDblClick()
{
    if (RefusedWhileRunning())
        return;
    if (Tag(connectmi) != 1) {
        frontstb->showMessage(QStringLiteral(" Not Connected! "));
        return;
    }
    if (!ShiftHeld) {
        frontstb->showMessage(QStringLiteral(" What about [Shift]? "));
        return;
    }
    const int row = vacurvesg->currentRow() + 1;
    if (vacurvesg->currentColumn() != RuntimeColumn || row < 1)
        return;

    BarsSetByCode = true;
    SetVoltage = StepTable[row].Volt;
    SetCurrent = StepTable[row].Ampe;
    // Both of the row's values are where a slow change is to end.
    ApplySetValuesAs(front::SetApplication::SlowToStep);
    ampssb->setValue(BarPositionOf(SetCurrent, AmpBarScale));
    amped->setText(Format(QStringLiteral("%.3f"), {SetCurrent.load()}));
    voltsb->setValue(BarPositionOf(SetVoltage, VoltBarScale));
    volted->setText(Format(QStringLiteral("%.3f"), {SetVoltage.load()}));
    BarsSetByCode = false;
    // The values come from the table; the message quotes the cells.
    frontstb->showMessage(QStringLiteral(" Setting ") + GridCell(vacurvesg, VoltColumn, row)
                          + QStringLiteral(" V and ") + GridCell(vacurvesg, AmpeColumn, row)
                          + QStringLiteral(" A ..."));
}

// The row the row buttons work on; a grid without a current cell works on
// its first step row, where the grid starts.
int TPsuFrontpF::CurrentStepRow() const
{
    return vacurvesg->currentRow() >= 0 ? vacurvesg->currentRow() + 1 : 1;
}

void TPsuFrontpF::RenumberSteps()
{
    const int rows = GridRowCount(vacurvesg);
    for (int row = 1; row < rows; ++row) {
        const QString number = StepNumberText(row);
        if (GridCell(vacurvesg, StepNumberColumn, row) != number)
            SetGridCell(vacurvesg, StepNumberColumn, row, number);
    }
}

// The row buttons change the table only while no program runs: a row put in
// or taken out under a running program moves the steps past its clock, so
// that one is skipped or cut short (an empty row counts as -3 s). Cell edits
// wait for the same reason.
void TPsuFrontpF::insertvaClick()
{
    if (RefusedWhileRunning())
        return;
    const int rows = GridRowCount(vacurvesg);
    if (rows >= MaxStepGridRows)
        return;
    const int at = qMin(CurrentStepRow(), rows);
    InsertStepRow(StepTable, rows, at);
    vacurvesg->insertRow(at - 1);
    RenumberSteps();
    ShowTotalTime();
}

void TPsuFrontpF::appendvaClick()
{
    if (RefusedWhileRunning())
        return;
    const int rows = GridRowCount(vacurvesg);
    if (rows >= MaxStepGridRows)
        return;
    StepTable[rows] = EmptyStep();
    vacurvesg->insertRow(rows - 1);
    RenumberSteps();
    ShowTotalTime();
}

void TPsuFrontpF::deletevaClick()
{
    if (RefusedWhileRunning())
        return;
    const int rows = GridRowCount(vacurvesg);
    if (rows <= 1)
        return;
    const int at = qMin(CurrentStepRow(), rows - 1);
    DeleteStepRow(StepTable, rows, at);
    vacurvesg->removeRow(at - 1);
    RenumberSteps();
    ShowTotalTime();
}

bool TPsuFrontpF::ReadStepTable()
{
    const int rows = GridRowCount(vacurvesg);
    for (int row = 1; row < rows; ++row) {
        const int failed = ReadStepCells(StepTable[row], GridCell(vacurvesg, DurationColumn, row),
                                         GridCell(vacurvesg, VoltColumn, row),
                                         GridCell(vacurvesg, AmpeColumn, row));
        if (failed != StepNumberColumn) {
            QMessageBox box(QMessageBox::Critical, windowTitle(),
                            StepReadErrorText(row, failed, GridCell(vacurvesg, failed, row)),
                            QMessageBox::Ok, this);
            box.setTextFormat(Qt::PlainText);
            box.exec();
            return false;
        }
    }
    return true;
}
