// The step grid of the main window in-process: cell edits and what they do
// to the table, the selected cell's labels, the Runtime column, the
// Shift+double-click, the row buttons and the reading of the grid.
#include "programfixture.h"

#include "foundation/msgcodes.h"
#include "foundation/qocommon.h"
#include "foundation/qoinput.h"
#include "front/programrun.h"
#include "front/qofront.h"
#include "front/stepgrid.h"
#include "front/steptable.h"
#include "front/widgetprops.h"

#include <QApplication>
#include <QHeaderView>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTest>

using namespace front;

namespace {

class StepGridTest : public ProgramTest {
protected:
    // Every test here works on the window's step grid. Qt's setCurrentCell takes a zero-based row,
    // so row 1 is the second step. Cell, TypeIntoCell, SetGridCell and StepTable count steps from
    // 1.
    QTableWidget* grid() const { return window->vacurvesg; }

    // A double click on the grid works on its current cell.
    void DoubleClick()
    {
        // The point (1, 1) does not pick a cell. The window's handler acts on the grid's current
        // cell wherever the click lands.
        QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(1, 1), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        // The event goes to the viewport, because a Qt item view takes its mouse events there and
        // not on the table widget itself.
        QApplication::sendEvent(grid()->viewport(), &click);
    }
};

// Checks the grid's settings after the window is created: editing on, whole-row selection, hover
// on the column titles, Tab moving between cells, per-pixel scrolling and centred titles.
TEST_F(StepGridTest, TheLayoutsOptionsAndTitles)
{
    EXPECT_TRUE(StepGridEditing(grid()));
    EXPECT_EQ(grid()->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_TRUE(grid()->horizontalHeader()->testAttribute(Qt::WA_Hover));
    EXPECT_TRUE(grid()->tabKeyNavigation());
    EXPECT_EQ(grid()->verticalScrollMode(), QAbstractItemView::ScrollPerPixel);
    EXPECT_EQ(grid()->horizontalHeaderItem(DurationColumn)->textAlignment(), Qt::AlignCenter);
    EXPECT_EQ(grid()->horizontalHeaderItem(AmpeColumn)->textAlignment(), Qt::AlignCenter);
    // The first showing read the layout's sample rows into the table.
    EXPECT_EQ(StepTable[1].Duration, 5);
    EXPECT_EQ(StepTable[1].Volt, 5);
    EXPECT_EQ(StepTable[5].Ampe, 0.01);
    // The layout's sample has five steps, so step 6 holds no duration.
    EXPECT_EQ(StepTable[6].Duration, 0);
}

// One edit of step 2: the text typed into a column, the text the cell then shows, and the table
// values expected afterwards.
struct EditCase {
    int column;
    const char* typed;
    const char* shown;
    qint32 duration;
    double volt;
    double ampe;
};

TEST_F(StepGridTest, AFinishedEditGoesIntoTheTableAndShowsAsTheTableHasIt)
{
    // "1h 30m" reads as 90 × 60 = 5400 s. "abc" is no duration: it is stored as -3 and shown as
    // "0s". The comma becomes a point, and the x is dropped, so "2x5" reads as 25. A volt or
    // current shows with three decimals.
    const EditCase cases[] = {
        {DurationColumn, "1h 30m", "1h 30m", 5400, 1, 0.1},
        {DurationColumn, "abc", "0s", -3, 1, 0.1},
        {VoltColumn, "2,5", "2.500", 60, 2.5, 0.1},
        {VoltColumn, "2x5", "25.000", 60, 25, 0.1},
        {AmpeColumn, "1e-1", "0.100", 60, 1, 0.1},
        {AmpeColumn, "0.25", "0.250", 60, 1, 0.25},
    };
    // Each case reloads the same two steps, so no edit carries over into the next case.
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.typed);
        LoadSteps({{10, 3, 0.3}, {60, 1, 0.1}});
        TypeIntoCell(2, c.column, QString::fromLatin1(c.typed));
        EXPECT_EQ(Cell(2, c.column), QString::fromLatin1(c.shown));
        EXPECT_EQ(StepTable[2].Duration, c.duration);
        EXPECT_EQ(StepTable[2].Volt, c.volt);
        EXPECT_EQ(StepTable[2].Ampe, c.ampe);
        // The total is step 1's 10 s plus the edited duration. For "abc" that is 10 + (-3) = 7 s.
        EXPECT_EQ(window->tottimel->text(), DurationToStr(10 + c.duration));
    }
}

// While a program runs, a typed cell keeps its text but the table does not take it. The next
// reading evaluates the program and writes the table's value back into the cell.
TEST_F(StepGridTest, AnEditWhileTheProgramRunsWaitsForTheNextEvaluation)
{
    LoadSteps({{10, 3, 0.3}, {60, 1, 0.1}});
    ProgramRunning = true;
    TypeIntoCell(2, VoltColumn, QStringLiteral("9"));
    EXPECT_EQ(Cell(2, VoltColumn), "9");
    EXPECT_EQ(StepTable[2].Volt, 1);
    ReadingAt(0);
    EXPECT_EQ(Cell(2, VoltColumn), "1.000");
}

// The label shows the selected cell's value. The time label shows the run time up to the end of
// the selected step. For Qt row 2, the third step, that is 10 + 20 + 30 = 60 s, shown as "1m 0s".
TEST_F(StepGridTest, SelectingACellShowsItsValueAndTheTimeToItsEnd)
{
    LoadSteps({{10, 1, 0.1}, {20, 2, 0.2}, {30, 3.5, 0.75}});
    grid()->setCurrentCell(2, DurationColumn);
    EXPECT_EQ(window->vacurla->text(), "0m 30s");
    EXPECT_EQ(window->restimel->text(), "1m 0s");
    grid()->setCurrentCell(2, VoltColumn);
    EXPECT_EQ(window->vacurla->text(), " 3.500");
    grid()->setCurrentCell(1, AmpeColumn);
    EXPECT_EQ(window->vacurla->text(), " 0.200");
    EXPECT_EQ(window->restimel->text(), "0m 30s");
    // The Runtime column leaves the label alone.
    grid()->setCurrentCell(0, RuntimeColumn);
    EXPECT_EQ(window->vacurla->text(), " 0.200");
    // In the Runtime column only the value label is left alone. The time label still follows the
    // row: step 1 ends at 10 s.
    EXPECT_EQ(window->restimel->text(), "0m 10s");
}

// A key typed in the Runtime column does not reach the cell. It switches the grid to single-cell
// selection with editing off, so a second key is lost too.
TEST_F(StepGridTest, TypingIntoTheRuntimeColumnTurnsEditingOff)
{
    LoadSteps({{10, 1, 0.1}, {20, 2, 0.2}});
    SetGridCell(grid(), RuntimeColumn, 1, WaitingMark);
    grid()->setFocus();
    grid()->setCurrentCell(0, RuntimeColumn);
    QTest::keyClick(grid(), 'x');
    EXPECT_EQ(Cell(1, RuntimeColumn), "Waiting");
    EXPECT_FALSE(StepGridEditing(grid()));
    EXPECT_EQ(grid()->selectionBehavior(), QAbstractItemView::SelectItems);
    QTest::keyClick(QApplication::focusWidget(), 'y');
    EXPECT_EQ(Cell(1, RuntimeColumn), "Waiting");

    // Another column gives editing back, without the hot-tracked titles.
    grid()->setCurrentCell(0, DurationColumn);
    EXPECT_TRUE(StepGridEditing(grid()));
    EXPECT_EQ(grid()->selectionBehavior(), QAbstractItemView::SelectRows);
    // Hover on the titles stays off once editing comes back.
    EXPECT_FALSE(grid()->horizontalHeader()->testAttribute(Qt::WA_Hover));
}

// "x,5 " loses the x and the space and turns the comma into a point. ".5" is then shown as
// "0.500".
TEST_F(StepGridTest, KeysOfTheVoltAndCurrentColumnsAreFiltered)
{
    LoadSteps({{10, 1, 0.1}});
    TypeIntoCell(1, AmpeColumn, QStringLiteral("x,5 "));
    EXPECT_EQ(Cell(1, AmpeColumn), "0.500");
    // The Duration column takes letters.
    TypeIntoCell(1, DurationColumn, QStringLiteral("2m"));
    // The Duration column is not filtered, so "2m" reads as 120 s.
    EXPECT_EQ(StepTable[1].Duration, 120);
}

// With ActiveLine 3, steps 1 and 2 are drawn grey and step 3 green. Step 4 gets no colour, and the
// step number column never gets one.
TEST_F(StepGridTest, RowsAboveTheActiveOneAreGreyAndTheActiveOneGreen)
{
    ActiveLine = 3;
    struct Case {
        int column;
        int row;
        QColor color;
    } cases[] = {
        {DurationColumn, 1, ToQColor(0x808080)}, {AmpeColumn, 2, ToQColor(0x808080)},
        {RuntimeColumn, 3, ToQColor(0x008000)},  {VoltColumn, 4, QColor()},
        {StepNumberColumn, 1, QColor()},         {StepNumberColumn, 3, QColor()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(window->vacurvesgPrepareCanvas(c.column, c.row), c.color)
            << c.column << "/" << c.row;
    // ActiveLine 0 means no step is active, so no row gets a colour.
    ActiveLine = 0;
    EXPECT_EQ(window->vacurvesgPrepareCanvas(DurationColumn, 1), QColor());
}

// One Shift+double-click attempt. It gives the program state, the tag of the connect item, whether
// Shift is held, the column clicked, the status text expected, and how many apply commands follow.
struct DblClickCase {
    const char* what;
    bool running;
    int linkTag;
    bool shift;
    int column;
    const char* status;
    int applied;
};

TEST_F(StepGridTest, ShiftDoubleClickAppliesTheRowAtOnce)
{
    // Each refusal leaves its own status text. A Duration cell leaves the status untouched, so
    // "before" stays. Only the Runtime cell of a connected, idle window with Shift held applies
    // step 2's 5 V and 0.5 A.
    const DblClickCase cases[] = {
        {"running", true, 1, true, RuntimeColumn, " Disabled while program running...", 0},
        {"no link", false, 2, true, RuntimeColumn, " Not Connected! ", 0},
        {"no shift", false, 1, false, RuntimeColumn, " What about [Shift]? ", 0},
        {"duration cell", false, 1, true, DurationColumn, "before", 0},
        {"runtime cell", false, 1, true, RuntimeColumn, " Setting 5.000 V and 0.500 A ...", 1},
    };
    for (const DblClickCase& c : cases) {
        SCOPED_TRACE(c.what);
        LoadSteps({{10, 1, 0.1}, {20, 5, 0.5}});
        SetVoltage = 1;
        SetCurrent = 0.1;
        ProgramRunning = c.running;
        SetTag(window->connectmi, c.linkTag);
        // A known status text shows whether the double-click wrote one.
        window->frontstb->showMessage(QStringLiteral("before"));
        sent.received.clear();
        grid()->setCurrentCell(1, c.column);
        // Shift is set through the global flag, not through a key event, so the handler reads the
        // case's value directly.
        ShiftHeld = c.shift;
        window->vacurvesgDblClick();
        EXPECT_EQ(window->frontstb->currentMessage(), QString::fromLatin1(c.status));
        EXPECT_EQ(sent.count(cmApplySetValues), c.applied);
        if (c.applied) {
            EXPECT_EQ(SetVoltage.load(), 5);
            EXPECT_EQ(SetCurrent.load(), 0.5);
            EXPECT_EQ(window->volted->text(), "5.000");
            EXPECT_EQ(window->amped->text(), "0.500");
            EXPECT_EQ(window->voltsb->value(), 50);
            EXPECT_EQ(window->ampssb->value(), 50);
        } else {
            EXPECT_EQ(SetVoltage.load(), 1);
        }
    }
    // The globals are put back so later tests do not start with Shift held or a program running.
    ShiftHeld = false;
    ProgramRunning = false;
}

// A row applied while a slow change runs is where the change ends, both of
// its values, even one that happens to be where the output stands now.
TEST_F(StepGridTest, ShiftDoubleClickDuringASlowChangeEndsOnTheRowsValues)
{
    window->animateMN->setChecked(true);
    SetTag(window->connectmi, 1);
    SetVoltage = 1;
    SetCurrent = 0.1;
    // The first apply, with false, sets 1 V and 0.1 A at once. The second, with true, starts a
    // slow change toward 10 V and 1 A.
    window->ApplySetValues(false);
    SetVoltage = 10;
    SetCurrent = 1;
    window->ApplySetValues(true);
    ASSERT_TRUE(SlowChangeActive);
    // The current has already taken its first step above 0.1. The row below then asks for exactly
    // the current where the output stands now.
    const double standsAt = SetCurrent;
    ASSERT_GT(standsAt, 0.1);
    LoadSteps({{20, 5, standsAt}});
    grid()->setCurrentCell(0, RuntimeColumn);
    ShiftHeld = true;
    window->vacurvesgDblClick();
    ShiftHeld = false;
    // Each reading makes one step of the change. The loop stops after 100 readings, so a change
    // that never ends fails the test instead of hanging it.
    for (int reading = 0; reading < 100 && SlowChangeActive; ++reading)
        ReadingAt(0);
    EXPECT_FALSE(SlowChangeActive);
    EXPECT_NEAR(SetVoltage.load(), 5, 1e-9);
    EXPECT_NEAR(SetCurrent.load(), standsAt, 1e-9);
    window->animateMN->setChecked(false);
}

// Sends a real double click to the viewport instead of calling the handler. This shows the grid is
// wired to the same action.
TEST_F(StepGridTest, ADoubleClickOnTheGridWorksOnItsCurrentCell)
{
    LoadSteps({{10, 1, 0.1}, {20, 5, 0.5}});
    SetTag(window->connectmi, 1);
    ShiftHeld = true;
    grid()->setCurrentCell(1, RuntimeColumn);
    DoubleClick();
    ShiftHeld = false;
    EXPECT_EQ(window->frontstb->currentMessage(), " Setting 5.000 V and 0.500 A ...");
    EXPECT_EQ(sent.count(cmApplySetValues), 1);
}

TEST_F(StepGridTest, DeleteTakesTheRowsTableEntryAlong)
{
    LoadSteps({{10, 1, 0.1}, {20, 2, 0.2}, {30, 3, 0.3}, {40, 4, 0.4}});
    grid()->setCurrentCell(1, DurationColumn);
    window->deleteva->click();
    // The row count includes the title row. Four steps make five rows, and deleting one leaves
    // four.
    ASSERT_EQ(GridRowCount(grid()), 4);
    for (int row = 1; row <= 3; ++row)
        EXPECT_EQ(Cell(row, StepNumberColumn), StepNumberText(row));
    EXPECT_EQ(StepTable[2].Duration, 30);
    EXPECT_EQ(StepTable[3].Volt, 4);
    // After the delete the table has shifted: step 2 now holds 30 s. Evaluating writes the cells
    // and the total again, 10 + 30 + 40 = 80 s.
    window->EvaluateProgram();
    EXPECT_EQ(Cell(2, DurationColumn), "0m 30s");
    EXPECT_EQ(Cell(3, VoltColumn), "4.000");
    EXPECT_EQ(window->tottimel->text(), "1m 20s");
}

TEST_F(StepGridTest, InsertMakesAnEmptyRowThatEvaluatesAsZeros)
{
    LoadSteps({{10, 1, 0.1}, {20, 2, 0.2}, {30, 3, 0.3}});
    grid()->setCurrentCell(1, VoltColumn);
    window->insertva->click();
    ASSERT_EQ(GridRowCount(grid()), 5);
    for (int row = 1; row <= 4; ++row)
        EXPECT_EQ(Cell(row, StepNumberColumn), StepNumberText(row));
    // The inserted step 2 starts with empty cells, and the table holds -3 for its duration. The
    // steps after it move down by one.
    EXPECT_EQ(Cell(2, DurationColumn), "");
    EXPECT_EQ(Cell(3, DurationColumn), "0m 20s");
    EXPECT_EQ(StepTable[2].Duration, -3);
    EXPECT_EQ(StepTable[3].Duration, 20);
    EXPECT_EQ(StepTable[4].Duration, 30);
    window->EvaluateProgram();
    // Evaluating shows the empty step as zeros, as for a duration that is no number.
    EXPECT_EQ(Cell(2, DurationColumn), "0s");
    EXPECT_EQ(Cell(2, VoltColumn), "0.000");
    EXPECT_EQ(Cell(2, AmpeColumn), "0.000");

    window->appendva->click();
    ASSERT_EQ(GridRowCount(grid()), 6);
    // Step numbers have a leading space.
    EXPECT_EQ(Cell(5, StepNumberColumn), " 5");
    EXPECT_EQ(StepTable[5].Duration, -3);
}

// At MaxStepGridRows, insert and append add nothing. With only the title row left, delete does
// nothing, while insert still adds step 1.
TEST_F(StepGridTest, RowButtonsAtTheLimits)
{
    SetGridRowCount(grid(), MaxStepGridRows);
    grid()->setCurrentCell(3, DurationColumn);
    window->insertva->click();
    window->appendva->click();
    EXPECT_EQ(GridRowCount(grid()), MaxStepGridRows);

    SetGridRowCount(grid(), 2);
    window->deleteva->click();
    EXPECT_EQ(GridRowCount(grid()), 1);
    window->deleteva->click();
    EXPECT_EQ(GridRowCount(grid()), 1);
    // A grid without steps still takes a new one.
    window->insertva->click();
    EXPECT_EQ(GridRowCount(grid()), 2);
    EXPECT_EQ(Cell(1, StepNumberColumn), " 1");
}

// The table is cleared first, so each value present afterwards was read from the grid. Reading
// stops at step 4's empty A cell. Steps 1 to 3 and step 4's duration and volt are already in, and
// its current stays 0.
TEST_F(StepGridTest, ReadingTheGridStopsAtACellThatIsNoNumber)
{
    LoadSteps({{10, 1, 0.1}, {20, 2, 0.2}, {30, 3, 0.3}, {40, 4, 0.4}});
    for (int row = 1; row <= 4; ++row)
        StepTable[row] = ProgramStep();
    SetGridCell(grid(), AmpeColumn, 4, QString());
    ModalAnswer ok(QMessageBox::Ok);
    EXPECT_FALSE(window->ReadStepTable());
    EXPECT_TRUE(ok.seen);
    // The message names the step, the cell text in quotes and the column title.
    EXPECT_EQ(ok.text, "Step 4: \"\" in column A is not a number.");
    EXPECT_EQ(StepTable[3].Duration, 30);
    EXPECT_EQ(StepTable[3].Ampe, 0.3);
    EXPECT_EQ(StepTable[4].Duration, 40);
    EXPECT_EQ(StepTable[4].Volt, 4);
    EXPECT_EQ(StepTable[4].Ampe, 0);

    SetGridCell(grid(), AmpeColumn, 4, QStringLiteral("0.400"));
    EXPECT_TRUE(window->ReadStepTable());
    EXPECT_EQ(StepTable[4].Ampe, 0.4);
}

// A cell shows less than the table holds. Reading the grid keeps the
// table's value where a cell shows it, an edit's included, and takes a text
// that differs, such as one typed while a program runs.
TEST_F(StepGridTest, ReadingTheGridKeepsTheValuesItsCellsShow)
{
    // Step 1 keeps values that have more digits than its cells show. Step 3 is edited while idle.
    // Step 2 is edited while a program runs, so its table entry keeps 90061 until the grid is
    // read.
    LoadSteps({{3725, 12.3456, 1.0015}, {90061, 4.007, 0.0005}, {10, 1, 0.1}});
    TypeIntoCell(3, DurationColumn, QStringLiteral("3725"));
    TypeIntoCell(3, VoltColumn, QStringLiteral("2.0006"));
    ASSERT_EQ(Cell(3, DurationColumn), "1h 2m");
    ASSERT_EQ(Cell(3, VoltColumn), "2.001");
    ProgramRunning = true;
    TypeIntoCell(2, DurationColumn, QStringLiteral("1h 2m 5s"));
    TypeIntoCell(2, AmpeColumn, QStringLiteral("0.0015"));
    ASSERT_EQ(StepTable[2].Duration, 90061);

    EXPECT_TRUE(window->ReadStepTable());
    // Steps 1 and 3 keep their full values: 12.3456, 3725 s and 2.0006, not the shown "2.001".
    // Step 2 takes its typed texts: "1h 2m 5s" = 3600 + 120 + 5 = 3725 s, and 0.0015.
    const StepValues expected[] = {
        {3725, 12.3456, 1.0015}, {3725, 4.007, 0.0015}, {3725, 2.0006, 0.1}};
    for (int row = 1; row <= 3; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(StepTable[row].Duration, expected[row - 1].duration);
        EXPECT_EQ(StepTable[row].Volt, expected[row - 1].volt);
        EXPECT_EQ(StepTable[row].Ampe, expected[row - 1].ampe);
    }
}

// The total time follows the row buttons at once, an empty row counting as
// -3 s, as it follows a cell edit.
TEST_F(StepGridTest, TheTotalTimeFollowsTheRowButtons)
{
    // Deleting step 2 leaves 10 + 30 = 40 s. An inserted empty step makes it 37 s, and an appended
    // one 34 s.
    LoadSteps({{10, 1, 0.1}, {20, 2, 0.2}, {30, 3, 0.3}});
    grid()->setCurrentCell(1, DurationColumn);
    window->deleteva->click();
    EXPECT_EQ(window->tottimel->text(), "0m 40s");
    window->insertva->click();
    EXPECT_EQ(window->tottimel->text(), "0m 37s");
    window->appendva->click();
    EXPECT_EQ(window->tottimel->text(), "0m 34s");
}

} // namespace
