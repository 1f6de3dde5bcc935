#pragma once
// State of the main window's unit: what the window's handlers share among
// themselves and with the display, set-value, program and log code. All of it
// lives on the GUI thread.

#include "foundation/qocommon.h"

#include <QString>
#include <QtGlobal>

// The warning sign U+26A0 and a line feed: the about box shows it above the
// help text, the start picture draws it.
extern const QString MarkerText;

// Layouts: the wide layout's state and the size it uses.
extern bool WideLayout;
extern qint32 WideWidth;
extern qint32 WideHeight;

// Path of the current timing file.
extern QString TimingFileName;

// The window has been shown once; until then the set-value bars ignore
// position changes and the main timer does nothing.
extern bool FrontShown;

// Statistics: counted readings since the last clear and the tick of that clear.
extern qint64 StatCount;
// The points of StatCount that entered the resistance statistics: none before
// the first resistance is measured, so that they do not dilute its mean.
extern qint64 StatOhmCount;
extern qint64 StatStartTick;
// Counting paused (the point-count label toggles it); a clear asked for at the
// end of the next reading.
extern bool StatPaused;
extern bool StatClearPending;

// Output indicator: the status word it was last drawn for (LastStatusWordRedraw
// forces the next reading to draw it again) and the output state it shows.
constexpr qint32 LastStatusWordRedraw = 12345678;
extern qint32 LastStatusWord;
extern bool OutputShownOn;

// The communication time of the last displayed reading, in ms.
extern qint32 LastCommTime;

// Raised while the window itself moves a set-value scroll bar, so that the
// bar's change handling leaves the set values alone.
extern bool BarsSetByCode;
// The slow change: the set values as last applied, from which a change
// starts, and the increment per step.
extern double SlowBaseVoltage;
extern double SlowBaseCurrent;
extern double SlowStepVoltage;
extern double SlowStepCurrent;
// The values the running slow change last sent.
extern double SlowMadeVoltage;
extern double SlowMadeCurrent;

// The tag of a set edit holds its background while no limit flag is shown:
// clDefault while it has the focus, black otherwise.
constexpr int clDefault = 0x20000000;

// The timed program ran past its last step (cleared by start and stop), and
// the row whose values were last sent (-1: the next activation sends).
extern bool ProgramFinished;
extern qint32 LastActivatedLine;

// Tick at which the measurement log is next handed to the writer, and tick
// of the last record stored (never reset, so a run's first reading is
// stored at once).
extern qint64 NextFlushTick;
extern qint64 LastLogTick;

// The multimeter settings that identification can send again: the function
// and the range item (-1: none saved) and whether auto range was on.
extern qint32 SavedDmmFunction;
extern qint32 SavedDmmRange;
extern bool SavedDmmAuto;

// Dark-theme test on the application palette: the window background is darker
// than the window text (equal counts as light).
bool IsDarkTheme();
// 0.3 R + 0.59 G + 0.11 B of a 24-bit colour, each component 0..255.
double ColorLuminance(TColor color);
