/*
 * Test fixture for the step grid. It keeps the step table and the grid in step with each other,
 * and feeds the grid real key events. ResetProgramGlobals runs before the base SetUp and the
 * window's creation, and again after the base TearDown, so a window always starts from an
 * all-default program and no run state carries over. LoadSteps writes each step to StepTable and
 * to its grid row. TypeIntoCell and ReadingAt then act on that window as user input and displayed
 * readings do.
 */
#include "programfixture.h"

#include "foundation/msgcodes.h"
#include "foundation/qocommon.h"
#include "front/qofront.h"
#include "front/steptable.h"
#include "front/widgetprops.h"

#include <QApplication>
#include <QStringList>
#include <QTest>

using namespace front;

void ResetProgramGlobals()
{
    // Every entry goes back to a default ProgramStep, including index 0, which LoadSteps never
    // fills.
    for (ProgramStep& step : StepTable)
        step = ProgramStep();
    ActiveLine = 0;
    LastActivatedLine = 0;
    ProgramFinished = false;
    ProgramRunning = false;
    ProgramClockShown = 0;
    FirstTimerTick = true;
}

void ProgramTest::SetUp()
{
    ResetProgramGlobals();
    FrontTest::SetUp();
    CreateWindow();
    QApplication::setActiveWindow(window.get());
    // Drops what setup and window creation sent, so counts in a test start at zero.
    sent.received.clear();
}

void ProgramTest::TearDown()
{
    FrontTest::TearDown();
    ResetProgramGlobals();
}

void LoadSteps(TPsuFrontpF& window, const std::vector<StepValues>& steps)
{
    QTableWidget* grid = window.vacurvesg;
    // Steps take rows 1 to n, so with row 0 the grid has n + 1 rows: three steps give four rows.
    SetGridRowCount(grid, int(steps.size()) + 1);
    int row = 0;
    for (const StepValues& s : steps) {
        ++row;
        ProgramStep& step = StepTable[row];
        // Reset first, so the fields not set below take their defaults rather than an earlier
        // step's values.
        step = ProgramStep();
        step.Duration = s.duration;
        step.Volt = s.volt;
        step.Ampe = s.ampe;
        SetGridCell(grid, StepNumberColumn, row, StepNumberText(row));
        SetGridCell(grid, RuntimeColumn, row, QString());
        // The value cells are rendered from the table entry by StepCellText, so grid and table
        // agree as they would for a loaded step.
        for (int column : {DurationColumn, VoltColumn, AmpeColumn})
            SetGridCell(grid, column, row, StepCellText(step, column));
    }
}

void TypeIntoCell(TPsuFrontpF& window, int row, int column, const QString& text)
{
    QTableWidget* grid = window.vacurvesg;
    // Keys reach the focus widget of the active window only.
    QApplication::setActiveWindow(&window);
    grid->setFocus();
    // The widget counts rows one lower than the fixture does: fixture row 1 is widget row 0.
    grid->setCurrentCell(row - 1, column);
    // The first key opens the editor, which then has the keyboard.
    for (QChar c : text)
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // The editor hands its text over once the event loop runs.
    QCoreApplication::processEvents();
}

QString ProgramTest::Cell(int row, int column) const
{
    return GridCell(window->vacurvesg, column, row);
}

QString RuntimeMarks(const TPsuFrontpF& window)
{
    QStringList marks;
    // Starts at 1, past row 0, which holds no step; three step rows with empty Runtime cells give
    // "||".
    for (int row = 1; row < GridRowCount(window.vacurvesg); ++row)
        marks << GridCell(window.vacurvesg, RuntimeColumn, row);
    return marks.join(QLatin1Char('|'));
}

void ProgramTest::ReadingAt(qint32 clock)
{
    // Set before the post, so the clock is in place when fmShowReading is handled.
    ProgramClockShown = clock;
    Post(fmShowReading, 80);
}
