// The timed program in the main window, in-process and without a link: what
// start, stop, restart, the set position, the readings and the main timer do
// to the grid, the labels, the set values and the messages to the
// communication window. What reaches the instrument is checked against the
// simulator elsewhere.
#include "programfixture.h"

#include "foundation/msgcodes.h"
#include "foundation/qocommon.h"
#include "foundation/qoinput.h"
#include "front/programrun.h"
#include "front/qofront.h"
#include "front/steptable.h"
#include "front/widgetprops.h"
#include "platform/tickclock.h"
#include "platform/windowmessages.h"
#include "support/testhelpers.h"

#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <functional>
#include <ostream>
#include <vector>

using namespace front;

namespace {

// The set values and output state at each cmApplySetValues, as the
// communication window would turn them into a command.
struct Applied {
    double volt;
    double amp;
    bool output;
    bool operator==(const Applied& o) const
    {
        return volt == o.volt && amp == o.amp && output == o.output;
    }
};

void PrintTo(const Applied& a, std::ostream* os)
{
    *os << "{" << a.volt << " V, " << a.amp << " A, " << (a.output ? "on" : "off") << "}";
}

class AppliedRecorder : public QObject {
public:
    AppliedRecorder() { qApp->installEventFilter(this); }
    ~AppliedRecorder() override { qApp->removeEventFilter(this); }
    std::vector<Applied> values;
    // Runs at each of them, as a handler that runs an event loop may.
    std::function<void()> whileApplying;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == static_cast<QEvent::Type>(CommMsg) && CommHandle != 0
            && watched == WindowFromHandle(CommHandle)
            && static_cast<WindowMessage*>(event)->wparam() == cmApplySetValues) {
            values.push_back({SetVoltage, SetCurrent, RequestedOutput});
            if (whileApplying)
                whileApplying();
        }
        return false;
    }
};

class ProgramWindowTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        SetTag(window->connectmi, 1);
    }

    // 10 s at 5 V, 20 s at 12 V, then 0 s at 0 V.
    void LoadThreeSteps() { LoadSteps({{10, 5, 1}, {20, 12, 1}, {0, 0, 0}}); }

    // START or STOP from the Control menu, and the repeat it posts.
    void StartStop()
    {
        window->statstopmenu->trigger();
        QCoreApplication::processEvents();
    }

    void Tick() { window->HlavnyCasovacTimer(); }

    std::vector<Applied> TakeApplied()
    {
        std::vector<Applied> taken;
        taken.swap(applied.values);
        return taken;
    }

    AppliedRecorder applied;
};

TEST_F(ProgramWindowTest, AProgramRunsThroughItsStepsToDone)
{
    LoadThreeSteps();
    window->tabInfo->setCurrentWidget(window->Tabstatistic);
    StartStop();
    EXPECT_TRUE(ProgramRunning);
    EXPECT_EQ(window->tabInfo->currentWidget(), window->Tabcurve);
    EXPECT_EQ(LastStatusWord, LastStatusWordRedraw);
    // The activation applies with the output as it was, the start with the
    // output on; the link repeats the last command once.
    EXPECT_EQ(TakeApplied(), (std::vector<Applied>{{5, 1, false}, {5, 1, true}}));
    EXPECT_EQ(sent.codes(), (std::vector<qint64>{cmApplySetValues, cmApplySetValues,
                                                 cmResendCommand}));
    EXPECT_EQ(Marks(), "0m 10s|Waiting|Waiting");
    EXPECT_EQ(window->vacurla->text(), " 5.000V  1.000A");
    EXPECT_EQ(window->vacurla->toolTip(), "Active line: 1");
    EXPECT_EQ(window->curveposmn->text(), "Active line: 1");
    EXPECT_EQ(window->volted->text(), "5.000");
    EXPECT_EQ(window->amped->text(), "1.000");
    EXPECT_EQ(window->voltsb->value(), 50);
    EXPECT_EQ(window->ampssb->value(), 100);
    EXPECT_EQ(window->vacurvesg->currentRow(), 0);
    EXPECT_EQ(window->restimel->text(), "0m 30s");
    EXPECT_EQ(window->tottimel->text(), "0m 30s");
    Tick();
    EXPECT_EQ(window->runpan->text(), "Running...");
    EXPECT_EQ(ColorOf(window->runpan), 0x00FFFFu);
    EXPECT_EQ(window->statstopmenu->text(), "S&TOP");

    ReadingAt(3);
    EXPECT_EQ(Marks(), "0m 7s|Waiting|Waiting");
    EXPECT_TRUE(TakeApplied().empty());
    Tick();
    EXPECT_EQ(window->runtimem->text(), " 0w 0d 0h 0m 3s");

    ReadingAt(10);
    EXPECT_EQ(TakeApplied(), (std::vector<Applied>{{12, 1, true}}));
    EXPECT_EQ(Marks(), "Done|0m 20s|Waiting");
    EXPECT_EQ(ActiveLine, 2);
    EXPECT_EQ(window->vacurvesg->currentRow(), 1);
    EXPECT_EQ(window->vacurvesgPrepareCanvas(DurationColumn, 1), ToQColor(0x808080));

    ReadingAt(30);
    EXPECT_EQ(TakeApplied(), (std::vector<Applied>{{0, 0, true}}));
    EXPECT_EQ(Marks(), "Done|Done|Done");

    // Past the end nothing is sent: the instrument keeps the last step, and
    // the window goes on showing its output on.
    sent.received.clear();
    ReadingAt(31);
    EXPECT_FALSE(ProgramRunning);
    EXPECT_TRUE(ProgramFinished);
    EXPECT_TRUE(OutputShownOn);
    EXPECT_TRUE(sent.received.empty());
    LastStatusWord = 0;
    Tick();
    EXPECT_EQ(window->runpan->text(), "Done.");
    EXPECT_EQ(ColorOf(window->runpan), 0xFFFF80u);
    EXPECT_EQ(window->runtimem->text(), "?s");
    EXPECT_EQ(LastStatusWord, LastStatusWordRedraw);
    EXPECT_EQ(window->statstopmenu->text(), "S&TART");
}

TEST_F(ProgramWindowTest, StopAtFifteenSecondsThenContinue)
{
    LoadThreeSteps();
    StartStop();
    ReadingAt(10);
    ReadingAt(15);
    TakeApplied();
    sent.received.clear();

    StartStop();
    EXPECT_FALSE(ProgramRunning);
    EXPECT_EQ(TakeApplied(), (std::vector<Applied>{{12, 1, true}, {12, 1, false}}));
    EXPECT_EQ(sent.codes().back(), cmResendCommand);
    EXPECT_EQ(Marks(), "Done|0m 15s|Waiting");
    Tick();
    EXPECT_EQ(window->runpan->text(), "Stopped!");
    EXPECT_FALSE(window->runpan->autoFillBackground());

    StartStop();
    EXPECT_TRUE(ProgramRunning);
    EXPECT_EQ(TakeApplied(), (std::vector<Applied>{{12, 1, false}, {12, 1, true}}));
    ReadingAt(16);
    EXPECT_TRUE(TakeApplied().empty());
    EXPECT_EQ(Marks(), "Done|0m 14s|Waiting");
}

TEST_F(ProgramWindowTest, RestartAtTheEndRunsTheProgramAgain)
{
    comm->prgrestartmn->setChecked(true);
    LoadThreeSteps();
    StartStop();
    ReadingAt(10);
    TakeApplied();
    sent.received.clear();

    ReadingAt(30);
    EXPECT_EQ(sent.count(cmResetProgramClock), 1);
    EXPECT_EQ(ProgramClockShown.load(), 0);
    EXPECT_TRUE(ProgramRunning);
    EXPECT_EQ(TakeApplied(),
              (std::vector<Applied>{{0, 0, true}, {5, 1, true}, {5, 1, true}}));
    EXPECT_EQ(Marks(), "0m 10s|Waiting|Waiting");
    EXPECT_EQ(ActiveLine, 1);
    comm->prgrestartmn->setChecked(false);
}

TEST_F(ProgramWindowTest, RestartFromTheMenuAfterTheEnd)
{
    LoadThreeSteps();
    StartStop();
    ReadingAt(31);
    ASSERT_TRUE(ProgramFinished);
    TakeApplied();
    sent.received.clear();
    window->tabInfo->setCurrentWidget(window->infisheet);

    window->restartm->trigger();
    EXPECT_EQ(sent.count(cmResetProgramClock), 1);
    EXPECT_TRUE(ProgramRunning);
    EXPECT_FALSE(ProgramFinished);
    EXPECT_EQ(window->tabInfo->currentWidget(), window->Tabcurve);
    // The output stayed on at the end; both commands carry it.
    EXPECT_EQ(TakeApplied(), (std::vector<Applied>{{5, 1, true}, {5, 1, true}}));
    EXPECT_EQ(Marks(), "0m 10s|Waiting|Waiting");
    EXPECT_EQ(window->restimel->text(), "0m 30s");
}

TEST_F(ProgramWindowTest, SetPositionAsksThenMovesTheClockToTheRow)
{
    LoadSteps({{10, 1, 0.1}, {20, 2, 0.2}, {30, 3, 0.3}});
    StartStop();
    ReadingAt(12);
    ASSERT_EQ(Marks(), "Done|0m 18s|Waiting");
    window->vacurvesg->setCurrentCell(2, DurationColumn);
    sent.received.clear();

    {
        ModalAnswer no(QMessageBox::No);
        window->setactualmn->trigger();
        EXPECT_TRUE(no.seen);
        EXPECT_EQ(no.title, "Warning - Reset position!");
        EXPECT_EQ(no.text, "Do you want to set current line as actual position in the program?");
    }
    EXPECT_TRUE(sent.received.empty());
    EXPECT_EQ(ActiveLine, 2);

    ModalAnswer yes(QMessageBox::Yes);
    window->setactualmn->trigger();
    ASSERT_EQ(sent.received.size(), 1u);
    EXPECT_EQ(sent.received[0].code, cmSetProgramClock);
    EXPECT_EQ(sent.received[0].arg, 30);
    EXPECT_EQ(ActiveLine, 3);
    EXPECT_EQ(window->curveposmn->text(), "Active line: 3");
    EXPECT_EQ(window->restimel->text(), "0m 30s");
    EXPECT_EQ(Marks(), "Done|0m 18s|Waiting");

    // The link publishes the new clock with its next reading.
    ReadingAt(30);
    EXPECT_EQ(ActiveLine, 3);
    EXPECT_EQ(Marks(), "Done|Done|0m 30s");
    EXPECT_EQ(TakeApplied().back(), (Applied{3, 0.3, true}));
}

TEST_F(ProgramWindowTest, HandEditsAreReplacedByTheTable)
{
    LoadThreeSteps();
    StartStop();
    SetGridCell(window->vacurvesg, DurationColumn, 2, QStringLiteral("1h"));
    SetGridCell(window->vacurvesg, VoltColumn, 3, QStringLiteral("99"));
    SetGridCell(window->vacurvesg, AmpeColumn, 1, QString());
    ReadingAt(1);
    EXPECT_EQ(Cell(2, DurationColumn), "0m 20s");
    EXPECT_EQ(Cell(3, VoltColumn), "0.000");
    EXPECT_EQ(Cell(1, AmpeColumn), "1.000");
    EXPECT_EQ(StepTable[2].Duration, 20);
}

// The Runtime, Duration, V and A cells of every step row: cells joined by
// ",", rows by "|".
QString StepRows(const TPsuFrontpF& window)
{
    QStringList rows;
    for (int row = 1; row < GridRowCount(window.vacurvesg); ++row) {
        QStringList cells;
        for (int column = RuntimeColumn; column <= AmpeColumn; ++column)
            cells << GridCell(window.vacurvesg, column, row);
        rows << cells.join(QLatin1Char(','));
    }
    return rows.join(QLatin1Char('|'));
}

struct OutsideChangeCase {
    const char* what;
    std::function<void(TPsuFrontpF&)> change;
    const char* rows; // StepRows at the next reading
};

// An evaluation finds the grid as the one before left it unless something
// else changed it in between; whatever did is shown or corrected at the next
// reading as it always was.
TEST_F(ProgramWindowTest, GridChangesBetweenReadingsShowAtTheNextOne)
{
    const char* const asBefore = "Done,0m 10s,1.000,0.100|0m 17s,0m 20s,2.000,0.200|"
                                 "Waiting,0m 30s,3.000,0.300";
    const OutsideChangeCase cases[] = {
        {"a V cell typed into",
         [](TPsuFrontpF& w) { ::TypeIntoCell(w, 2, VoltColumn, QStringLiteral("9")); }, asBefore},
        {"a Duration cell emptied",
         [](TPsuFrontpF& w) { SetGridCell(w.vacurvesg, DurationColumn, 1, QString()); },
         asBefore},
        {"a Runtime mark written",
         [](TPsuFrontpF& w) { SetGridCell(w.vacurvesg, RuntimeColumn, 3, QStringLiteral("x")); },
         asBefore},
        {"every cell cleared", [](TPsuFrontpF& w) { w.vacurvesg->clearContents(); }, asBefore},
        {"a table entry changed", [](TPsuFrontpF&) { StepTable[2].Volt = 7; },
         "Done,0m 10s,1.000,0.100|0m 17s,0m 20s,7.000,0.200|Waiting,0m 30s,3.000,0.300"},
        // As many rows as before, each holding what the one below it held
        // (the row buttons wait while the program runs).
        {"the first row deleted and one appended",
         [](TPsuFrontpF& w) {
             ProgramRunning = false;
             w.vacurvesg->setCurrentCell(0, DurationColumn);
             w.deleteva->click();
             w.appendva->click();
             ProgramRunning = true;
         },
         "0m 7s,0m 20s,2.000,0.200|Waiting,0m 30s,3.000,0.300|Waiting,0s,0.000,0.000"},
        // The grid's rows moved without a cell written: the table stays.
        {"the first grid row moved to the end, emptied",
         [](TPsuFrontpF& w) {
             w.vacurvesg->removeRow(0);
             w.vacurvesg->insertRow(2);
         },
         asBefore},
    };
    for (const OutsideChangeCase& c : cases) {
        SCOPED_TRACE(c.what);
        LoadSteps({{10, 1, 0.1}, {20, 2, 0.2}, {30, 3, 0.3}});
        ProgramRunning = true;
        LastActivatedLine = -1;
        ReadingAt(12);
        ASSERT_EQ(Marks(), "Done|0m 18s|Waiting");
        c.change(*window);
        ReadingAt(13);
        EXPECT_EQ(StepRows(*window), QString::fromLatin1(c.rows));
    }
}

// The grid may change while the evaluation applies a step; its Runtime cells
// still end as the evaluation has them.
TEST_F(ProgramWindowTest, ARuntimeCellChangedWhileAStepIsAppliedIsCorrected)
{
    LoadSteps({{10, 1, 0.1}, {20, 2, 0.2}, {30, 3, 0.3}});
    // Running, so with the output on.
    ProgramRunning = true;
    OutputShownOn = true;
    LastActivatedLine = -1;
    ReadingAt(5);
    ASSERT_EQ(Marks(), "0m 5s|Waiting|Waiting");
    TakeApplied();
    applied.whileApplying = [this] {
        SetGridCell(window->vacurvesg, RuntimeColumn, 3, QStringLiteral("x"));
    };
    ReadingAt(10);
    applied.whileApplying = nullptr;
    ASSERT_EQ(TakeApplied(), (std::vector<Applied>{{2, 0.2, true}}));
    EXPECT_EQ(Marks(), "Done|0m 20s|Waiting");
}

// The marks the set position writes are what the next evaluation goes by: a
// step of no length that waits again is applied again.
TEST_F(ProgramWindowTest, SetPositionOnAStepOfNoLengthAppliesItAgain)
{
    LoadSteps({{10, 1, 0.1}, {0, 2, 0.2}, {10, 3, 0.3}});
    StartStop();
    // The step of no length takes a reading of its own.
    ReadingAt(12);
    ASSERT_EQ(Marks(), "Done|Done|Waiting");
    ReadingAt(13);
    ASSERT_EQ(Marks(), "Done|Done|0m 7s");
    TakeApplied();

    window->vacurvesg->setCurrentCell(1, DurationColumn);
    {
        ModalAnswer yes(QMessageBox::Yes);
        window->setactualmn->trigger();
    }
    ASSERT_EQ(Marks(), "Done|Waiting|Waiting");
    ReadingAt(10);
    EXPECT_EQ(TakeApplied(), (std::vector<Applied>{{2, 0.2, true}}));
    EXPECT_EQ(Marks(), "Done|Done|Waiting");
    EXPECT_EQ(ActiveLine, 2);
}

TEST_F(ProgramWindowTest, ASlowChangeBegunByTheStartRunsToTheStepsValues)
{
    window->animateMN->setChecked(true);
    SetVoltage = 0;
    SetCurrent = 1;
    window->ApplySetValues(false);
    LoadSteps({{20, 10, 1}, {10, 0, 0}});
    TakeApplied();

    StartStop();
    EXPECT_TRUE(SlowChangeActive);
    // The start sends the change's first step with the output on.
    EXPECT_EQ(TakeApplied(), (std::vector<Applied>{{0.2, 1, false}, {0.2, 1, true}}));
    for (int reading = 0; reading < 49; ++reading)
        ReadingAt(1);
    EXPECT_FALSE(SlowChangeActive);
    const std::vector<Applied> steps = TakeApplied();
    ASSERT_EQ(steps.size(), 49u);
    EXPECT_DOUBLE_EQ(steps.back().volt, 10);
    EXPECT_TRUE(steps.back().output);
    window->animateMN->setChecked(false);
}

// Whatever START, STOP, Restart or an activation meet while a slow change
// runs, the values the change ends on are the active step's own.
enum class Act { StartStop, Restart, Reading };

struct ProgramAct {
    Act act;
    qint32 clock; // of a reading; of the readings that follow the others
};

struct SlowCase {
    const char* what;
    std::vector<StepValues> steps;
    // A load's evaluation begins the change towards step 1 from 0 V; else
    // the running program enters step 2 at 40 s.
    bool loadBegins;
    bool restartAtEnd;
    std::vector<ProgramAct> acts; // ten steps into the change
    Applied end;
};

void PrintTo(const SlowCase& c, std::ostream* os)
{
    *os << c.what;
}

class SlowChangeProgramTest : public ProgramWindowTest,
                              public ::testing::WithParamInterface<SlowCase> {};

TEST_P(SlowChangeProgramTest, TheChangeEndsOnTheActiveStepsValues)
{
    const SlowCase& c = GetParam();
    comm->prgrestartmn->setChecked(c.restartAtEnd);
    window->animateMN->setChecked(true);
    const StepValues& first = c.steps.front();
    SetVoltage = c.loadBegins ? 0 : first.volt;
    SetCurrent = first.ampe;
    window->ApplySetValues(false);
    LoadSteps(c.steps);
    qint32 clock = 0;
    if (c.loadBegins) {
        window->EvaluateProgram();
    } else {
        StartStop();
        clock = 40;
        ReadingAt(clock);
    }
    ASSERT_TRUE(SlowChangeActive);
    while (SlowStepCount < 10)
        ReadingAt(clock);

    for (const ProgramAct& a : c.acts) {
        switch (a.act) {
        case Act::StartStop:
            StartStop();
            break;
        case Act::Restart:
            window->restartm->trigger();
            break;
        case Act::Reading:
            ReadingAt(a.clock);
            break;
        }
        clock = ProgramClockShown;
    }
    for (int reading = 0; reading < 100 && SlowChangeActive; ++reading)
        ReadingAt(clock);
    EXPECT_FALSE(SlowChangeActive);
    const std::vector<Applied> applied = TakeApplied();
    ASSERT_FALSE(applied.empty());
    EXPECT_NEAR(applied.back().volt, c.end.volt, 1e-9);
    EXPECT_NEAR(applied.back().amp, c.end.amp, 1e-9);
    EXPECT_EQ(applied.back().output, c.end.output);
    window->animateMN->setChecked(false);
    comm->prgrestartmn->setChecked(false);
}

// 40 s at 2 V, then 120 s at 8 V.
const std::vector<StepValues> TwoSteps{{40, 2, 0.5}, {120, 8, 0.5}};

INSTANTIATE_TEST_SUITE_P(
    Paths, SlowChangeProgramTest,
    ::testing::Values(
        SlowCase{"restart during step 2", TwoSteps, false, false, {{Act::Restart, 0}},
                 {2, 0.5, true}},
        SlowCase{"stop during step 2", TwoSteps, false, false, {{Act::StartStop, 0}},
                 {8, 0.5, false}},
        SlowCase{"stop and start again during step 2",
                 TwoSteps,
                 false,
                 false,
                 {{Act::StartStop, 0}, {Act::StartStop, 0}},
                 {8, 0.5, true}},
        SlowCase{"start after a load", TwoSteps, true, false, {{Act::StartStop, 0}},
                 {2, 0.5, true}},
        SlowCase{"restart after a load", TwoSteps, true, false, {{Act::Restart, 0}},
                 {2, 0.5, true}},
        SlowCase{"restart at the end", TwoSteps, false, true, {{Act::Reading, 160}},
                 {2, 0.5, true}},
        SlowCase{"a step of 15 s is entered at once",
                 {{40, 2, 0.5}, {120, 8, 0.5}, {15, 5, 0.5}},
                 false,
                 false,
                 {{Act::Reading, 160}},
                 {5, 0.5, true}},
        // Ten steps from 0.1 A towards 1.1 A stand at 0.3 A: the current of
        // step 3 is where the output stands, not where the change heads.
        SlowCase{"a long step whose current is where the output stands",
                 {{40, 2, 0.1}, {120, 8, 1.1}, {20, 5, 0.3}},
                 false,
                 false,
                 {{Act::Reading, 160}},
                 {5, 0.3, true}}));

TEST_F(ProgramWindowTest, TheStatusPanelFollowsTheLinkAndTheProgram)
{
    struct Case {
        int linkTag;
        bool running;
        bool finished;
        const char* caption;
        quint32 color; // 0: the default colour
    } cases[] = {
        {1, false, false, "Stopped!", 0},   {1, true, false, "Running...", 0x00FFFF},
        {2, true, false, "FAILED", 0x0000FF}, {2, false, false, "FAILED", 0x0000FF},
        {1, false, true, "Done.", 0xFFFF80},  {2, false, false, "Done.", 0xFFFF80},
        {1, true, true, "Running...", 0x00FFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        SetTag(window->connectmi, c.linkTag);
        ProgramRunning = c.running;
        ProgramFinished = c.finished;
        Tick();
        EXPECT_EQ(window->runpan->text(), QString::fromLatin1(c.caption));
        EXPECT_EQ(window->runpan->autoFillBackground(), c.color != 0);
        if (c.color != 0) {
            EXPECT_EQ(ColorOf(window->runpan), c.color);
        }
    }
    ProgramRunning = false;
}

TEST_F(ProgramWindowTest, TheTimerShowsTheClockAndTheSingleMeasurementItem)
{
    ProgramClockShown = 90061;
    MeasurePaused = true;
    Tick();
    EXPECT_EQ(window->runtimem->text(), " 0w 1d 1h 1m 1s");
    EXPECT_TRUE(window->singlemeasuremn->isEnabled());
    EXPECT_FALSE(FirstTimerTick);
    MeasurePaused = false;
    Tick();
    EXPECT_FALSE(window->singlemeasuremn->isEnabled());
    // The window's own timer drives it once shown.
    EXPECT_TRUE(window->HlavnyCasovac->isActive());
}

// A tick that changes nothing stops the timer; what can change its picture
// comes as a window message or as input, and either starts it again, so the
// picture still follows within a tick.
TEST_F(ProgramWindowTest, AnIdleTimerRestsUntilAMessageOrInputMayGiveItWork)
{
    SetTag(window->connectmi, 2);
    Tick();
    Tick();
    ASSERT_FALSE(window->HlavnyCasovac->isActive());

    // The link starts: the panel shows the stopped program within a tick.
    PostMessage(MainHandle, FrontMsg, fmConnected, 2);
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->HlavnyCasovac->isActive());
    EXPECT_TRUE(WaitUntil([&] { return window->runpan->text() == "Stopped!"; }, 2000));

    SetTag(window->connectmi, 2);
    Tick();
    Tick();
    ASSERT_FALSE(window->HlavnyCasovac->isActive());
    // A key typed anywhere, as the single-measurement item follows measuring
    // being switched off from the menu.
    MeasurePaused = true;
    QTest::keyClick(window->volted, Qt::Key_Shift);
    EXPECT_TRUE(window->HlavnyCasovac->isActive());
    EXPECT_TRUE(WaitUntil([&] { return window->singlemeasuremn->isEnabled(); }, 2000));
    MeasurePaused = false;
}

// While readings come they bring the tick: one that comes a tick or more
// after the last tick runs it at once, and the timer rests until the next,
// instead of waking the program on its own.
TEST_F(ProgramWindowTest, AReadingATickAfterTheLastOneTicksAtOnce)
{
    ProgramClockShown = 61;
    Tick();
    ASSERT_EQ(window->runtimem->text(), " 0w 0d 0h 1m 1s");
    const struct {
        qint64 code;
        qint32 clock;
        const char* shown;
    } readings[] = {
        {fmProcessReading, 62, " 0w 0d 0h 1m 2s"},
        {fmShowReading, 63, " 0w 0d 0h 1m 3s"},
        {fmNewGraphPoint, 64, " 0w 0d 0h 1m 4s"},
    };
    for (const auto& r : readings) {
        SCOPED_TRACE(r.code);
        ProgramClockShown = r.clock;
        AdvanceTickClock(window->HlavnyCasovac->interval());
        Post(r.code);
        EXPECT_EQ(window->runtimem->text(), r.shown);
        EXPECT_FALSE(window->HlavnyCasovac->isActive());
    }
    // Input still wakes it.
    QTest::keyClick(window->volted, Qt::Key_Shift);
    EXPECT_TRUE(window->HlavnyCasovac->isActive());
}

// Readings that the link sends together tick once, after the last of them,
// and leave the timer resting: a tick at the first would find the others too
// soon and wake the program again a tick later. What follows a reading in its
// batch decides: a message that is no reading wakes the timer as ever.
TEST_F(ProgramWindowTest, ReadingsThatComeTogetherTickOnceWithTheLast)
{
    const struct {
        const char* name;
        std::vector<QueuedMessage> batch;
        bool timerAfter;
    } cases[] = {
        {"readings", {{fmProcessReading, 80}, {fmNewGraphPoint, 0}, {fmProcessReading, 80}, {fmShowReading, 80}}, false},
        {"a reading alone", {{fmShowReading, 80}}, false},
        {"a reading, then another message", {{fmProcessReading, 80}, {fmClearStatistics, 0}}, true},
    };
    qint32 clock = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Tick();
        Tick(); // nothing changed: the timer rests
        ASSERT_FALSE(window->HlavnyCasovac->isActive());
        ProgramClockShown = ++clock;
        AdvanceTickClock(window->HlavnyCasovac->interval());
        ASSERT_TRUE(PostMessages(MainHandle, FrontMsg, c.batch));
        QCoreApplication::processEvents();
        EXPECT_EQ(window->HlavnyCasovac->isActive(), c.timerAfter);
        const QString shown = DurationToFixedStr(clock);
        EXPECT_TRUE(WaitUntil([&] { return window->runtimem->text() == shown; }, 2000));
    }
}

TEST_F(ProgramWindowTest, BeforeTheFirstShowingTheTimerDoesNothing)
{
    FrontShown = false;
    ProgramRunning = true;
    Tick();
    EXPECT_EQ(window->runpan->text(), "Status");
    EXPECT_EQ(window->runtimem->text().contains(QLatin1Char(':')), true);
    EXPECT_TRUE(FirstTimerTick);
    ProgramRunning = false;
}

} // namespace
