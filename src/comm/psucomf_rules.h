#pragma once
// The communication window's rules that need no widget: the console stamp,
// the set-value command, the texts and numbers of the adjustment edits, and
// when a measurement request may take the command slot.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace comm {

// Lines the console keeps before each new entry drops the oldest one.
constexpr int ConsoleLineLimit = 700;

// "yymmdd-hhnnss " of the given local time, 24-hour clock.
QString ConsoleStamp(const QDateTime& time);

// The console lines of one entry: CR LF, CR and LF all end a line.
QStringList EntryLines(const QString& text);

// Bytes (UTF-8) of text that one console line keeps. Replies are logged
// whole, and an instrument can make a reply as long as the serial line
// allows, at every measurement.
constexpr int ConsoleLineBytes = 2048;
// The line as the console holds it: up to ConsoleLineBytes bytes of its
// start, never cut inside a character, then "... [N bytes cut]" when
// anything was left out.
QString BoundedConsoleLine(const QString& line);

// "volt 12.000;curr 1.500;output 1": three decimals, no blanks after ";",
// nothing at the end (the link adds the line feed).
QString SetValuesCommand(double volt, double amp, bool output);

// The save interval typed into its edit: any "-" switches saving off (-1,
// "Disabled"); everything else is read as a duration and shown again as one.
struct SaveInterval {
    qint32 seconds;
    QString text;
};
SaveInterval SaveIntervalFromText(const QString& text);
// What the edit shows for a stored interval.
QString SaveIntervalText(qint32 seconds);

// The graph interval typed into its edit, in ms: the integer before the first
// character that is no integer key, 8 when there is none (or it leaves the
// 32-bit range), and never below 25.
qint32 GraphIntervalFromText(const QString& text);
QString GraphIntervalText(qint32 ms);

// The multimeter math values are compared as the single-precision numbers
// they show as, so a difference below that precision counts as none.
bool DiffersInSingle(double value, float reference);

// The slot holds nothing the link has yet to carry out: a measurement, an
// idle turn or the dropped command of a new link. Only then may a measurement
// request or the idle turn after a statistics clear take it.
bool SlotHoldsNoRequest(qint32 pendingCommand);

} // namespace comm
