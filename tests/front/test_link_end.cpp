// The end of a link, with the main window, the communication window and the
// link against the simulated instrument: every reading the link took reaches
// the window before the disconnection is handled, and none after it.
#include "frontfixture.h"

#include "fakepsu/fakepsu.h"
#include "foundation/msgcodes.h"
#include "foundation/qocommon.h"
#include "foundation/qopaths.h"
#include "link/qonet.h"
#include "platform/datetime.h"
#include "recording/qosavethu.h"
#include "support/testhelpers.h"

#include <QAction>
#include <QTemporaryDir>

#include <algorithm>

namespace {

bool IsReadingCode(qint64 code)
{
    return code == fmProcessReading || code == fmShowReading || code == fmNewGraphPoint;
}

class LinkEndTest : public FrontLinkTest {
protected:
    void SetUp() override
    {
        FrontTest::SetUp();
        ASSERT_TRUE(data.isValid());
        DataDir = data.path() + QStringLiteral("/");
        StartTime = NowDateTime() - 120.0 / 86400.0;
        SaveMeasEvery = 0; // every reading is logged
        CreateWindow();
    }

    void TearDown() override
    {
        FrontLinkTest::TearDown();
        EXPECT_TRUE(WaitUntil([] { return !WriterBusy; }, LinkTimeoutMs));
        LogIndex = -1;
    }

    QTemporaryDir data;
};

// Disconnected at different moments of the display's cadence, on a
// multimeter model, whose readings take longest. The instrument answered
// each measurement query; the window took as many readings while connected,
// and nothing of the link reached it after the disconnection: no reading,
// no record in the log, no output indicator switched back on.
TEST_F(LinkEndTest, EveryReadingIsInBeforeTheDisconnectionAndNoneAfter)
{
    FakePsuOptions options;
    options.model = QStringLiteral("SPM3103");
    const QString query = QStringLiteral("MEAS:ALL:INFO?;CONF:ALL?");
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        FrontMsgSpy spy(window.get());
        ConnectFromMenu(options);
        ASSERT_FALSE(HasFatalFailure());
        window->OutputMN->trigger();
        ASSERT_TRUE(WaitUntil([&] { return window->OutputMN->text() == "&OUTPUT !"; },
                              LinkTimeoutMs));
        Pace(300 + round * 37);

        window->connectmi->trigger();
        ASSERT_TRUE(WaitUntil([] { return LinkThreadsAlive() == 0; }, LinkTimeoutMs));
        ASSERT_TRUE(WaitUntil([&] { return spy.count(fmDisconnected) == 1; }, LinkTimeoutMs));
        Pace(300);

        const auto end = std::find_if(spy.received.begin(), spy.received.end(),
                                      [](const ReceivedMessage& m) { return m.code == fmDisconnected; });
        const auto taken = std::count_if(spy.received.begin(), end, [](const ReceivedMessage& m) {
            return m.code == fmProcessReading;
        });
        EXPECT_EQ(taken, fake->countReceived(query));
        EXPECT_GE(taken, 3);
        const auto late = std::count_if(end, spy.received.end(), [](const ReceivedMessage& m) {
            return IsReadingCode(m.code);
        });
        EXPECT_EQ(late, 0);
        // The hand-over at the end took the log, and nothing came after it.
        EXPECT_EQ(LogIndex, -1);
        EXPECT_EQ(window->OutputMN->text(), QStringLiteral("&output"));
        EXPECT_EQ(window->connectmi->text(), QStringLiteral("&Connect !"));
        ASSERT_TRUE(WaitUntil([] { return !WriterBusy; }, LinkTimeoutMs));
    }
}

} // namespace
