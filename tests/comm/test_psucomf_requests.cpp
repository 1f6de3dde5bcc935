// The writers of the command slot, without a link thread: where a link must
// be running, LinkRunning stands in for it.
#include "comm/commfixture.h"

#include "foundation/msgcodes.h"
#include "foundation/qocommon.h"
#include "link/qonet.h"
#include "support/testhelpers.h"

#include <QTest>

namespace {
const QString SetText = QStringLiteral("volt 12.000;curr 1.500;output 1");
} // namespace

TEST_F(CommWindowTest, SetValuesNeedARunningLink)
{
    SetVoltage = 12.0;
    SetCurrent = 1.5;
    RequestedOutput = true;
    MeasurePaused = true;
    SendMessage(CommHandle, CommMsg, cmApplySetValues, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(slotCode(), lcMeasure);
    EXPECT_EQ(slotText(), QString());
    EXPECT_EQ(window->ConsoleLineCount(), 0);
    EXPECT_EQ(front->count(fmDelayedMeasure), 0);
}

TEST_F(CommWindowTest, SetValuesGoIntoTheSlotAndTheConsole)
{
    LinkRunning = true;
    SetVoltage = 12.0;
    SetCurrent = 1.5;
    RequestedOutput = true;
    SendMessage(CommHandle, CommMsg, cmApplySetValues, 0);
    EXPECT_EQ(slotCode(), lcSendText);
    EXPECT_EQ(slotText(), SetText);
    EXPECT_EQ(consoleTexts(), QStringList{QStringLiteral("SEND> ") + SetText});
    QCoreApplication::processEvents();
    EXPECT_EQ(front->count(fmDelayedMeasure), 0); // measuring runs: no extra request

    // Sent again unchanged by the resend request.
    putSlot(lcMeasure, slotText());
    SendMessage(CommHandle, CommMsg, cmResendCommand, 0);
    EXPECT_EQ(slotCode(), lcSendText);
    EXPECT_EQ(slotText(), SetText);
}

TEST_F(CommWindowTest, WhilePausedSetValuesAskForOneMeasurement)
{
    LinkRunning = true;
    window->measautomn->trigger();
    ASSERT_TRUE(MeasurePaused);
    SendMessage(CommHandle, CommMsg, cmApplySetValues, 0);
    ASSERT_TRUE(WaitUntil([&] { return front->count(fmDelayedMeasure) >= 1; }));
    EXPECT_EQ(front->posts.front().code, fmDelayedMeasure);
    EXPECT_EQ(front->posts.front().arg, 1);
}

// The measurement that follows new set values must not take their place in
// the slot before the link has fetched them; it goes in right behind them.
TEST_F(CommWindowTest, MeasurementWaitsBehindCommandsNotYetFetched)
{
    LinkRunning = true;
    const struct {
        qint32 waiting;
        bool waits;
    } cases[] = {
        {lcSendText, true},  {lcSendRaw, true}, {lcCommandLines, true}, {lcReceive, true},
        {lcSkipTurn, true},  {lcIdle, false},   {lcMeasure, false},     {lcNone, false},
    };
    for (const auto& c : cases) {
        putSlot(c.waiting, SetText);
        SendMessage(CommHandle, CommMsg, cmMeasureNow, 0);
        if (!c.waits) {
            EXPECT_EQ(slotCode(), lcMeasure) << c.waiting;
            continue;
        }
        QTest::qWait(20);
        EXPECT_EQ(slotCode(), c.waiting);
        EXPECT_EQ(slotText(), SetText);
        putSlot(lcIdle, SetText); // what the link's fetch leaves while paused
        EXPECT_TRUE(WaitUntil([] { return slotCode() == lcMeasure; })) << c.waiting;
    }
}

// The idle turn after a statistics clear never takes the place of a command
// the link has yet to fetch (switching the output on clears the statistics).
TEST_F(CommWindowTest, StatisticsClearLeavesAWaitingCommandAlone)
{
    LinkRunning = true;
    for (qint32 waiting : {lcSendText, lcSendRaw, lcCommandLines}) {
        putSlot(waiting, SetText);
        SendMessage(CommHandle, CommMsg, cmStatisticsCleared, 0);
        EXPECT_EQ(slotCode(), waiting);
        EXPECT_EQ(slotText(), SetText);
    }
    for (qint32 nothingWaiting : {lcMeasure, lcIdle}) {
        putSlot(nothingWaiting, SetText);
        SendMessage(CommHandle, CommMsg, cmStatisticsCleared, 0);
        EXPECT_EQ(slotCode(), lcSkipTurn) << nothingWaiting;
    }
}

TEST_F(CommWindowTest, WithoutALinkAMeasurementTakesTheSlotAtOnce)
{
    putSlot(lcSendText, SetText);
    SendMessage(CommHandle, CommMsg, cmMeasureNow, 0);
    EXPECT_EQ(slotCode(), lcMeasure);
}

TEST_F(CommWindowTest, LinkEndingReleasesAWaitingMeasurement)
{
    LinkRunning = true;
    putSlot(lcSendText, SetText);
    SendMessage(CommHandle, CommMsg, cmMeasureNow, 0);
    EXPECT_EQ(slotCode(), lcSendText);
    LinkRunning = false;
    EXPECT_TRUE(WaitUntil([] { return slotCode() == lcMeasure; }));
}

TEST_F(CommWindowTest, OptionItemsWriteTheirCodes)
{
    const struct {
        QAction* item;
        qint32 code;
        bool paused;
    } cases[] = {
        {window->measautomn, lcIdle, true},     // unticked
        {window->measautomn, lcMeasure, false}, // ticked again
        {window->logingmi, lcDetailedOn, false},
        {window->logingmi, lcDetailedOff, false},
        {window->getdata, lcReceive, false},
    };
    for (const auto& c : cases) {
        putSlot(lcSendText, SetText); // a command waiting is replaced
        c.item->trigger();
        EXPECT_EQ(slotCode(), c.code) << c.item->objectName().toStdString();
        EXPECT_EQ(slotText(), SetText) << c.item->objectName().toStdString();
        EXPECT_EQ(MeasurePaused.load(), c.paused) << c.item->objectName().toStdString();
    }
    EXPECT_EQ(window->ConsoleLineCount(), 0);
}

TEST_F(CommWindowTest, TheLaterOfTwoRequestsHoldsTheSlot)
{
    LinkRunning = true;
    window->ScpiCmdCB->setFocus();
    pressEnter(window->ScpiCmdCB);
    SetVoltage = 12.0;
    SetCurrent = 1.5;
    RequestedOutput = true;
    SendMessage(CommHandle, CommMsg, cmApplySetValues, 0);
    EXPECT_EQ(slotCode(), lcSendText);
    EXPECT_EQ(slotText(), SetText);
    EXPECT_EQ(consoleTexts(), (QStringList{"SEND> *IDN?", QStringLiteral("SEND> ") + SetText}));
}

TEST_F(CommWindowTest, CommandLinesWaitInTheSlotWithoutALink)
{
    window->QueueCommandLines(QStringLiteral("func:res\nres:rang 200"));
    EXPECT_EQ(slotCode(), lcCommandLines);
    EXPECT_EQ(slotText(), QStringLiteral("func:res\nres:rang 200"));
    EXPECT_EQ(window->ConsoleLineCount(), 0);
}
