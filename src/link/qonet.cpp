/*
 * Keeps the link's shared state and the GUI-thread calls around the link thread. Every slot write
 * takes CommandLock, counts itself and wakes the waiting thread only after the lock is released.
 * StartLink always ends the previous link before creating the next one, and TerminateLink pairs
 * its flag with an empty lock so the wake-up is not missed.
 */
#include "link/qonet.h"

#include "foundation/qocommon.h"
#include "link/clnttcpth.h"
#include "link/replytext.h"
#include "platform/eventpump.h"
#include "platform/tickclock.h"

std::shared_ptr<TClntTcpTh> ClientThread;
std::atomic<qint32> BaudRate{0};
std::atomic<qint32> RecvTimeout{1000};

qint32 PendingCommand = 0;
QString PendingCommandText;
quint64 CommandSlotWrites = 0;
std::condition_variable CommandSlotChanged;
QString ConsoleBuffer;
qint32 ProgramClock = 0;
qint64 NextSecondTick = 0;
bool ProgramRunningCopy = false;
double DmmZeroCopy = 0;

double MaxVolt = 0;
double MaxAmp = 0;
double MaxPower = 0;

double MeasVolt = 0;
double MeasAmp = 0;
double MeasPowerField = 0;
qint32 ModeValue = 0;
qint32 StatusWord = 0;
double FilteredAmp = 0;
double Power = 0;
double AbsPower = 0;
double Resistance = 0;
double EnergyWh = 0;
double ChargeAh = 0;
double LastGraphDmm = 0;

QString DmmRest;
BoundedText<20> DmmUnit;
qint32 DmmFunction = 0;
double DmmValue = 0;
double DmmRange = 0;
bool DmmAuto = false;
double FilteredDmm = 0;

void WriteCommandSlot(qint32 code)
{
    {
        std::lock_guard<std::mutex> lock(CommandLock);
        PendingCommand = code;
        ++CommandSlotWrites;
    }
    CommandSlotChanged.notify_all();
}

void WriteCommandSlot(qint32 code, const QString& text)
{
    {
        std::lock_guard<std::mutex> lock(CommandLock);
        PendingCommandText = text;
        PendingCommand = code;
        ++CommandSlotWrites;
    }
    CommandSlotChanged.notify_all();
}

void StartLink(const QString& device, const QString& speedText)
{
    // Each new link gets a number one higher than the last, starting at 1, so IsCurrentLink can
    // tell requests of an ended link from those of the current one.
    static qint64 lastLink = 0;
    TerminateLink();
    std::shared_ptr<TClntTcpTh> thread = TThread::Create<TClntTcpTh>(true);
    thread->LogText = device;
    thread->LinkNumber = ++lastLink;
    // Set before Start, while the thread created with true is still suspended, so its run sees
    // this speed.
    BaudRate = qonet::SpeedFromText(speedText);
    ClientThread = thread;
    thread->Start();
}

void TerminateLink()
{
    if (!ClientThread)
        return;
    ClientThread->Terminate();
    ClientThread.reset();
    // A link waiting for work sees the flag at once. Taking the lock orders
    // the flag before the wake-up, so the waiter cannot miss it.
    { std::lock_guard<std::mutex> lock(CommandLock); }
    CommandSlotChanged.notify_all();
}

bool IsCurrentLink(qint64 link)
{
    return ClientThread && ClientThread->LinkNumber == link;
}

bool WaitForLinkThreadsToEnd(int timeoutMs)
{
    TerminateLink();
    // The threads still hand log lines and command fetches to this thread,
    // so it keeps processing events while it waits.
    const qint64 deadline = TickCount64() + timeoutMs;
    // Stops as soon as no thread object is left or the deadline passes; the 1 ms sleep keeps the
    // loop from spinning between event batches.
    while (LinkThreadsAlive() > 0 && TickCount64() < deadline) {
        PumpEvents(QEventLoop::AllEvents, 10);
        SleepMs(1);
    }
    // Checked again after the loop, so a thread that ended during the last pass still counts as
    // ended.
    return LinkThreadsAlive() == 0;
}
