// The output state at the instrument's end: every set command carries the
// output state the window shows, that state follows what the instrument
// reports, and the output key neither freezes a slow change nor lets a load
// change the supply. The windows and the link run against the simulated
// instrument; the tests read the set commands it received.
#include "frontfixture.h"

#include "fakepsu/fakepsu.h"
#include "foundation/qocommon.h"
#include "foundation/qopaths.h"
#include "front/qofront.h"
#include "link/qonet.h"
#include "platform/numtext.h"
#include "support/testhelpers.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <ostream>

namespace {

constexpr int LinkTimeoutMs = 15000;

QString SetLine(double volt, double amp, bool output)
{
    return Format(QStringLiteral("volt %.3f;curr %.3f;output %d"), {volt, amp, output ? 1 : 0});
}

class OutputLinkTest : public FrontLinkTest {
protected:
    void SetUp() override
    {
        FrontTest::SetUp();
        m_savedDataDir = DataDir;
        DataDir = m_home.path() + QStringLiteral("/varnell/Quolt-PSU/");
        CreateWindow();
        QApplication::setActiveWindow(window.get());
    }

    void TearDown() override
    {
        FrontLinkTest::TearDown();
        DataDir = m_savedDataDir;
    }

    // Connects to an SPM3103 (30 V, 10 A) and puts its output on at the
    // given values, applied at once.
    void ConnectWithOutputOn(const QString& volt, const QString& amp)
    {
        FakePsuOptions options;
        options.model = QStringLiteral("SPM3103");
        ConnectFromMenu(options);
        ASSERT_FALSE(HasFatalFailure());
        QApplication::setActiveWindow(window.get());
        TypeAndEnter(window->volted, volt, Qt::ShiftModifier);
        TypeAndEnter(window->amped, amp, Qt::ShiftModifier);
        OutputKey();
        const QString on =
            SetLine(StrToFloatDef(volt, -1), StrToFloatDef(amp, -1), true);
        ASSERT_TRUE(fake->waitForLine(on, LinkTimeoutMs));
        ASSERT_TRUE(WaitUntil([&] { return window->OutputMN->text() == "&OUTPUT !"; },
                              LinkTimeoutMs));
        fake->clearReceived();
    }

    void OutputKey() { QTest::keyClick(window->volted, Qt::Key_F9, Qt::ShiftModifier); }

    void WheelUpOverTheVoltage()
    {
        QLineEdit* edit = window->volted;
        const QPointF at(edit->width() / 2.0, edit->height() / 2.0);
        QWheelEvent up(at, QPointF(edit->mapToGlobal(at.toPoint())), QPoint(), QPoint(0, 120),
                       Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(edit, &up);
    }

    // A raw command from the communication window's console.
    void SendFromConsole(const QString& command)
    {
        comm->ScpiCmdCB->setEditText(command);
        comm->sendb->click();
    }

    // Waits for the line, then a few link turns more, so that a second
    // command would have arrived as well.
    bool Received(const QString& line)
    {
        const bool arrived = fake->waitForLine(line, LinkTimeoutMs);
        Pace(400);
        return arrived;
    }

    QTemporaryDir m_home;
    QString m_savedDataDir;
};

// The supply switches its output off by itself (here from the console, as
// its own key or a protection trip would): the window follows, and the next
// commands keep it off until the output key switches it on again.
TEST_F(OutputLinkTest, AnOutputTheSupplySwitchedOffStaysOffAtTheNextCommands)
{
    ASSERT_NO_FATAL_FAILURE(ConnectWithOutputOn(QStringLiteral("3"), QStringLiteral("0.5")));
    SendFromConsole(QStringLiteral("OUTPUT 0"));
    ASSERT_TRUE(WaitUntil([&] { return !fake->outputOn(); }, LinkTimeoutMs));
    ASSERT_TRUE(WaitUntil([&] { return window->OutputMN->text() == "&output"; }, LinkTimeoutMs));
    fake->clearReceived();

    window->volted->setFocus();
    WheelUpOverTheVoltage();
    ASSERT_TRUE(Received(SetLine(3.1, 0.5, false)));
    TypeAndEnter(window->volted, QStringLiteral("4"));
    ASSERT_TRUE(Received(SetLine(4, 0.5, false)));
    EXPECT_FALSE(fake->outputOn());

    OutputKey();
    ASSERT_TRUE(Received(SetLine(4, 0.5, true)));
    EXPECT_TRUE(fake->outputOn());
    EXPECT_EQ(SetLines(), (QStringList{SetLine(3.1, 0.5, false), SetLine(4, 0.5, false),
                                       SetLine(4, 0.5, true)}));
}

struct AfterLoadCase {
    const char* what;
    bool outputKey; // else a wheel notch over the voltage
    const char* expected; // the one command the instrument receives
};

void PrintTo(const AfterLoadCase& c, std::ostream* os)
{
    *os << c.what;
}

class LoadTest : public OutputLinkTest, public ::testing::WithParamInterface<AfterLoadCase> {};

// A program loaded while the output is on at 12 V sends nothing and leaves
// the set values and the output state as they were: the next command is
// what the window showed before the load, changed only by the user's act.
TEST_P(LoadTest, ALoadChangesNothingAtTheSupply)
{
    const AfterLoadCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(ConnectWithOutputOn(QStringLiteral("12"), QStringLiteral("0.1")));
    const QString path = m_home.path() + QStringLiteral("/five.time");
    WriteFileBytes(path, "[Curve]\n"
                         "Duration001=10\nVolt001=5000\nAmpe001=10\n"
                         "Duration002=10\nVolt002=6000\nAmpe002=10\n");
    {
        FileDialogAnswer answer(path);
        window->readtimingmnClick();
        ASSERT_TRUE(answer.seen);
    }
    ASSERT_EQ(window->frontstb->currentMessage(), QStringLiteral(" Loaded profile: five.time"));
    Pace(400);
    EXPECT_TRUE(SetLines().isEmpty()) << SetLines().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(window->volted->text(), "12");
    EXPECT_TRUE(fake->outputOn());

    // The keyboard goes back to the main window once the dialog is closed.
    QApplication::setActiveWindow(window.get());
    window->volted->setFocus();
    if (c.outputKey)
        OutputKey();
    else
        WheelUpOverTheVoltage();
    ASSERT_TRUE(Received(QString::fromLatin1(c.expected)));
    EXPECT_EQ(SetLines(), QStringList{QString::fromLatin1(c.expected)});
}

INSTANTIATE_TEST_SUITE_P(
    Acts, LoadTest,
    ::testing::Values(AfterLoadCase{"the output key switches off", true,
                                    "volt 12.000;curr 0.100;output 0"},
                      AfterLoadCase{"a wheel notch keeps the output on", false,
                                    "volt 12.100;curr 0.100;output 1"}));

// From 6 V, a slow change to 16 V; a few seconds in the output goes off and
// on again. The change goes on meanwhile, and the supply ends at the 16 V the
// edit shows, with its output on, having moved only from 6 V towards 16 V.
TEST_F(OutputLinkTest, TheOutputKeyDuringASlowChangeLetsItReachTheEdit)
{
    ASSERT_NO_FATAL_FAILURE(ConnectWithOutputOn(QStringLiteral("6"), QStringLiteral("0.1")));
    window->animateMN->setChecked(true);
    HurrySlowChanges(14);
    TypeAndEnter(window->volted, QStringLiteral("16"));
    ASSERT_TRUE(WaitUntil([&] { return SlowStepCount >= 14; }, 30000));

    OutputKey();
    ASSERT_TRUE(WaitUntil([&] { return !fake->outputOn(); }, LinkTimeoutMs));
    Pace(400);
    OutputKey();
    ASSERT_TRUE(WaitUntil([&] { return fake->outputOn(); }, LinkTimeoutMs));
    HurrySlowChanges();
    ASSERT_TRUE(WaitUntil([] { return !SlowChangeActive; }, 60000));
    Pace(600);

    const QStringList lines = SetLines();
    const std::string shown = lines.join(QLatin1Char('\n')).toStdString();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.last(), SetLine(16, 0.1, true)) << shown;
    EXPECT_DOUBLE_EQ(fake->setVoltage(), 16);
    EXPECT_TRUE(fake->outputOn());
    EXPECT_EQ(window->volted->text(), "16");
    // While the output was off the change went on, each step carrying the off.
    int whileOff = 0;
    for (const QString& line : lines)
        whileOff += line.endsWith(QLatin1String("output 0")) ? 1 : 0;
    EXPECT_GE(whileOff, 1) << shown;
    double previous = 6;
    for (const QString& line : lines) {
        const double volt = StrToFloatDef(line.section(QLatin1Char(';'), 0, 0).mid(5), -1);
        EXPECT_GE(volt, previous - 1e-9) << shown;
        EXPECT_LE(volt, 16 + 1e-9) << shown;
        previous = volt;
    }
}

} // namespace
