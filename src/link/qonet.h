#pragma once
// The link's shared state: the command slot, the console hand-over buffer, the
// program clock, the link thread's working values, and the three calls with
// which the communication window starts, ends and (at program exit) outlives
// the link thread.

#include "foundation/boundedtext.h"

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <condition_variable>
#include <memory>

class TClntTcpTh;
struct GraphPoint;

// ---- Link state -----------------------------------------------------------

// The running link thread, or none. GUI thread only: set by StartLink, dropped
// by TerminateLink. The thread keeps itself alive while it runs, so dropping
// this reference never frees a running thread.
extern std::shared_ptr<TClntTcpTh> ClientThread;
// Serial speed of the next run; written while the new thread is suspended.
extern std::atomic<qint32> BaudRate;
// Time-out of every reply line read, ms; the connect handler sets it to 1000.
extern std::atomic<qint32> RecvTimeout;
// An error with this code (an operating-system code, none of the serial
// layer's own) is neither logged nor answered.
constexpr int IgnoredError = 110;

// The command slot; both under CommandLock, written through WriteCommandSlot.
// The text keeps its value after a fetch, so that code 9 can send it again.
extern qint32 PendingCommand;
extern QString PendingCommandText;

// Command codes of the slot.
enum LinkCommand : qint32 {
    lcNone = -1,        // written on entering the running state
    lcMeasure = 0,      // measure when MeasureInterval has passed, else idle
    lcReceive = 2,      // read and log one reply
    lcSendRaw = 3,      // send the text; read and log a reply if it asks ("?")
    lcDetailedOn = 4,
    lcDetailedOff = 5,
    lcCommandLines = 8, // send line by line, one reply each
    lcSendText = 9,     // send the text, read nothing
    lcSkipTurn = 21,    // one turn without measurement and without sleep
    lcIdle = 99,        // sleep one idle period
};

// Every write of the command slot goes through these: they take CommandLock,
// count the write and wake a link thread that waits for work, so a request
// is taken up at once instead of after an idle sleep.
void WriteCommandSlot(qint32 code);
void WriteCommandSlot(qint32 code, const QString& text);

// Writes of the slot so far, and the link thread's wake-up for them; both
// belong to CommandLock.
extern quint64 CommandSlotWrites;
extern std::condition_variable CommandSlotChanged;

// Log lines not yet handed to the console. GUI thread only.
extern QString ConsoleBuffer;

// Elapsed seconds of the timed program; under CommandLock.
extern qint32 ProgramClock;
// Link thread only: when the next program second is due (tick count).
extern qint64 NextSecondTick;
// The thread's copies of ProgramRunning and DmmZero, refreshed at each
// publication; link thread only.
extern bool ProgramRunningCopy;
extern double DmmZeroCopy;

// ---- Working values of the link thread ---------------------------------------
// Touched by the link thread only; the windows see the published copies. They
// keep their values from one run to the next.

extern double MaxVolt;
extern double MaxAmp;
extern double MaxPower;

extern double MeasVolt;
extern double MeasAmp;
extern double MeasPowerField;
extern qint32 ModeValue;
extern qint32 StatusWord;
extern double FilteredAmp;
extern double Power;
extern double AbsPower;
extern double Resistance;
extern double EnergyWh;
extern double ChargeAh;
extern double LastGraphDmm;

extern QString DmmRest;
extern BoundedText<20> DmmUnit;
extern qint32 DmmFunction;
extern double DmmValue;
extern double DmmRange;
extern bool DmmAuto;
extern double FilteredDmm;

// Adds a point to the graph buffer under CommandLock: it becomes point 0, and
// a full buffer drops its oldest point.
void StoreGraphPoint(const GraphPoint& point);

// ---- Calls of the communication window (GUI thread) ---------------------------

// Creates the link thread suspended, hands it the device path, the speed
// (qonet::SpeedFromText) and a number of its own, stores it in ClientThread
// and starts it. A link still referenced is told to end first, so two
// threads never poll one instrument. The link posts fmConnected when it
// starts, and fmDisconnected after its last reading.
void StartLink(const QString& device, const QString& speedText);

// Sets the terminate flag of ClientThread and drops the reference; nothing
// waits. Does nothing without a link.
void TerminateLink();

// Whether `link` (a LinkNumber, as a link's requests carry it) is the link in
// ClientThread. GUI thread.
bool IsCurrentLink(qint64 link);

// For the program's exit path: terminates ClientThread, then processes events
// until no link thread object is left, at most timeoutMs. True when none is.
bool WaitForLinkThreadsToEnd(int timeoutMs = 5000);

// Link thread objects that exist (running or not yet freed).
int LinkThreadsAlive();
