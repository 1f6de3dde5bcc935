/*
 * Defines the shared state declared in qocommon.h with its start values, the help and connection
 * texts, and a few helpers. InitializeSharedState builds the data and configuration directories
 * and sets timing, the main and communication handles, the current filter and the start time
 * again. CopyIdentity and CopyConnErrorDesc make their copies while holding CommandLock, so no
 * reader sees a text while the link thread reassigns it. ToQColor unpacks the colour values, and
 * Delay waits while the event loop keeps running.
 */
#include "foundation/qocommon.h"

#include "foundation/qopaths.h"
#include "platform/eventpump.h"
#include "platform/numtext.h"
#include "platform/tickclock.h"

#include <QTimer>

#include <QColor>

// All three start at 0; InitializeSharedState sets the main and communication handles to 0 again,
// the graph handle it leaves as it is.
std::atomic<WindowHandle> MainHandle{0};
std::atomic<WindowHandle> CommHandle{0};
std::atomic<WindowHandle> GraphWindowHandle{0};

std::mutex CommandLock;

QString IdnText;
QString ModelName;
QString SerialNumber;
QString Firmware;
std::atomic<double> LimitVoltage{0};
std::atomic<double> LimitCurrent{0};
std::atomic<double> DisplayMaxVolt{0};
std::atomic<double> DisplayMaxAmp{0};
std::atomic<double> DisplayMaxPower{0};
std::atomic<bool> HasDmm{true};
std::atomic<int> ConnError{0};
QString ConnErrorDesc;
std::atomic<bool> LinkRunning{false};

std::atomic<qint32> StatusWordShown{0};
std::atomic<double> MeasVoltShown{0};
std::atomic<double> MeasAmpShown{0};
std::atomic<double> FilteredAmpShown{0};
std::atomic<double> EnergyWhShown{0};
std::atomic<double> ChargeAhShown{0};
std::atomic<double> DmmValueShown{0.0};
std::atomic<double> DmmRangeShown{0.0};
// BoundedText keeps at most 4 bytes of UTF-8, cutting a longer unit text even inside a character.
BoundedText<4> DmmUnitShown;
QString DmmRestShown;
std::atomic<qint32> DmmFunctionShown{0};
std::atomic<bool> DmmAutoShown{false};
std::atomic<qint32> ProgramClockShown{0};

std::atomic<double> PeakPower{0};

std::atomic<double> SetVoltage{0};
std::atomic<double> SetCurrent{0};
std::atomic<bool> RequestedOutput{false};
std::atomic<bool> ProgramRunning{false};
std::atomic<bool> MeasurePaused{false};
std::atomic<bool> ShowBusy{false};

std::atomic<double> DmmZero{0.0};
std::atomic<double> DmmMultiplier{1.0};
std::atomic<double> DmmOffset{0.0};
BoundedText<5> DmmUnitOverride;
std::atomic<bool> DmmMathActive{false};
std::atomic<bool> VoltAutoRangeHighest{true};
std::atomic<bool> ThermistorMode{false};
std::atomic<bool> DmmGraphFilter{false};
std::atomic<bool> CurrentFilter{false};
std::atomic<double> ThermCoefA{0};
std::atomic<double> ThermCoefB{0};
std::atomic<double> ThermCoefC{0};
// A plain double, since only the GUI thread uses it.
double LastDmmRange = 0.0;

std::atomic<bool> GraphFrozen{false};
std::atomic<bool> PaintBusy{false};

std::atomic<qint32> SaveMeasEvery{0};
std::atomic<qint32> GraphAddEvery{10};
std::atomic<bool> DirForSN{false};
std::atomic<bool> ResetOnConnect{false};
std::atomic<bool> LinuxLockPort{false};
// Filled during start-up before any link thread runs, so it needs no lock.
QString InitString[6];
std::atomic<qint32> MeasureInterval{80};
std::atomic<qint32> IdleSleep{10};
// CurrentBeta is kept as 1 - CurrentAlpha, 0.97 here; InitializeSharedState derives it from
// CurrentAlpha again, so the two always sum to 1 after that call.
double CurrentAlpha = 0.03;
double CurrentBeta = 1.0 - 0.03;
QString MonospaceFont;
std::atomic<bool> ShiftHeld{false};
TDateTime StartTime = 0;

const QString IniFileName = QStringLiteral("Quolt-PSU.ini");

const QString HelpText = QStringLiteral(
    "Command line options: \n"
    " -t  application \"title\"\n"
    " -a  serial port\n"
    " -p  port speed\n"
    " -c  connect on startup\n"
    " -n  do not autoconnect on startup\n"
    " -l  left position of window\n"
    " -u  upper position of window\n"
    " -v  show version\n"
    "\n"
    "ampdesk -a /dev/ttyUSB0");

const QString ConnectHint = QStringLiteral(
    "Connect to an PSU first.\n"
    "Click on [Communication] in menu [Settings] and set Serial port\n"
    "and speed (115200 is default) of your Power Supply.\n"
    "On Windows it is usualy like COM10.\n"
    "\n"
    "Linux serial ports are like /dev/ttyUSB0\n"
    "If you get connection error 13, you may need to add user to\n"
    "dialout group by running command:\n"
    " sudo usermod -a -G dialout $USER\n"
    "On some systems group name may be different so try run:\n"
    " sudo usermod -a -G $(stat -c \"%G\" <device path>) <username> \n"
    "LogOut ang LogIn again or Restart your computer to apply changes!\n"
    "\n"
    "To save program configuration and Serial port name, click on menu\n"
    "[Save Program Configuration] in [Tools] on Communication screen.\n");

QString CmdLineTitle;

// Red sits in the low byte: ToQColor turns 0x804000 into red 0x00, green 0x40, blue 0x80.
TColor VoltColor = 0x804000;
TColor AmpColor = 0x000040;
TColor OhmColor = 0x0080FF;
TColor WattColor = 0xFF0080;
TColor EnergyColor = 0x436343;
TColor DisplayColor = 0xFF0080;
TColor DmmColor = 0xA0A000;
TColor SpanColor = 0x009080;
TColor HighlightColor = 0x002080;

bool DarkTheme = false;
bool FirstTimerTick = true;
bool SlowChangeActive = false;
qint32 SlowStepCount = 0;

// GraphCount 0 marks the ring empty; GraphHead then only gives the slot the first point will take.
GraphPoint GraphBuffer[GraphBufferSize];
qint32 GraphHead = 0;
qint64 GraphCount = 0;

LogRecord LogBuffer[LogBufferSize];
// -1 says no record is used yet; the first record goes to index 0.
qint32 LogIndex = -1;

ProgramStep StepTable[StepTableSize];
qint32 ActiveLine = 0;

double StatVoltMax = 0, StatVoltMin = 0, StatVoltSum = 0;
double StatAmpMax = 0, StatAmpMin = 0, StatAmpSum = 0;
double StatWattMax = 0, StatWattMin = 0, StatWattSum = 0;
double StatOhmMax = 0, StatOhmMin = 0, StatOhmSum = 0, StatOhmLast = 0;
double StatDmmMax = 0, StatDmmMin = 0, StatDmmSum = 0;
qint32 StatDmmCount = 0;

void InitializeSharedState()
{
    // Both directories are the home directory's text with a relative part appended, so their form
    // depends on what HomeDirectory returns.
    const QString home = HomeDirectory();
    DataDir = home + QStringLiteral("varnell/Quolt-PSU/");
    ConfigDir = home + QStringLiteral(".config/varnell/Quolt-PSU/");

    // The fields set here get the same values as their definitions above, so a later call, as a
    // test fixture makes, restores them after a run has changed them.
    MeasureInterval = 80;
    IdleSleep = 10;

    MainHandle = 0;
    CommHandle = 0;

    CurrentAlpha = 0.03;
    CurrentBeta = 1.0 - CurrentAlpha;

    CurrentFilter = false;
    // The start time is taken at this call, not when the program loads.
    StartTime = NowDateTime();
    GraphAddEvery = 10;
}

IdentityTexts CopyIdentity()
{
    // The returned copies are built before the guard is released, so all four texts come from the
    // same moment.
    std::lock_guard<std::mutex> lock(CommandLock);
    return {IdnText, ModelName, SerialNumber, Firmware};
}

QString CopyConnErrorDesc()
{
    std::lock_guard<std::mutex> lock(CommandLock);
    return ConnErrorDesc;
}

QColor ToQColor(TColor color)
{
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

// The pump runs pass after pass until the deadline, so that timers, window
// messages and input are handled during the wait; between passes it sleeps
// until something arrives or the deadline is reached, rather than spinning a
// processor for the whole wait.
void Delay(quint32 ms)
{
    // A zero wait becomes 1 ms, so the deadline lies ahead of the current tick and at least one
    // pass waits.
    if (ms == 0)
        ms = 1;
    const qint64 deadline = TickCount64() + ms;
    // Without this timer, WaitForMoreEvents could block past the deadline when no other event
    // arrives; its shot wakes the pump at the deadline.
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    // A pass can end early on any event, so left is measured again after each one. The added 1 ms
    // keeps the timer above zero when left is 0 at the deadline itself; the next pass then finds
    // left below 0 and the loop ends.
    for (qint64 left = ms; left >= 0; left = deadline - TickCount64()) {
        wake.start(static_cast<int>(left) + 1);
        PumpEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}
