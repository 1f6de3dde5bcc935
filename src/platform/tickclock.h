#pragma once
// The one monotonic millisecond clock of the program. Everything that waits
// for or measures time reads TickCount64, so that tests can move the clock
// forward instead of sleeping.

#include <QtGlobal>

// Milliseconds from an arbitrary start, monotonic, never narrowed.
qint64 TickCount64();

// Test hook: moves the clock forward by ms (it keeps running afterwards, so
// code that waits for a deadline still returns). Never used by the program.
void AdvanceTickClock(qint64 ms);

// Sleeps the calling thread for ms milliseconds of real time.
void SleepMs(int ms);
