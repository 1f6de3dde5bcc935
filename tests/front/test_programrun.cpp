// The program's evaluation over the step table, and the step-table rules of
// the grid, without a window.
#include "foundation/qoinput.h"
#include "front/programrun.h"
#include "front/steptable.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <initializer_list>
#include <limits>
#include <ostream>

using namespace front;

// Gives gtest a readable form for QString values in failed EXPECT_EQs: the text converted with
// toStdString, in double quotes.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// One row as a test writes it. The Program constructor copies it into a ProgramStep's Duration,
// Volt and Ampe; the durations here are in seconds.
struct Step {
    qint32 duration;
    double volt;
    double ampe;
};

// A step table with its Runtime column and state, evaluated as the window
// does: once per reading, at the clock the link last published.
class Program {
public:
    // Rows are counted up before each write, so the first step lands in row 1 and index 0 is left
    // unused. Marks and the runtime vector start at 1 in the same way.
    Program(std::initializer_list<Step> steps, bool restartAtEnd = false)
    {
        for (const Step& s : steps) {
            ++rows;
            table[rows].Duration = s.duration;
            table[rows].Volt = s.volt;
            table[rows].Ampe = s.ampe;
        }
        // One Runtime text per table row plus the unused index 0, so runtime[row] lines up with
        // table[row]. All texts are empty until the first evaluation writes marks.
        runtime.assign(rows + 1, QString());
        state.restartAtEnd = restartAtEnd;
    }

    // START or STOP: the running state flips and the next activation sends.
    void StartStop()
    {
        // Clearing lastActivatedLine makes the next evaluation treat the active row as not yet
        // activated, so it sends its values again. This is why the first evaluation after START or
        // STOP shows "1!" or "2~".
        state.finished = false;
        state.running = !state.running;
        state.lastActivatedLine = -1;
    }

    // The actions of one evaluation at `clock`: "2" shows row 2's values,
    // "2!" also sends them, "2~" sends them as a slow change; "restart" and
    // "restarted" bracket a restart.
    QString At(qint32 clock)
    {
        // The clock is stored in the state first, because EvaluateProgramSteps reads it from
        // there.
        state.clock = clock;
        return Describe(EvaluateProgramSteps(table, rows, runtime, state));
    }

    // Describes the restart's actions in the same words as At. In the tests a restart shows as
    // "restart 1! restarted".
    QString Restart() { return Describe(RestartProgramSteps(table, rows, runtime, state)); }

    // Runtime texts of rows 1 to rows, joined by "|", for example "Done|0m 20s|Waiting".
    QString Marks() const
    {
        QStringList marks;
        for (int row = 1; row <= rows; ++row)
            marks << runtime[row];
        return marks.join(QLatin1Char('|'));
    }

    // A fixed array of StepTableSize entries; rows is the last filled row.
    ProgramStep table[StepTableSize];
    int rows = 0;
    std::vector<QString> runtime;
    ProgramState state;
    // Copied from the last evaluation by Describe. Both stay 0 until the first At or Restart.
    qint64 timeLeft = 0;
    qint64 total = 0;

private:
    // Keeps timeLeft and total, then turns each action into one word. An evaluation with no
    // actions gives the empty string.
    QString Describe(const ProgramEvaluation& result)
    {
        timeLeft = result.timeLeft;
        total = result.total;
        QStringList words;
        for (const ProgramAction& a : result.actions) {
            switch (a.kind) {
            // An activation is the row number, followed by "~" when it is applied as a slow change
            // and "!" when it is applied at once. It is the bare number when the row is only
            // shown.
            case ProgramAction::Kind::Activate:
                words << QString::number(a.row)
                             + (a.apply ? (a.slow ? QStringLiteral("~") : QStringLiteral("!"))
                                        : QString());
                break;
            case ProgramAction::Kind::Restart:
                words << QStringLiteral("restart");
                break;
            // The word reflects the running state carried by the action: "restarted" when running,
            // "ended" otherwise.
            case ProgramAction::Kind::RestartApply:
                words << (a.running ? QStringLiteral("restarted") : QStringLiteral("ended"));
                break;
            }
        }
        return words.join(QLatin1Char(' '));
    }
};

// One evaluation in RunThrough: the clock to evaluate at, then the action words, marks, active
// line, running flag and time left expected afterwards.
struct Expect {
    qint32 clock;
    const char* actions;
    const char* marks;
    qint32 activeLine;
    bool running;
    qint64 timeLeft;
};

// All entries are evaluated in order on the same Program, so each one starts from the state the
// previous one left. SCOPED_TRACE names the clock of a failing entry.
void RunThrough(Program& program, std::initializer_list<Expect> expected)
{
    for (const Expect& e : expected) {
        SCOPED_TRACE(testing::Message() << "clock " << e.clock);
        EXPECT_EQ(program.At(e.clock), QString::fromUtf8(e.actions));
        EXPECT_EQ(program.Marks(), QString::fromUtf8(e.marks));
        EXPECT_EQ(program.state.activeLine, e.activeLine);
        EXPECT_EQ(program.state.running, e.running);
        EXPECT_EQ(program.timeLeft, e.timeLeft);
    }
}

// 10 s at 5 V, 20 s at 12 V, then 0 s at 0 V.
Program ThreeSteps(bool restartAtEnd = false)
{
    // The total is 10 + 20 + 0 = 30 s.
    return Program({{10, 5, 1}, {20, 12, 1}, {0, 0, 0}}, restartAtEnd);
}

TEST(ProgramRun, ThreeStepsRunToTheirEnd)
{
    Program program = ThreeSteps();
    program.StartStop();
    // The time left lags one evaluation: it is the Remaining of the active
    // step's previous activation, or its whole duration before the first.
    RunThrough(program, {
        {0, "1!", "0m 10s|Waiting|Waiting", 1, true, 30},
        {1, "1", "0m 9s|Waiting|Waiting", 1, true, 30},
        {9, "1", "0m 1s|Waiting|Waiting", 1, true, 9 + 20},
        {10, "2~", "Done|0m 20s|Waiting", 2, true, 20},
        {15, "2", "Done|0m 15s|Waiting", 2, true, 20},
        {29, "2", "Done|0m 1s|Waiting", 2, true, 15},
        {30, "3!", "Done|Done|Done", 3, true, 0},
        {30, "", "Done|Done|Done", 0, true, 0},
        {31, "", "Done|Done|Done", 0, false, 0},
    });
    // Running went false and finished was set only at 31, past the end. The second evaluation at
    // 30 merely cleared the active line.
    EXPECT_TRUE(program.state.finished);
    EXPECT_EQ(program.total, 30);

    // START while finished falls back to the end at once.
    program.StartStop();
    // StartStop cleared finished and set running. The evaluation at 31 finds the clock past the
    // end, sends nothing, and sets running false and finished true again.
    EXPECT_EQ(program.At(31), "");
    EXPECT_FALSE(program.state.running);
    EXPECT_TRUE(program.state.finished);

    // Restart runs it again from the first step.
    EXPECT_EQ(program.Restart(), "restart 1! restarted");
    EXPECT_EQ(program.Marks(), "0m 10s|Waiting|Waiting");
    EXPECT_EQ(program.state.clock, 0);
    EXPECT_TRUE(program.state.running);
    EXPECT_FALSE(program.state.finished);
}

TEST(ProgramRun, RestartAtTheEndAppliesTheLastStepThenTheFirst)
{
    Program program = ThreeSteps(true);
    program.StartStop();
    RunThrough(program, {
        {0, "1!", "0m 10s|Waiting|Waiting", 1, true, 30},
        {10, "2~", "Done|0m 20s|Waiting", 2, true, 20},
        {30, "3! restart 1! restarted", "0m 10s|Waiting|Waiting", 1, true, 0},
        {1, "1", "0m 9s|Waiting|Waiting", 1, true, 30},
    });
    // The restart put the clock back to 0, and the reading at 1 then set it to 1. Step 1 has 9 s
    // left, as after a first start.
    EXPECT_EQ(program.state.clock, 1);
    EXPECT_FALSE(program.state.finished);
}

TEST(ProgramRun, StepsLongerThanFifteenSecondsAreSlowChanges)
{
    // Entering step 2 at 10 s: a 15 s step is sent at once with "2!", while 16 s and 20 s become
    // slow changes with "2~". The limit lies between 15 and 16.
    struct Case {
        qint32 second;
        const char* entered;
    } cases[] = {{15, "2!"}, {16, "2~"}, {20, "2~"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.second);
        Program program({{10, 5, 1}, {c.second, 12, 1}});
        program.StartStop();
        program.At(0);
        EXPECT_EQ(program.At(10), QString::fromUtf8(c.entered));
    }
}

TEST(ProgramRun, StopAtFifteenSecondsAndContinue)
{
    Program program = ThreeSteps();
    program.StartStop();
    program.At(0);
    program.At(10);
    EXPECT_EQ(program.At(15), "2");

    // STOP: the step's values are sent once more; the marks stay; the clock
    // stands.
    program.StartStop();
    // The time left is the Remaining of step 2 at its previous activation: 30 - 15 = 15.
    RunThrough(program, {{15, "2~", "Done|0m 15s|Waiting", 2, false, 15}});

    // START continues at 15 s in row 2.
    program.StartStop();
    RunThrough(program, {
        {15, "2~", "Done|0m 15s|Waiting", 2, true, 15},
        {16, "2", "Done|0m 14s|Waiting", 2, true, 15},
        {30, "3!", "Done|Done|Done", 3, true, 0},
        {31, "", "Done|Done|Done", 0, false, 0},
    });
}

TEST(ProgramRun, TheClockSetToARowActivatesIt)
{
    // Set position on row 3 sets the clock to the sum of rows 1 and 2; the
    // next evaluation activates row 3.
    Program program({{10, 1, 1}, {20, 2, 1}, {30, 3, 1}});
    program.StartStop();
    program.At(0);
    // The clock that set position would choose for row 3 is rows 1 and 2 summed: 10 + 20 = 30.
    const qint64 start = DurationSum(program.table, 1, 2);
    ASSERT_EQ(start, 30);
    // Sets the mark that set position writes. The evaluation at 30 then activates row 3, and since
    // its 30 s exceed 15 s it is applied as a slow change.
    program.runtime[3] = WaitingMark;
    EXPECT_EQ(program.At(30), "3~");
    EXPECT_EQ(program.Marks(), "Done|Done|0m 30s");
}

TEST(ProgramRun, ASingleZeroSecondStep)
{
    // A 0 s step is applied and marked Done in the same evaluation. The next evaluation clears the
    // active line, and the one at 1 s ends the run.
    Program program({{0, 7, 0.5}});
    program.StartStop();
    RunThrough(program, {
        {0, "1!", "Done", 1, true, 0},
        {0, "", "Done", 0, true, 0},
        {1, "", "Done", 0, false, 0},
    });
    EXPECT_TRUE(program.state.finished);
}

TEST(ProgramRun, AProgramOfNoLengthRestartsOnceAnEvaluation)
{
    // Its restart lands at the end again; the restart's own evaluation must
    // not restart once more (for ever).
    Program program({{0, 7, 0.5}}, true);
    program.StartStop();
    EXPECT_EQ(program.At(0), "1! restart 1! restarted");
    // The clock handed in is 1, but the restart puts it back to 0.
    EXPECT_EQ(program.At(1), "restart 1! restarted");
    EXPECT_TRUE(program.state.running);
    EXPECT_EQ(program.state.clock, 0);
}

TEST(ProgramRun, ZeroSecondStepsInsideAProgram)
{
    // A 0 s step is applied and marked when the program reaches it; the next
    // step becomes active at the next evaluation.
    Program program({{5, 1, 1}, {0, 2, 1}, {0, 3, 1}, {5, 4, 1}});
    // Every step here is 15 s or less, so all are sent at once with "!". The time left of 10 is
    // the whole program: 5 + 0 + 0 + 5.
    program.StartStop();
    RunThrough(program, {
        {0, "1!", "0m 5s|Waiting|Waiting|Waiting", 1, true, 10},
        {5, "2!", "Done|Done|Waiting|Waiting", 2, true, 5},
        {5, "3!", "Done|Done|Done|Waiting", 3, true, 5},
        {5, "4!", "Done|Done|Done|0m 5s", 4, true, 0},
    });
}

TEST(ProgramRun, WhileStoppedTheMarksAreKeptAndRowsAfterTheActiveOneWait)
{
    Program program = ThreeSteps();
    // Stale marks in every row, which the evaluation replaces.
    program.runtime = {QString(), QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")};
    // Not running (a timing file loaded): row 1 is shown and sent once.
    EXPECT_EQ(program.At(0), "1!");
    EXPECT_EQ(program.Marks(), "0m 10s|Waiting|Waiting");
    // lastActivatedLine now holds row 1, so this evaluation only shows the row.
    EXPECT_EQ(program.At(0), "1");
    EXPECT_FALSE(program.state.running);
}

TEST(ProgramRun, InvalidDurationsCountMinusThreeSeconds)
{
    // InvalidStepDuration counts as -3 s in the sums, so the total is 10 - 3 + 5 = 12.
    Program program({{10, 1, 1}, {InvalidStepDuration, 2, 1}, {5, 3, 1}});
    program.StartStop();
    program.At(0);
    EXPECT_EQ(program.total, 12);
    // Row 2 is below 1 s: applied when reached, and row 3 then begins at 7 s.
    EXPECT_EQ(program.At(10), "2!");
    EXPECT_EQ(program.At(10), "3!");
    // Row 3 begins at 10 - 3 = 7 s and ends at 12 s. At clock 10 it therefore has 2 s left.
    EXPECT_EQ(program.table[3].Remaining, 2);
    EXPECT_EQ(program.Marks(), "Done|Done|0m 2s");
}

TEST(ProgramRun, LongProgramsKeepTheirSums)
{
    // Two qint32 maxima sum past the qint32 range, so the total is checked as a qint64, 2 ×
    // 2147483647.
    Program program({{std::numeric_limits<qint32>::max(), 1, 1},
                     {std::numeric_limits<qint32>::max(), 2, 1}});
    program.StartStop();
    program.At(0);
    EXPECT_EQ(program.total, 2 * qint64(std::numeric_limits<qint32>::max()));
    EXPECT_EQ(program.At(std::numeric_limits<qint32>::max()), "2~");
    EXPECT_EQ(program.table[2].Remaining, std::numeric_limits<qint32>::max());
    // ClampedSeconds brings the total back to the largest qint32.
    EXPECT_EQ(ClampedSeconds(program.total), std::numeric_limits<qint32>::max());
}

// ---- Step-table rules of the grid ---------------------------------------------

TEST(StepTable, FinishedCellEdits)
{
    // What TakeCellText returns for typed text, and what StepCellText shows afterwards. Runtime
    // and step-number cells are refused. Text that is no number shows 0s or 0.000; values show
    // with three decimals, so 0.0125 becomes 0.013.
    struct Case {
        int column;
        const char* typed;
        bool taken;
        const char* shown;
    } cases[] = {
        {DurationColumn, "1h 30m", true, "1h 30m"},
        {DurationColumn, "90", true, "1m 30s"},
        {DurationColumn, "abc", true, "0s"},
        {VoltColumn, "2.5", true, "2.500"},
        {VoltColumn, "-1.25", true, "-1.250"},
        {VoltColumn, "x", true, "0.000"},
        {AmpeColumn, "", true, "0.000"},
        {AmpeColumn, "0.0125", true, "0.013"},
        {RuntimeColumn, "Done", false, ""},
        {StepNumberColumn, "7", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.column << " " << c.typed);
        // A fresh step for each case, holding 60 s, 9 V and 9 A, so that no case sees another's
        // edit.
        ProgramStep step;
        step.Duration = 60;
        step.Volt = 9;
        step.Ampe = 9;
        EXPECT_EQ(TakeCellText(step, c.column, QString::fromUtf8(c.typed)), c.taken);
        EXPECT_EQ(StepCellText(step, c.column), QString::fromUtf8(c.shown));
    }
    ProgramStep invalid;
    TakeCellText(invalid, DurationColumn, QStringLiteral("letters"));
    // A duration that cannot be read is stored as -3, which the loop above showed as "0s".
    EXPECT_EQ(invalid.Duration, -3);
    TakeCellText(invalid, DurationColumn, QStringLiteral("1h 30m"));
    EXPECT_EQ(invalid.Duration, 5400);
}

TEST(StepTable, SelectedCellTexts)
{
    // Unlike StepCellText, the selected texts of V and A carry a leading space. For the Runtime
    // and step-number columns the call returns false and leaves the text as it was.
    ProgramStep step;
    step.Duration = 30;
    step.Volt = 5;
    step.Ampe = 0.5;
    QString text = QStringLiteral("unchanged");
    EXPECT_TRUE(SelectedCellText(step, DurationColumn, text));
    EXPECT_EQ(text, "0m 30s");
    EXPECT_TRUE(SelectedCellText(step, VoltColumn, text));
    EXPECT_EQ(text, " 5.000");
    EXPECT_TRUE(SelectedCellText(step, AmpeColumn, text));
    EXPECT_EQ(text, " 0.500");
    text = QStringLiteral("unchanged");
    EXPECT_FALSE(SelectedCellText(step, RuntimeColumn, text));
    EXPECT_FALSE(SelectedCellText(step, StepNumberColumn, text));
    EXPECT_EQ(text, "unchanged");
}

TEST(StepTable, CachedCellTextsFollowTheValues)
{
    // Texts are cached per row and column, and they follow changed values. The -0.0 current is
    // compared with StepCellText's own text rather than with a literal.
    StepTextCache cache;
    ProgramStep step;
    step.Duration = 90;
    step.Volt = 1.5;
    EXPECT_EQ(cache.Text(3, DurationColumn, step), "1m 30s");
    EXPECT_EQ(cache.Text(3, VoltColumn, step), "1.500");
    EXPECT_EQ(cache.Text(3, AmpeColumn, step), "0.000");
    step.Duration = 91;
    step.Volt = 1.25;
    step.Ampe = -0.0;
    EXPECT_EQ(cache.Text(3, DurationColumn, step), "1m 31s");
    EXPECT_EQ(cache.Text(3, VoltColumn, step), "1.250");
    EXPECT_EQ(cache.Text(3, AmpeColumn, step), StepCellText(step, AmpeColumn));
    // Rows have their own texts.
    EXPECT_EQ(cache.Text(900, VoltColumn, ProgramStep()), "0.000");
    EXPECT_EQ(cache.Text(3, VoltColumn, step), "1.250");
}

// Durations of rows first to last inclusive, joined by spaces.
QString Durations(const ProgramStep* table, int first, int last)
{
    QStringList d;
    for (int row = first; row <= last; ++row)
        d << QString::number(table[row].Duration);
    return d.join(QLatin1Char(' '));
}

TEST(StepTable, TheTableFollowsInsertedAndDeletedRows)
{
    ProgramStep table[StepTableSize];
    for (int row = 1; row <= 4; ++row)
        table[row].Duration = row * 10;

    // Deleting row 2 moves 30 and 40 up into rows 2 and 3.
    DeleteStepRow(table, 5, 2);
    EXPECT_EQ(Durations(table, 1, 3), "10 30 40");

    // The inserted row 2 starts at -3 s, 0 V and 0 A, and the rows below it move down.
    InsertStepRow(table, 4, 2);
    EXPECT_EQ(Durations(table, 1, 4), "10 -3 30 40");
    EXPECT_EQ(table[2].Volt, 0);
    EXPECT_EQ(table[2].Ampe, 0);

    // At the last possible row of a full grid.
    table[998].Duration = 7;
    InsertStepRow(table, 999, 998);
    EXPECT_EQ(table[999].Duration, 7);
    EXPECT_EQ(table[998].Duration, -3);
}

TEST(StepTable, ReadingARowStopsAtACellThatIsNoNumber)
{
    struct Case {
        const char* volt;
        const char* ampe;
        int failed;
        double readVolt;
        double readAmpe;
    } cases[] = {
        {"5.000", "0.500", StepNumberColumn, 5, 0.5},
        {"5.000", "", AmpeColumn, 5, 9},
        {"", "0.500", VoltColumn, 9, 9},
        {"5,0", "0.5", VoltColumn, 9, 9},
        {" 5", "0.5 ", AmpeColumn, 5, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.volt << "/" << c.ampe);
        ProgramStep step;
        step.Volt = 9;
        step.Ampe = 9;
        // Duration, V and A are read in that order, and the column of the first cell that is no
        // number is returned. StepNumberColumn means all three were read. Cells before the failing
        // one keep their new values and later ones keep 9. "5,0" fails, and so does "0.5 " with
        // its trailing space, while " 5" with a leading space is read.
        EXPECT_EQ(ReadStepCells(step, QStringLiteral("1h"), QString::fromUtf8(c.volt),
                                QString::fromUtf8(c.ampe)),
                  c.failed);
        EXPECT_EQ(step.Duration, 3600);
        EXPECT_EQ(step.Volt, c.readVolt);
        EXPECT_EQ(step.Ampe, c.readAmpe);
    }
    // The message names the step, the text in quotes and the column's letter.
    EXPECT_EQ(StepReadErrorText(4, AmpeColumn, QString()),
              "Step 4: \"\" in column A is not a number.");
}

} // namespace
