#include "link/clnttcpth.h"

#include "foundation/msgcodes.h"
#include "foundation/qocommon.h"
#include "link/publishedreadings.h"
#include "link/qonet.h"
#include "link/replytext.h"
#include "platform/blockserial.h"
#include "platform/guicall.h"
#include "platform/tickclock.h"

#include <algorithm>
#include <chrono>
#include <exception>

using qonet::IntText;

namespace {

std::atomic<int> threadsAlive{0};

// Held by the one link that may open the port and work on the link's shared
// values; a link just told to end may still be finishing identification or
// its last turn, and two links must never run side by side.
std::timed_mutex linkOwner;

// Time-out of each reply line of a multi-line command.
constexpr int CommandLineTimeoutMs = 1050;

} // namespace

int LinkThreadsAlive()
{
    return threadsAlive.load();
}

TClntTcpTh::TClntTcpTh()
{
    FreeOnTerminate = true;
    threadsAlive.fetch_add(1);
}

TClntTcpTh::~TClntTcpTh()
{
    threadsAlive.fetch_sub(1);
}

void TClntTcpTh::Execute()
{
    std::unique_lock<std::timed_mutex> owner(linkOwner, std::defer_lock);
    // Ended before it could start: nothing was opened, nothing is reported.
    if (!WaitForEarlierLinks(owner))
        return;
    PostLinkStart();
    try {
        if (OpenAndIdentify()) {
            EnterRunning();
            while (!Terminated())
                RunTurn();
            // Out of the running state: from the end on, set values are no
            // longer queued (and logged) for a link that will not send them.
            LinkRunning = false;
            PostLinkEnd();
            EndRun();
        }
    } catch (const std::exception& e) {
        CloseLink(QStringLiteral("Link failure: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        CloseLink(QStringLiteral("Link failure"));
    }
    // A link that closed itself on a failure ends here, once told to.
    PostLinkEnd();
}

// Every earlier link was told to end and always does, so waiting for them has
// no time limit; only this link's own terminate flag ends the wait.
bool TClntTcpTh::WaitForEarlierLinks(std::unique_lock<std::timed_mutex>& owner)
{
    while (!owner.try_lock_for(std::chrono::milliseconds(5))) {
        if (Terminated())
            return false;
    }
    return true;
}

void TClntTcpTh::EnterRunning()
{
    WriteCommandSlot(lcNone); // a command written before now is dropped
    // On the GUI thread, behind whatever an earlier link posted: readings
    // of it that are still on their way are taken first.
    if (!RunOnGuiThread(ClearPublishedReadings))
        ClearPublishedReadings();
    LinkRunning = true;
    PostToMain(fmIdentified, 0);
    const qint64 now = TickCount64();
    NextSecondTick = now + 1000;
    LastMeasureTick = now;
    LastGoodReadingTick = now;
    LastQueryTick = now;
    EmptyReplies = 0;
    NextShowTick = 0;
}

void TClntTcpTh::RunTurn()
{
    FetchCommand();

    // Program seconds lie on a fixed grid from the running state on; after a
    // stall the clock catches up one second per turn.
    if (TickCount64() >= NextSecondTick) {
        if (ProgramRunningCopy) {
            std::lock_guard<std::mutex> lock(CommandLock);
            ++ProgramClock;
        }
        NextSecondTick += 1000;
    }

    CarryOutCommand();
    // Readings waiting for the next shown reading go now when no
    // measurement is coming to bring one.
    if (CurrentCommand != lcMeasure)
        PostQueuedToMain();

    if (!PendingLogLine.isEmpty()) {
        const QString line = PendingLogLine;
        PendingLogLine.clear();
        Log(line);
    }
}

void TClntTcpTh::CarryOutCommand()
{
    switch (CurrentCommand) {
    case lcMeasure:
        if (TickCount64() - LastQueryTick > MeasureInterval)
            Measure();
        else
            WaitForWork(std::min(LastQueryTick + MeasureInterval + 1, NextSecondTick));
        break;
    case lcReceive: {
        const QString reply = ReceiveReply();
        Log(IntText(LastSerialError) + QLatin1Char('\t') + reply);
        PendingLogLine = QStringLiteral("read end");
        break;
    }
    case lcSendRaw:
        CurrentCommandText = qonet::FoldDoubleSemicolons(CurrentCommandText);
        SendCommand(CurrentCommandText);
        if (CurrentCommandText.contains(QLatin1Char('?'))) {
            const QString reply = ReceiveReply();
            Log(IntText(LastSerialError) + QLatin1Char('\t') + reply);
        }
        break;
    case lcDetailedOn:
        DetailedLog = true;
        break;
    case lcDetailedOff:
        DetailedLog = false;
        break;
    case lcCommandLines:
        SendCommandLines();
        break;
    case lcSendText:
        CurrentCommandText = qonet::FoldDoubleSemicolons(CurrentCommandText);
        SendCommand(CurrentCommandText);
        break;
    case lcIdle:
        WaitForWork(NextSecondTick);
        break;
    default: // lcNone, lcSkipTurn and unknown codes: a turn without work
        break;
    }
}

// Plain line reads here: no error counting, no joining, no reshaping.
void TClntTcpTh::SendCommandLines()
{
    QString text = CurrentCommandText + QLatin1Char('\n');
    while (text.size() > 1) {
        const int lf = text.indexOf(QLatin1Char('\n'));
        const QString line = text.left(lf);
        SendCommand(line);
        const QString reply = qonet::ReplyText(SerialPort->RecvString(CommandLineTimeoutMs));
        Log(QStringLiteral("Send: [") + line + QStringLiteral("] Recv: [") + reply
            + QLatin1Char(']'));
        text.remove(0, lf + 1);
    }
}

void TClntTcpTh::EndRun()
{
    SendCommand(QStringLiteral("SYST:LOC"));
    LinkRunning = false;
    Log(QStringLiteral("Ending..."));
    SleepMs(10);
    SerialPort.reset();
    PostToMain(fmLinkEnded, 0);
}

void TClntTcpTh::CloseLink(const QString& reason)
{
    LinkRunning = false;
    Log(reason + QStringLiteral(". Connection closed!"));
    SerialPort.reset();
    RequestDisconnect();
    while (!Terminated())
        SleepMs(IdleSleep);
}

void TClntTcpTh::FetchCommand()
{
    const auto take = [this] {
        CurrentCommand = PendingCommand;
        PendingCommand = MeasurePaused ? lcIdle : lcMeasure;
        CurrentCommandText = PendingCommandText;
    };
    {
        // Nothing written since the last fetch: the slot still holds what that
        // fetch left behind, and taking it here under the lock gives the same
        // command as the GUI thread would, without waking it every turn.
        std::lock_guard<std::mutex> lock(CommandLock);
        if (CommandSlotWrites == FetchedWrites) {
            take();
            return;
        }
    }
    const bool fetched = RunOnGuiThread([this, &take] {
        std::lock_guard<std::mutex> lock(CommandLock);
        take();
        FetchedWrites = CommandSlotWrites;
    });
    // Without a GUI thread to ask (the program is closing) the turn idles, and
    // what was written counts as seen, so the idle wait does not return at once.
    if (!fetched) {
        CurrentCommand = lcIdle;
        std::lock_guard<std::mutex> lock(CommandLock);
        FetchedWrites = CommandSlotWrites;
    }
}

// An idle turn waits until the next measurement or program second is due, but
// a write of the command slot or the terminate flag ends the wait at once.
void TClntTcpTh::WaitForWork(qint64 deadline)
{
    const qint64 waitMs = deadline - TickCount64();
    if (waitMs <= 0)
        return;
    std::unique_lock<std::mutex> lock(CommandLock);
    CommandSlotChanged.wait_for(lock, std::chrono::milliseconds(waitMs), [this] {
        return Terminated() || CommandSlotWrites != FetchedWrites;
    });
}

void TClntTcpTh::PublishMeasurement()
{
    std::lock_guard<std::mutex> lock(CommandLock);
    ProgramClockShown = ProgramClock;
    ProgramRunningCopy = ProgramRunning;
    DmmZeroCopy = DmmZero;
    MeasVoltShown = MeasVolt;
    MeasAmpShown = MeasAmp;
    FilteredAmpShown = FilteredAmp;
    DmmFunctionShown = DmmFunction;
    DmmUnitShown = DmmUnit.bytes();
    DmmRestShown = DmmRest;
    DmmValueShown = DmmValue;
    DmmRangeShown = DmmRange;
    DmmAutoShown = DmmAuto;
    EnergyWhShown = EnergyWh;
    ChargeAhShown = ChargeAh;
    StatusWordShown = StatusWord;
}

void TClntTcpTh::Log(const QString& text)
{
    // What the main window was told before the line stays before it.
    PostQueuedToMain();
    LogText = text;
    RunOnGuiThread([this] { SyncLogLine(); });
}

// GUI thread, while the link thread waits in Log.
void TClntTcpTh::SyncLogLine()
{
    if (LogText == QLatin1String(";"))
        return;
    if (ConsoleBuffer.isEmpty())
        ConsoleBuffer = LogText;
    else
        ConsoleBuffer += QStringLiteral("\r\n") + LogText;
    SendMessage(CommHandle, CommMsg, cmFlushConsole, 0);
}

void TClntTcpTh::PostToMain(int code, qint64 arg)
{
    if (QueueMainPosts)
        QueuedMainPosts.push_back({code, arg});
    else
        PostMessage(MainHandle, FrontMsg, code, arg);
}

void TClntTcpTh::PostQueuedToMain()
{
    if (QueuedMainPosts.empty())
        return;
    PostMessages(MainHandle, FrontMsg, std::move(QueuedMainPosts));
    QueuedMainPosts.clear();
}

// The main window hears of a link's start and end from the link itself, in
// the order of its readings: the end comes after the last reading the link
// took, so that every one is shown and logged while the window is connected,
// and nothing of the link follows it. The window's own Disconnect posts no
// end while a link thread is still there to post it, and a link starts only
// once the earlier ones have ended, so the starts and ends of links never
// interleave.
void TClntTcpTh::PostLinkStart()
{
    StartPosted = true;
    PostMessage(MainHandle, FrontMsg, fmConnected, 2);
}

void TClntTcpTh::PostLinkEnd()
{
    if (!StartPosted)
        return;
    StartPosted = false;
    PostQueuedToMain();
    PostMessage(MainHandle, FrontMsg, fmDisconnected, 2);
}

void TClntTcpTh::RequestDisconnect()
{
    PostMessage(CommHandle, CommMsg, cmDisconnect, LinkNumber);
}
