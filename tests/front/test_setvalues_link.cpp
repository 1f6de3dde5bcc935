// The set values at the instrument's end: the main window, the communication
// window and the link run against the simulated instrument, connected from
// the Settings menu as a user connects, and the tests read the command lines
// the instrument received.
#include "frontfixture.h"

#include "fakepsu/fakepsu.h"
#include "foundation/msgcodes.h"
#include "foundation/qocommon.h"
#include "link/qonet.h"
#include "platform/numtext.h"
#include "support/testhelpers.h"

#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>

namespace {

constexpr int LinkTimeoutMs = 15000;

QString SetLine(double volt, double amp, bool output)
{
    return Format(QStringLiteral("volt %.3f;curr %.3f;output %d"), {volt, amp, output ? 1 : 0});
}

class InstrumentTest : public FrontLinkTest {
protected:
    void SetUp() override
    {
        FrontTest::SetUp();
        CreateWindow();
        QApplication::setActiveWindow(window.get());
    }

    // Connects to the model and waits until the set-value bars have its range.
    void Connect(const QString& model = QStringLiteral("SPE6103"))
    {
        FakePsuOptions options;
        options.model = model;
        ConnectFromMenu(options);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(WaitUntil(
            [&] { return window->voltsb->maximum() == int(10 * DisplayMaxVolt + 2); },
            LinkTimeoutMs));
        // Identification shows the graph window, which the layouts later
        // embed in this one; the keyboard stays with the main window.
        QApplication::setActiveWindow(window.get());
        fake->clearReceived();
    }

    // Waits for the line, then a few link turns more, so that a second
    // command would have arrived as well.
    bool Received(const QString& line)
    {
        const bool arrived = fake->waitForLine(line, LinkTimeoutMs);
        Pace(400);
        return arrived;
    }

};

TEST_F(InstrumentTest, EnterSendsTheTypedValueOnce)
{
    Connect();
    TypeAndEnter(window->volted, QStringLiteral("12.345"));
    ASSERT_TRUE(Received(SetLine(12.345, 0.1, false)));
    EXPECT_EQ(SetLines(), QStringList{SetLine(12.345, 0.1, false)});
    EXPECT_EQ(window->voltsb->value(), 123);
    EXPECT_DOUBLE_EQ(fake->setVoltage(), 12.345);
}

TEST_F(InstrumentTest, ShiftEnterPassesTheSlowChange)
{
    Connect();
    window->animateMN->setChecked(true);
    TypeAndEnter(window->amped, QStringLiteral("1.5"), Qt::ShiftModifier);
    ASSERT_TRUE(Received(SetLine(1, 1.5, false)));
    EXPECT_EQ(SetLines(), QStringList{SetLine(1, 1.5, false)});
}

TEST_F(InstrumentTest, SlowChangeFromZeroToTenVoltsInFiftyCommands)
{
    Connect();
    TypeAndEnter(window->volted, QStringLiteral("0"), Qt::ShiftModifier);
    ASSERT_TRUE(Received(SetLine(0, 0.1, false)));
    fake->clearReceived();

    window->animateMN->setChecked(true);
    TypeAndEnter(window->volted, QStringLiteral("10"));
    // One step per displayed reading, every 190 ms or more: about ten seconds.
    // The suite's one slow change in real time; the others are hurried.
    ASSERT_TRUE(fake->waitForLine(SetLine(10, 0.1, false), 60000)) << SetLines().size();
    Pace(600);
    QStringList expected;
    for (int step = 1; step <= 50; ++step)
        expected << SetLine(0.2 * step, 0.1, false);
    EXPECT_EQ(SetLines(), expected);
    EXPECT_EQ(window->volted->text(), "10");
    EXPECT_EQ(window->voltsb->value(), 100);
    EXPECT_FALSE(SlowChangeActive);
}

// A value given while a slow change runs is where the change ends: the
// instrument's last command carries it, and on the way there the commands
// move steadily from where the output stood towards it.
class SlowChangeRetargetTest : public InstrumentTest {
protected:
    // Applies `from` at once, then starts a slow change to `to` with Enter
    // and lets a few of its steps reach the instrument.
    void StartSlowChange(QLineEdit* edit, const QString& from, const QString& to)
    {
        Connect();
        TypeAndEnter(edit, from, Qt::ShiftModifier);
        ASSERT_TRUE(WaitUntil([&] { return !SetLines().isEmpty(); }, LinkTimeoutMs));
        Pace(300);
        fake->clearReceived();
        window->animateMN->setChecked(true);
        HurrySlowChanges(5);
        TypeAndEnter(edit, to);
        ASSERT_TRUE(WaitUntil([&] { return SlowStepCount >= 5; }, 30000));
    }

    // Waits for the change to end; the values of `field` in the set commands
    // the instrument received since the change began. Its first steps are
    // not looked for by value: one made before the link had taken the one
    // before replaces it in the command slot (a held-up window may do that).
    QList<double> CommandsUntilTheEnd(const QString& field)
    {
        HurrySlowChanges();
        EXPECT_TRUE(WaitUntil([&] { return !SlowChangeActive; }, 60000));
        Pace(600);
        QList<double> values;
        for (const QString& line : SetLines()) {
            for (const QString& part : line.split(QLatin1Char(';'))) {
                if (part.startsWith(field))
                    values << StrToFloatDef(part.mid(field.size()), NoReading);
            }
        }
        EXPECT_FALSE(values.isEmpty());
        return values;
    }

    static bool Steady(const QList<double>& values, bool down)
    {
        for (int i = 1; i < values.size(); ++i) {
            if (down ? values[i] > values[i - 1] : values[i] < values[i - 1])
                return false;
        }
        return true;
    }
};

struct RetargetCase {
    bool current; // the current's edit, else the voltage's
    const char* target;
    double given; // typed with Enter after a few steps
    const char* givenText;
    int bar;
};

void PrintTo(const RetargetCase& c, std::ostream* os)
{
    *os << (c.current ? "current" : "voltage");
}

class SlowChangeSideTest : public SlowChangeRetargetTest,
                           public ::testing::WithParamInterface<RetargetCase> {};

TEST_P(SlowChangeSideTest, ALowerValueEndsTheChangeThere)
{
    const RetargetCase& c = GetParam();
    QLineEdit* edit = c.current ? window->amped : window->volted;
    StartSlowChange(edit, QStringLiteral("0"), QString::fromLatin1(c.target));
    const double stood = c.current ? SetCurrent : SetVoltage;
    const int sentBefore = SetLines().size();
    TypeAndEnter(edit, QString::fromLatin1(c.givenText));
    HurrySlowChanges();
    ASSERT_TRUE(WaitUntil([] { return !SlowChangeActive; }, 60000));
    Pace(600);

    // The new change's commands: those below where the output stood.
    const QString field = QString::fromLatin1(c.current ? "curr " : "volt ");
    QList<double> values;
    for (const QString& line : SetLines().mid(sentBefore)) {
        for (const QString& part : line.split(QLatin1Char(';'))) {
            const double value = StrToFloatDef(part.mid(field.size()), NoReading);
            if (part.startsWith(field) && value < stood - 1e-9)
                values << value;
        }
    }
    // Fifty steps from where it stood. A step made before the link had taken
    // the one before replaces it in the command slot, which a window held up
    // for longer than between two displayed readings (a loaded machine, a
    // sanitizer build) may do now and then; the way stays the same.
    ASSERT_FALSE(values.isEmpty());
    EXPECT_GE(values.size(), 45);
    EXPECT_LE(values.size(), 50);
    EXPECT_GT(values.first(), stood + (c.given - stood) * 0.1);
    EXPECT_TRUE(Steady(values, true));
    EXPECT_EQ(SetLines().last(),
              c.current ? SetLine(1, c.given, false) : SetLine(c.given, 0.1, false));
    EXPECT_EQ(edit->text(), QString::fromLatin1(c.givenText));
    EXPECT_EQ((c.current ? window->ampssb : window->voltsb)->value(), c.bar);
}

INSTANTIATE_TEST_SUITE_P(Sides, SlowChangeSideTest,
                         ::testing::Values(RetargetCase{false, "10", 0.5, "0.5", 5},
                                           RetargetCase{true, "5", 0.2, "0.2", 20}));

TEST_F(SlowChangeRetargetTest, TheWheelDuringAChangeHoldsWhatItSent)
{
    StartSlowChange(window->volted, QStringLiteral("0"), QStringLiteral("10"));
    const double stood = SetVoltage;
    window->volted->setFocus();
    const QPointF at(window->volted->width() / 2.0, window->volted->height() / 2.0);
    QWheelEvent down(at, QPointF(window->volted->mapToGlobal(at.toPoint())), QPoint(),
                     QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(window->volted, &down);
    const double wheeled = SetVoltage;
    EXPECT_LT(wheeled, stood);
    const QList<double> volts = CommandsUntilTheEnd(QStringLiteral("volt "));
    // The change stopped where the wheel put it instead of going on to 10 V.
    EXPECT_LE(*std::max_element(volts.begin(), volts.end()), stood + 0.2 + 1e-9);
    EXPECT_EQ(SetLines().last(), SetLine(wheeled, 0.1, false));
    EXPECT_FALSE(SlowChangeActive);
}

TEST_F(InstrumentTest, WheelOverTheCurrentEdit)
{
    Connect();
    window->ampssb->setValue(150);
    window->amped->setFocus();
    const QPointF at(window->amped->width() / 2.0, window->amped->height() / 2.0);
    QWheelEvent up(at, QPointF(window->amped->mapToGlobal(at.toPoint())), QPoint(), QPoint(0, 120),
                   Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(window->amped, &up);
    ASSERT_TRUE(Received(SetLine(1, 1.51, false)));
    EXPECT_EQ(SetLines(), QStringList{SetLine(1, 1.51, false)});
    EXPECT_EQ(window->amped->text(), "1.51");
}

TEST_F(InstrumentTest, DraggingTheVoltageBar)
{
    Connect();
    window->voltsb->setFocus();
    window->voltsb->setSliderDown(true);
    window->voltsb->setSliderPosition(55);
    window->voltsb->setSliderDown(false);
    ASSERT_TRUE(Received(SetLine(5.5, 0.1, false)));
    EXPECT_EQ(SetLines(), QStringList{SetLine(5.5, 0.1, false)});
    EXPECT_EQ(window->volted->text(), "5.500");
}

TEST_F(InstrumentTest, ShiftF9SwitchesTheOutputOnAndOff)
{
    Connect();
    QTest::keyClick(window->volted, Qt::Key_F9, Qt::ShiftModifier);
    ASSERT_TRUE(Received(SetLine(1, 0.1, true)));
    EXPECT_TRUE(fake->outputOn());
    // The instrument's status brings the indicator along.
    EXPECT_TRUE(WaitUntil([&] { return window->OutputMN->text() == "&OUTPUT !"; }, LinkTimeoutMs));

    QTest::keyClick(window->volted, Qt::Key_F9, Qt::ShiftModifier);
    ASSERT_TRUE(Received(SetLine(1, 0.1, false)));
    EXPECT_FALSE(fake->outputOn());
    EXPECT_TRUE(WaitUntil([&] { return window->OutputMN->text() == "&output"; }, LinkTimeoutMs));
    EXPECT_EQ(SetLines(), (QStringList{SetLine(1, 0.1, true), SetLine(1, 0.1, false)}));
}

TEST_F(InstrumentTest, AThirtyVoltModelTakesUpToOnePointOneTimesItsMaximum)
{
    Connect(QStringLiteral("SPE3103"));
    ASSERT_EQ(window->voltsb->maximum(), 302);
    TypeAndEnter(window->volted, QStringLiteral("32"));
    ASSERT_TRUE(Received(SetLine(32, 0.1, false)));
    EXPECT_EQ(window->voltsb->value(), 302);
    EXPECT_EQ(window->volted->text(), "32");

    TypeAndEnter(window->volted, QStringLiteral("34"));
    ASSERT_TRUE(Received(SetLine(30, 0.1, false)));
    EXPECT_EQ(window->voltsb->value(), 300);
    EXPECT_EQ(window->volted->text(), "30");
    EXPECT_EQ(SetLines(), (QStringList{SetLine(32, 0.1, false), SetLine(30, 0.1, false)}));
}

TEST_F(InstrumentTest, AValueTypedBeforeIdentificationIsZero)
{
    TypeAndEnter(window->volted, QStringLiteral("5"));
    EXPECT_EQ(SetVoltage.load(), 0);
    EXPECT_EQ(window->volted->text(), "0");
    Connect();
    // Nothing was queued without a link; the next application carries the 0.
    window->amped->setFocus();
    TypeAndEnter(window->amped, QStringLiteral("0.2"), Qt::ShiftModifier);
    ASSERT_TRUE(Received(SetLine(0, 0.2, false)));
    EXPECT_EQ(SetLines(), QStringList{SetLine(0, 0.2, false)});
}

// A supply takes no negative set value: a typed one goes out as 0, and the
// edit shows the 0 that went.
TEST_F(InstrumentTest, ANegativeValueTypedGoesOutAsZero)
{
    Connect(QStringLiteral("SPE3103"));
    TypeAndEnter(window->volted, QStringLiteral("-3"));
    ASSERT_TRUE(Received(SetLine(0, 0.1, false)));
    EXPECT_EQ(window->volted->text(), "0");
    TypeAndEnter(window->amped, QStringLiteral("-1"));
    ASSERT_TRUE(Received(SetLine(0, 0, false)));
    EXPECT_EQ(window->amped->text(), "0");
    EXPECT_EQ(SetLines(), (QStringList{SetLine(0, 0.1, false), SetLine(0, 0, false)}));
}

} // namespace
