// A timed program at the instrument's end: the windows and the link run
// against the simulated instrument, the program is started from the Control
// menu as a user starts it, and the test reads the set commands the
// instrument received while the program ran by its own clock.
#include "programfixture.h"

#include "foundation/msgcodes.h"
#include "foundation/qocommon.h"
#include "front/qofront.h"
#include "link/qonet.h"
#include "platform/numtext.h"
#include "support/fakepsu.h"
#include "support/testhelpers.h"

#include <QTest>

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

} // namespace
