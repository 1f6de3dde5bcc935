// The set-value controls of the main window in-process: what the edits, bars,
// wheel and output switch do to the set values, the widgets and the messages.
// What reaches the instrument is checked against the simulator elsewhere.
#include "frontfixture.h"

#include "foundation/msgcodes.h"
#include "foundation/qocommon.h"
#include "front/qofront.h"
#include "front/widgetprops.h"
#include "link/publishedreadings.h"
#include "platform/tickclock.h"
#include "support/testhelpers.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

namespace {

class SetValuesTest : public FrontTest {
protected:
    void SetUp() override
    {
        FrontTest::SetUp();
        CreateWindow();
        QApplication::setActiveWindow(window.get());
        sent.received.clear();
    }

    // Identifies a model as ShowDeviceInfo does for the bars.
    void Identify(double maxVolt, double maxAmp)
    {
        DisplayMaxVolt = maxVolt;
        DisplayMaxAmp = maxAmp;
        DisplayMaxPower = maxVolt * maxAmp;
        Post(fmIdentified);
    }

    static void Wheel(QWidget* widget, int angle)
    {
        const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
        QWheelEvent event(at, QPointF(widget->mapToGlobal(at.toPoint())), QPoint(),
                          QPoint(0, angle), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(widget, &event);
    }

    int Applied() const { return sent.count(cmApplySetValues); }
};

TEST_F(SetValuesTest, TypedKeysAreFilteredAndTheCommaBecomesAPoint)
{
    window->volted->setFocus();
    window->volted->clear();
    QTest::keyClicks(window->volted, QStringLiteral("1,5x V-e"));
    EXPECT_EQ(window->volted->text(), "1.5-e");
    QTest::keyClick(window->volted, Qt::Key_Backspace);
    QTest::keyClick(window->volted, Qt::Key_Left);
    QTest::keyClick(window->volted, Qt::Key_Delete);
    EXPECT_EQ(window->volted->text(), "1.5");
}

struct EnterCase {
    const char* what;
    double maxVolt;
    const char* typed;
    double setVoltage;
    const char* shown;
    int bar;
};

TEST_F(SetValuesTest, EnterTakesTheTypedVoltageWithinTheModelsLimit)
{
    const EnterCase cases[] = {
        {"within 1.1 times the maximum", 30, "32", 32, "32", 302},
        {"above it: the maximum", 30, "34", 30, "30", 300},
        {"three decimals stay", 30, "12.345", 12.345, "12.345", 123},
        {"no number reads as 0", 30, "1e", 0, "0", 0},
        {"nothing below 0", 30, "-2", 0, "0", 0},
        {"no model yet: the maximum is 0", 0, "5", 0, "0", 0},
    };
    for (const EnterCase& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.maxVolt > 0)
            Identify(c.maxVolt, 5);
        else
            DisplayMaxVolt = 0;
        sent.received.clear();
        TypeAndEnter(window->volted, QString::fromUtf8(c.typed));
        EXPECT_EQ(SetVoltage.load(), c.setVoltage);
        EXPECT_EQ(window->volted->text(), c.shown);
        EXPECT_EQ(window->voltsb->value(), c.bar);
        EXPECT_EQ(Applied(), 1);
        EXPECT_FALSE(BarsSetByCode);
    }
}

TEST_F(SetValuesTest, EnterInTheCurrentEdit)
{
    Identify(30, 5);
    TypeAndEnter(window->amped, QStringLiteral("1,519"));
    EXPECT_EQ(SetCurrent.load(), 1.519);
    EXPECT_EQ(window->amped->text(), "1.519");
    EXPECT_EQ(window->ampssb->value(), 151);
    TypeAndEnter(window->amped, QStringLiteral("9"));
    EXPECT_EQ(SetCurrent.load(), 5);
    EXPECT_EQ(window->ampssb->value(), 500);
    EXPECT_EQ(Applied(), 2);
}

TEST_F(SetValuesTest, WithoutAModelTheBarsStillReachTheirLayoutMaximum)
{
    window->voltsb->setFocus();
    window->voltsb->setValue(900);
    EXPECT_DOUBLE_EQ(SetVoltage.load(), 90);
    window->ampssb->setFocus();
    window->ampssb->setValue(900);
    EXPECT_DOUBLE_EQ(SetCurrent.load(), 9);
}

TEST_F(SetValuesTest, EnterStartsASlowChangeShiftEnterAppliesAtOnce)
{
    Identify(30, 5);
    window->animateMN->setChecked(true);
    TypeAndEnter(window->volted, QStringLiteral("0"), Qt::ShiftModifier);
    EXPECT_FALSE(SlowChangeActive);

    TypeAndEnter(window->volted, QStringLiteral("10"));
    EXPECT_TRUE(SlowChangeActive);
    EXPECT_DOUBLE_EQ(SetVoltage.load(), 0.2);
    EXPECT_EQ(window->voltsb->value(), 2);
    EXPECT_EQ(window->volted->text(), "10");

    // Each displayed reading makes one step; the edit keeps the target.
    for (int i = 2; i <= 50; ++i)
        Post(fmShowReading, 85);
    EXPECT_FALSE(SlowChangeActive);
    EXPECT_DOUBLE_EQ(SetVoltage.load(), 10);
    EXPECT_EQ(window->voltsb->value(), 100);
    EXPECT_EQ(window->volted->text(), "10");
    EXPECT_EQ(Applied(), 51);
    Post(fmShowReading, 85);
    EXPECT_EQ(Applied(), 51);

    TypeAndEnter(window->volted, QStringLiteral("4"), Qt::ShiftModifier);
    EXPECT_FALSE(SlowChangeActive);
    EXPECT_EQ(SetVoltage.load(), 4);
}

TEST_F(SetValuesTest, WheelOverAnEditMovesItsBarOnePositionPerNotch)
{
    Identify(30, 5);
    window->ampssb->setValue(150);
    window->amped->setFocus();
    sent.received.clear();
    Wheel(window->amped, 120);
    EXPECT_EQ(window->ampssb->value(), 151);
    EXPECT_DOUBLE_EQ(SetCurrent.load(), 1.51);
    EXPECT_EQ(window->amped->text(), "1.51");
    EXPECT_EQ(Applied(), 1);

    // Fine-grained wheels add up to a notch.
    Wheel(window->amped, -60);
    EXPECT_EQ(window->ampssb->value(), 151);
    Wheel(window->amped, -60);
    EXPECT_EQ(window->ampssb->value(), 150);
    EXPECT_EQ(Applied(), 2);

    Wheel(window->volted, 240);
    EXPECT_EQ(window->voltsb->value(), 12);
    EXPECT_EQ(window->volted->text(), "1.200");

    // At the bar's end the values are sent again unchanged.
    window->ampssb->setValue(window->ampssb->maximum());
    const double atMax = SetCurrent;
    sent.received.clear();
    Wheel(window->amped, 120);
    EXPECT_EQ(SetCurrent.load(), atMax);
    EXPECT_EQ(Applied(), 1);
}

TEST_F(SetValuesTest, ABarAppliesOnlyWhileItIsTheActiveControl)
{
    Identify(30, 5);
    window->voltsb->setFocus();
    for (int position : {50, 55})
        window->voltsb->setValue(position);
    EXPECT_DOUBLE_EQ(SetVoltage.load(), 5.5);
    EXPECT_EQ(window->volted->text(), "5.500");
    EXPECT_EQ(Applied(), 2);

    window->volted->setFocus();
    window->voltsb->setValue(60);
    EXPECT_DOUBLE_EQ(SetVoltage.load(), 6);
    EXPECT_EQ(Applied(), 2);

    window->ampssb->setValue(123);
    EXPECT_EQ(window->amped->text(), "1.23");

    // The window's own moves leave the set values alone.
    BarsSetByCode = true;
    window->voltsb->setValue(70);
    BarsSetByCode = false;
    EXPECT_DOUBLE_EQ(SetVoltage.load(), 6);
}

// A smaller model shortens the bar; the position it is pushed back to is a
// change like any other, so the set value and the edit follow the bar
// rather than keep a value the model cannot reach.
TEST_F(SetValuesTest, ASmallerModelPullsTheSetValueToTheEndOfTheBar)
{
    window->voltsb->setFocus();
    window->voltsb->setValue(600);
    sent.received.clear();
    window->volted->setFocus();
    Identify(30, 5);
    EXPECT_EQ(window->voltsb->value(), 302);
    EXPECT_DOUBLE_EQ(SetVoltage.load(), 30.2);
    EXPECT_EQ(window->volted->text(), "30.200");
    EXPECT_EQ(Applied(), 0);
}

TEST_F(SetValuesTest, AClickOnABarMakesItTheActiveControl)
{
    Identify(30, 5);
    window->volted->setFocus();
    QTest::mouseClick(window->voltsb, Qt::LeftButton, Qt::NoModifier,
                      QPoint(window->voltsb->width() - 3, window->voltsb->height() / 2));
    EXPECT_EQ(window->focusWidget(), window->voltsb);
    EXPECT_GT(Applied(), 0);
}

TEST_F(SetValuesTest, TheFocusedEditRemembersTheDefaultBackground)
{
    window->volted->setFocus();
    EXPECT_EQ(Tag(window->volted), clDefault);
    window->amped->setFocus();
    EXPECT_EQ(Tag(window->volted), 0);
    EXPECT_EQ(Tag(window->amped), clDefault);
    window->voltsb->setFocus();
    EXPECT_EQ(Tag(window->amped), 0);
}

TEST_F(SetValuesTest, OutputToggleFromTheMenuTheKeysAndThePanel)
{
    std::function<void()> toggles[] = {
        [&] { window->OutputMN->trigger(); },
        [&] { QTest::keyClick(window->volted, Qt::Key_F9, Qt::ShiftModifier); },
        [&] { QTest::keyClick(window->volted, Qt::Key_O, Qt::AltModifier); },
        [&] { QTest::mouseClick(window->Output, Qt::LeftButton); },
    };
    for (auto& toggle : toggles) {
        sent.received.clear();
        const bool before = OutputShownOn;
        toggle();
        EXPECT_EQ(OutputShownOn, !before);
        EXPECT_EQ(RequestedOutput.load(), !before);
        EXPECT_EQ(Applied(), 1);
    }
}

TEST_F(SetValuesTest, OutputOffStopsARunningProgram)
{
    OutputShownOn = true;
    ProgramRunning = true;
    window->OutputMNClick();
    EXPECT_FALSE(ProgramRunning);
    ProgramRunning = true;
    window->OutputMNClick();
    EXPECT_TRUE(ProgramRunning);
}

TEST_F(SetValuesTest, ClearStatisticsOnOutputOnWithoutAutomaticMeasuring)
{
    window->OnOutpuClearStatMN->setChecked(true);
    MeasurePaused = true;
    StatPaused = true;
    StatCount = 40;
    FrontMsgSpy spy(window.get());

    window->OutputMNClick();
    EXPECT_TRUE(RequestedOutput);
    EXPECT_FALSE(StatPaused);
    EXPECT_TRUE(StatClearPending);
    // The next reading clears, and one measurement follows the countdown.
    MeasVoltShown = 5;
    MeasAmpShown = 1;
    Post(fmProcessReading);
    EXPECT_TRUE(WaitUntil([&] { return sent.count(cmMeasureNow) == 1; }));
    EXPECT_EQ(spy.count(fmDelayedMeasure), 11);
    EXPECT_EQ(StatCount, 0);

    window->OutputMNClick();
    EXPECT_TRUE(StatPaused);
    EXPECT_TRUE(WaitUntil([&] { return sent.count(cmMeasureNow) == 2; }));
}

TEST_F(SetValuesTest, SingleMeasurementAsksTheLinkForOne)
{
    window->singlemeasuremn->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(sent.count(cmMeasureNow), 1);
}

// The output state the window shows follows what the instrument reports when
// that is news: the first reading of a link, and a change from the reading
// before. A reading that repeats the last report may have been taken before
// the instrument got the output key's command; one older than a reading
// already followed is passed over.
TEST_F(SetValuesTest, TheShownOutputFollowsTheInstrumentsNews)
{
    struct Step {
        const char* what;
        bool outputKey; // else a reading
        bool reportedOn;
        qint64 tickFromStart;
        bool shownOn;
    };
    const Step steps[] = {
        {"first reading of the link", false, true, 10, true},
        {"the output key", true, false, 0, false},
        {"taken before the key's command arrived", false, true, 20, false},
        {"the instrument took it", false, false, 30, false},
        {"switched on at the instrument", false, true, 40, true},
        {"older than the one before", false, false, 35, true},
        {"switched off at the instrument", false, false, 50, false},
    };
    const qint64 start = TickCount64();
    Post(fmConnected, 2);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.outputKey) {
            window->OutputMNClick();
        } else {
            PublishedReading r;
            r.volt = 5;
            r.amp = 0.5;
            r.status = step.reportedOn ? 64 : 0;
            r.tick = start + step.tickFromStart;
            ASSERT_TRUE(QueuePublishedReading(r));
            Post(fmProcessReading);
        }
        EXPECT_EQ(OutputShownOn, step.shownOn);
        // The next command carries it.
        sent.received.clear();
        Wheel(window->volted, 120);
        EXPECT_EQ(Applied(), 1);
        EXPECT_EQ(RequestedOutput.load(), step.shownOn);
    }
}

// A running program wants the output on: the instrument reporting it off
// stops the program, as the output key does, so that no later step switches
// it on again.
TEST_F(SetValuesTest, AnOutputTheInstrumentSwitchedOffStopsARunningProgram)
{
    MeasVoltShown = 5;
    MeasAmpShown = 0.5;
    StatusWordShown = 64;
    Post(fmShowReading);
    ProgramRunning = true;
    StatusWordShown = 65; // a flag changes, the output stays on
    Post(fmShowReading);
    EXPECT_TRUE(ProgramRunning);
    StatusWordShown = 0;
    Post(fmShowReading);
    EXPECT_FALSE(ProgramRunning);
    EXPECT_FALSE(OutputShownOn);
}

} // namespace
