// A timed program at the instrument's end: the windows and the link run
// against the simulated instrument, the program is started from the Control
// menu as a user starts it, and the test reads the set commands the
// instrument received while the program ran by its own clock.
#include "programfixture.h"

#include "fakepsu/fakepsu.h"
#include "foundation/msgcodes.h"
#include "foundation/qocommon.h"
#include "foundation/qopaths.h"
#include "front/qofront.h"
#include "front/steptable.h"
#include "front/widgetprops.h"
#include "link/qonet.h"
#include "platform/numtext.h"
#include "support/testhelpers.h"

#include <QComboBox>
#include <QPushButton>
#include <QTemporaryDir>

using namespace front;

namespace {

QString SetLine(double volt, double amp, bool output)
{
    return Format(QStringLiteral("volt %.3f;curr %.3f;output %d"), {volt, amp, output ? 1 : 0});
}

class ProgramLinkTest : public FrontLinkTest {
protected:
    void SetUp() override
    {
        ResetProgramGlobals();
        FrontLinkTest::SetUp();
        CreateWindow();
        QApplication::setActiveWindow(window.get());
    }

    void TearDown() override
    {
        FrontLinkTest::TearDown();
        ResetProgramGlobals();
    }
};

TEST_F(ProgramLinkTest, ThreeStepsReachTheInstrumentInOrderWithTheOutputOn)
{
    ConnectFromMenu(FakePsuOptions());
    fake->clearReceived();
    LoadSteps(*window, {{2, 1, 0.1}, {2, 2, 0.2}, {0, 3, 0.3}});
    ASSERT_TRUE(window->contrlm->isEnabled());
    window->statstopmenu->trigger();

    // Two seconds, two seconds, then the last step at once; a second later
    // the program is done.
    ASSERT_TRUE(WaitUntil([&] { return window->runpan->text() == "Done."; }, 30000))
        << SetLines().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(ProgramRunning);

    const QStringList lines = SetLines();
    QStringList distinct;
    for (const QString& line : lines) {
        if (distinct.isEmpty() || distinct.back() != line)
            distinct << line;
    }
    EXPECT_EQ(distinct, (QStringList{SetLine(1, 0.1, true), SetLine(2, 0.2, true),
                                     SetLine(3, 0.3, true)}));
    // Each step once, and the start's command once more: the link repeats
    // the last command 200 ms after a start.
    EXPECT_EQ(lines.size(), 4) << lines.join(QLatin1Char('\n')).toStdString();

    // Done sends nothing: the instrument keeps the last step with its output
    // on, and the output indicator follows the instrument.
    EXPECT_TRUE(fake->outputOn());
    EXPECT_DOUBLE_EQ(fake->setVoltage(), 3);
    EXPECT_DOUBLE_EQ(fake->setCurrent(), 0.3);
    EXPECT_TRUE(WaitUntil([&] { return window->OutputMN->text() == "&OUTPUT !"; }, LinkTimeoutMs));
    EXPECT_EQ(window->runtimem->text(), "?s");
    EXPECT_EQ(RuntimeMarks(*window), "Done|Done|Done");
}

// Restart about 3 s into the slow change that enters a 120 s step at 8 V
// from a 40 s step at 2 V: the instrument must end on step 1's own values,
// not on whatever the change had reached.
TEST_F(ProgramLinkTest, ARestartDuringASlowChangeEndsOnTheFirstStepsValues)
{
    ConnectFromMenu(FakePsuOptions());
    window->animateMN->setChecked(true);
    // Step 1's values at once, so that the start sends them without a change.
    SetVoltage = 2;
    SetCurrent = 0.5;
    window->ApplySetValues(false);
    LoadSteps(*window, {{40, 2, 0.5}, {120, 8, 0.5}});
    window->statstopmenu->trigger();
    ASSERT_TRUE(fake->waitForLine(SetLine(2, 0.5, true), LinkTimeoutMs));

    // Forty seconds on: the next reading enters step 2 with a slow change.
    HurrySlowChanges(17);
    SendMessage(CommHandle, CommMsg, cmSetProgramClock, 40);
    ASSERT_TRUE(WaitUntil([&] { return ActiveLine == 2 && SlowStepCount >= 17; }, 60000));
    fake->clearReceived();
    window->restartm->trigger();
    HurrySlowChanges();

    ASSERT_TRUE(WaitUntil([&] { return !SlowChangeActive; }, 60000));
    Pace(600);
    const QStringList lines = SetLines();
    const std::string shown = lines.join(QLatin1Char('\n')).toStdString();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.last(), SetLine(2, 0.5, true)) << shown;
    EXPECT_DOUBLE_EQ(fake->setVoltage(), 2);
    EXPECT_DOUBLE_EQ(fake->setCurrent(), 0.5);
    EXPECT_TRUE(fake->outputOn());
    EXPECT_EQ(ActiveLine, 1);
    // On the way the output only moves down, towards 2 V.
    double previous = 8;
    for (const QString& line : lines) {
        const double volt = StrToFloatDef(line.section(QLatin1Char(';'), 0, 0).mid(5), -1);
        EXPECT_LE(volt, previous) << shown;
        EXPECT_GE(volt, 2) << shown;
        previous = volt;
    }
}

// A stored program the model cannot take: on an SPM3103 (30 V, 10 A) its
// rows go out held by the rule of the typed values (above 1.1 times the
// maximum the maximum, nothing below 0), the grid marks them, and the file
// keeps what it holds.
TEST_F(ProgramLinkTest, RowsBeyondTheModelGoOutHeldAndStayAsStored)
{
    QTemporaryDir home;
    const QString savedDataDir = DataDir;
    DataDir = home.path() + QStringLiteral("/data/");
    FakePsuOptions options;
    options.model = QStringLiteral("SPM3103");
    ConnectFromMenu(options);
    const QString path = home.path() + QStringLiteral("/beyond.time");
    const QByteArray firstRow = "[Curve]\nDuration001=1\nVolt001=100000\nAmpe001=50000\n";
    WriteFileBytes(path, firstRow
                             + "Duration002=1\nVolt002=-5000\nAmpe002=-1000\n"
                               "Duration003=1\nVolt003=12.5\nAmpe003=500\n" // volts for mV
                               "Duration004=0\nVolt004=32000\nAmpe004=10500\n");
    {
        FileDialogAnswer answer(path);
        window->readtimingmnClick();
        ASSERT_TRUE(answer.seen);
    }
    EXPECT_EQ(GridCell(window->vacurvesg, VoltColumn, 1), QStringLiteral("100.000"));
    EXPECT_EQ(window->vacurvesgPrepareCanvas(VoltColumn, 1), ToQColor(0x0000FF));
    EXPECT_EQ(window->vacurvesgPrepareCanvas(AmpeColumn, 2), ToQColor(0x0000FF));
    EXPECT_EQ(window->vacurvesgPrepareCanvas(VoltColumn, 4), QColor()); // within 1.1 x 30 V

    fake->clearReceived();
    // From second 0, wherever an earlier program left the link's clock.
    SendMessage(CommHandle, CommMsg, cmResetProgramClock, 0);
    window->statstopmenu->trigger();
    ASSERT_TRUE(WaitUntil([&] { return window->runpan->text() == "Done."; }, 30000))
        << SetLines().join(QLatin1Char('\n')).toStdString();
    QStringList distinct;
    for (const QString& line : SetLines()) {
        if (distinct.isEmpty() || distinct.back() != line)
            distinct << line;
    }
    EXPECT_EQ(distinct, (QStringList{SetLine(30, 10, true), SetLine(0, 0, true),
                                     SetLine(0, 0.5, true), SetLine(32, 10.5, true)}));

    // Saved again without an edit, the file holds what it held.
    window->savetimesmnClick();
    EXPECT_TRUE(ReadFileBytes(path).startsWith(firstRow)) << ReadFileBytes(path).toStdString();
    DataDir = savedDataDir;
}

// The supply switching its output off during a program (its own key, a
// protection trip; here a console command) stops the program: the window
// shows it stopped, and no later step switches the output on again.
TEST_F(ProgramLinkTest, AnOutputTheSupplySwitchesOffStopsTheProgram)
{
    ConnectFromMenu(FakePsuOptions());
    LoadSteps(*window, {{10, 1, 0.1}, {10, 2, 0.2}});
    SendMessage(CommHandle, CommMsg, cmResetProgramClock, 0);
    window->statstopmenu->trigger();
    ASSERT_TRUE(fake->waitForLine(SetLine(1, 0.1, true), LinkTimeoutMs));
    ASSERT_TRUE(WaitUntil([&] { return fake->outputOn(); }, LinkTimeoutMs));

    comm->ScpiCmdCB->setEditText(QStringLiteral("OUTPUT 0"));
    comm->sendb->click();
    ASSERT_TRUE(WaitUntil([&] { return !ProgramRunning; }, LinkTimeoutMs));
    EXPECT_TRUE(WaitUntil([&] { return window->runpan->text() == "Stopped!"; }, LinkTimeoutMs));
    fake->clearReceived();
    // Step 2's time comes, and goes by.
    SendMessage(CommHandle, CommMsg, cmSetProgramClock, 10);
    Pace(1000);
    EXPECT_TRUE(SetLines().isEmpty()) << SetLines().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(fake->outputOn());
}

// Insert, Append and Delete wait while a program runs, each saying why: the
// step the program's clock comes to is the one applied, none is skipped.
TEST_F(ProgramLinkTest, RowButtonsWaitWhileAProgramRuns)
{
    ConnectFromMenu(FakePsuOptions());
    LoadSteps(*window, {{10, 1, 0.1}, {10, 2, 0.1}, {10, 3, 0.1}, {10, 4, 0.1}, {10, 5, 0.1}});
    SendMessage(CommHandle, CommMsg, cmResetProgramClock, 0);
    window->statstopmenu->trigger();
    ASSERT_TRUE(fake->waitForLine(SetLine(1, 0.1, true), LinkTimeoutMs));
    SendMessage(CommHandle, CommMsg, cmSetProgramClock, 25);
    ASSERT_TRUE(fake->waitForLine(SetLine(3, 0.1, true), LinkTimeoutMs));
    ASSERT_EQ(ActiveLine, 3);

    for (QPushButton* button : {window->deleteva, window->insertva, window->appendva}) {
        SCOPED_TRACE(button->objectName().toStdString());
        window->frontstb->clearMessage();
        button->click();
        EXPECT_EQ(window->frontstb->currentMessage(),
                  QStringLiteral(" Disabled while program running..."));
        EXPECT_EQ(GridRowCount(window->vacurvesg), 6);
    }
    EXPECT_EQ(StepTable[3].Volt, 3);
    EXPECT_EQ(window->tottimel->text(), QStringLiteral("0m 50s"));

    SendMessage(CommHandle, CommMsg, cmSetProgramClock, 30);
    ASSERT_TRUE(fake->waitForLine(SetLine(4, 0.1, true), LinkTimeoutMs))
        << SetLines().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(ActiveLine, 4);
    EXPECT_EQ(window->volted->text(), QStringLiteral("4.000"));
}

} // namespace
