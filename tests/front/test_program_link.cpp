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

constexpr int LinkTimeoutMs = 15000;

QString SetLine(double volt, double amp, bool output)
{
    return Format(QStringLiteral("volt %.3f;curr %.3f;output %d"), {volt, amp, output ? 1 : 0});
}

class ProgramLinkTest : public ProgramTest {
protected:
    void TearDown() override
    {
        SendMessage(CommHandle, CommMsg, cmDisconnect, 0);
        EXPECT_TRUE(WaitForLinkThreadsToEnd(LinkTimeoutMs)) << "a link thread outlived its test";
        ProgramTest::TearDown();
        fake.reset();
        LinkRunning = false;
    }

    void Connect()
    {
        fake = std::make_unique<FakePsu>();
        ASSERT_TRUE(fake->start());
        comm->hoste->clear();
        QTest::keyClicks(comm->hoste, fake->devicePath());
        window->connectmi->trigger();
        ASSERT_TRUE(WaitUntil([&] { return LinkRunning && DisplayMaxVolt > 0; }, LinkTimeoutMs));
        QApplication::setActiveWindow(window.get());
        fake->clearReceived();
    }

    QStringList SetLines() const
    {
        QStringList lines;
        for (const QString& line : fake->received()) {
            if (line.startsWith(QStringLiteral("volt ")))
                lines << line;
        }
        return lines;
    }

    std::unique_ptr<FakePsu> fake;
};

TEST_F(ProgramLinkTest, ThreeStepsReachTheInstrumentInOrderWithTheOutputOn)
{
    Connect();
    LoadSteps({{2, 1, 0.1}, {2, 2, 0.2}, {0, 3, 0.3}});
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
    EXPECT_EQ(Marks(), "Done|Done|Done");
}

} // namespace
