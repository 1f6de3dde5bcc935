#pragma once
// The state that the windows, the link thread and the measurement writer
// share, the window message numbers, the colours, and the small formatting
// routines of the displays.
//
// Single numbers and flags that two threads touch are std::atomic and are read
// fresh at every use. Texts and tables that change while another thread reads
// them go through CommandLock; nothing but copying is ever done under it.

#include "foundation/boundedtext.h"
#include "platform/datetime.h"
#include "platform/windowmessages.h"

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <mutex>

// ---- Window messages --------------------------------------------------------

constexpr int FrontMsg = 1024 + 5;  // to MainHandle
constexpr int CommMsg = 1024 + 7;   // to CommHandle
constexpr int GraphMsg = 1024 + 11; // to GraphWindowHandle

// Written only on the GUI thread (creation and destruction of the windows),
// read by every thread that posts.
extern std::atomic<WindowHandle> MainHandle;
extern std::atomic<WindowHandle> CommHandle;
extern std::atomic<WindowHandle> GraphWindowHandle;

// ---- The one lock -----------------------------------------------------------

// Guards the command slot, the published texts, the program clock, the unit
// override text, IdnText and the graph buffer. Exists for the whole run.
extern std::mutex CommandLock;

// ---- Reading marker ---------------------------------------------------------

constexpr int NoReading = -268000000;

// ---- Device identity and limits (written by the link thread) ----------------

// The identity texts are written before fmIdentified is posted. All four are
// assigned under CommandLock and read through CopyIdentity: a measurement
// writer, or the windows handling an older message, may read them while a
// new link identifies its instrument.
extern QString IdnText;
extern QString ModelName;
extern QString SerialNumber;
extern QString Firmware;
extern std::atomic<double> LimitVoltage;
extern std::atomic<double> LimitCurrent;
extern std::atomic<double> DisplayMaxVolt;
extern std::atomic<double> DisplayMaxAmp;
extern std::atomic<double> DisplayMaxPower;
extern std::atomic<bool> HasDmm;
// Written before the link asks for its disconnection; the text is assigned
// and copied under CommandLock, since a Disconnect of the user can come while
// a link is still opening the port.
extern std::atomic<int> ConnError;
extern QString ConnErrorDesc;
extern std::atomic<bool> LinkRunning;

// ---- Published readings (PublishMeasurement) --------------------------------

extern std::atomic<qint32> StatusWordShown;
extern std::atomic<double> MeasVoltShown;
extern std::atomic<double> MeasAmpShown;
extern std::atomic<double> FilteredAmpShown;
extern std::atomic<double> EnergyWhShown;
extern std::atomic<double> ChargeAhShown;
extern std::atomic<double> DmmValueShown;
extern std::atomic<double> DmmRangeShown;
extern BoundedText<4> DmmUnitShown; // under CommandLock
extern QString DmmRestShown;        // under CommandLock
extern std::atomic<qint32> DmmFunctionShown;
extern std::atomic<bool> DmmAutoShown;
extern std::atomic<qint32> ProgramClockShown;

// Peak follower of the absolute power; written by the link thread.
extern std::atomic<double> PeakPower;

// ---- Requests from the windows to the link thread ---------------------------

extern std::atomic<double> SetVoltage;
extern std::atomic<double> SetCurrent;
extern std::atomic<bool> RequestedOutput;
extern std::atomic<bool> ProgramRunning;
extern std::atomic<bool> MeasurePaused;
extern std::atomic<bool> ShowBusy;

// ---- Multimeter and measurement options --------------------------------------

extern std::atomic<double> DmmZero;
extern std::atomic<double> DmmMultiplier;
extern std::atomic<double> DmmOffset;
extern BoundedText<5> DmmUnitOverride; // under CommandLock
extern std::atomic<bool> DmmMathActive;
extern std::atomic<bool> VoltAutoRangeHighest;
extern std::atomic<bool> ThermistorMode;
extern std::atomic<bool> DmmGraphFilter;
extern std::atomic<bool> CurrentFilter;
extern std::atomic<double> ThermCoefA;
extern std::atomic<double> ThermCoefB;
extern std::atomic<double> ThermCoefC;
extern double LastDmmRange; // GUI thread only

// ---- Graph state that the link thread reads ----------------------------------

extern std::atomic<bool> GraphFrozen;
extern std::atomic<bool> PaintBusy;

// ---- Settings and timing ------------------------------------------------------

extern std::atomic<qint32> SaveMeasEvery; // seconds; below 0 nothing is logged
extern std::atomic<qint32> GraphAddEvery; // ms
extern std::atomic<bool> DirForSN;
extern std::atomic<bool> ResetOnConnect;
extern std::atomic<bool> LinuxLockPort;
// Written on the GUI thread during start-up, before any link thread exists.
extern QString InitString[6];
extern std::atomic<qint32> MeasureInterval; // ms
extern std::atomic<qint32> IdleSleep;       // ms
extern double CurrentAlpha;
extern double CurrentBeta;
extern QString MonospaceFont;
extern std::atomic<bool> ShiftHeld;
extern TDateTime StartTime;

// ---- Texts --------------------------------------------------------------------

extern const QString IniFileName;
extern const QString HelpText;
extern const QString ConnectHint;
extern QString CmdLineTitle;

// ---- Colours: 24-bit values, red in the low byte --------------------------------

using TColor = quint32;
extern TColor VoltColor;
extern TColor AmpColor;
extern TColor OhmColor;
extern TColor WattColor;
extern TColor EnergyColor;
extern TColor DisplayColor;
extern TColor DmmColor;
extern TColor SpanColor;
extern TColor HighlightColor;

// ---- Main-window constants ------------------------------------------------------

extern bool DarkTheme;
extern bool FirstTimerTick;
extern bool SlowChangeActive;
extern qint32 SlowStepCount;

// ---- Shared records and tables ----------------------------------------------------

struct GraphPoint {
    TDateTime Time = 0;
    double Volt = 0;
    double Ampe = 0;
    double Watt = 0;
    double Ohm = 0;
    double Dmm = 0;
};

constexpr int GraphBufferSize = 8193;
// A ring: a new point takes the slot before the newest one, which is the
// slot of the oldest, so nothing moves. Readers see point 0 as the newest
// through GraphSlot. Written, copied and cleared only under CommandLock.
extern GraphPoint GraphBuffer[GraphBufferSize];
extern qint32 GraphHead;  // slot of the newest point; under CommandLock
extern qint64 GraphCount; // under CommandLock

// The slot of the point `age` places older than the newest (0 <= age <
// GraphBufferSize). Under CommandLock.
inline qint32 GraphSlot(qint32 age)
{
    const qint32 slot = GraphHead + age;
    return slot < GraphBufferSize ? slot : slot - GraphBufferSize;
}

struct LogRecord {
    TDateTime Time = 0;
    BoundedText<4> DmmUnit;
    qint32 Status = 0;
    double DmmValue = 0;
    double Volt = 0;
    double Ampe = 0;
};

constexpr int LogBufferSize = 3601;
extern LogRecord LogBuffer[LogBufferSize];
extern qint32 LogIndex; // last record used, -1 when empty

struct ProgramStep {
    double Volt = 0;
    double Ampe = 0;
    qint32 Duration = 0;
    qint32 Remaining = 0;
};

constexpr int StepTableSize = 1001;
extern ProgramStep StepTable[StepTableSize];
extern qint32 ActiveLine;

// Statistics of the measurement display (GUI thread only).
extern double StatVoltMax, StatVoltMin, StatVoltSum;
extern double StatAmpMax, StatAmpMin, StatAmpSum;
extern double StatWattMax, StatWattMin, StatWattSum;
extern double StatOhmMax, StatOhmMin, StatOhmSum, StatOhmLast;
extern double StatDmmMax, StatDmmMin, StatDmmSum;
extern qint32 StatDmmCount;

// Copies of the shared texts, taken under CommandLock.
struct IdentityTexts {
    QString Idn;
    QString Model;
    QString Serial;
    QString Firmware;
};
IdentityTexts CopyIdentity();
QString CopyConnErrorDesc();

// Runs the initialisation steps in their order; the program body and every
// test fixture that needs the start values call it first.
void InitializeSharedState();

// Converts a 24-bit colour (red in the low byte) into its Qt form.
class QColor;
QColor ToQColor(TColor color);

// ---- Formatting, delay and thermistor conversion ----------------------------------

// Fixed-width display text with k/M/G/T suffixes.
QString FmtSI(double value);
// Multimeter text: number and SI prefix letter (reads DmmMathActive and
// DmmFunctionShown).
QString FmtSI2(double value);
// Waits ms milliseconds on the GUI thread while the event loop keeps running.
void Delay(quint32 ms);
// Steinhart-Hart; a coefficient of 0 selects its default.
double ThermistorToCelsius(double resistance, double a, double b, double c);
