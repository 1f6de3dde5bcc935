#pragma once
// The event pump that handlers run while they wait (Delay, the countdowns,
// the waits for the link and the writer at the end), and the end of the
// program when the display goes away.
//
// On X11 the toolkit ends the process, with exit code 1, as soon as its event
// handling finds the connection to the display broken: a logout, a dropped
// remote display, a crashed X server. Whatever the program held would be
// lost with it. Just before, the toolkit says so in a warning, on the GUI
// thread; WatchDisplayLoss catches that warning and runs the given end there,
// while the process still lives. From then on the pump delivers posted
// events only (window messages, calls from other threads, queued signals):
// any pass through the toolkit's own event handling would end the process at
// once. Timers and input are gone with the display.

#include <QEventLoop>

#include <functional>

// Installs the watch (GUI thread, once): `end` runs once, on the GUI thread,
// when the display has gone; when it returns, the toolkit ends the process.
// Other messages reach the handler that was installed before.
void WatchDisplayLoss(std::function<void()> end);

// The display has gone (the end given to WatchDisplayLoss runs or has run).
bool DisplayLost();

// QCoreApplication::processEvents with the same arguments, or, once the
// display has gone, the delivery of the posted events (a call that may wait
// for more events then naps for a millisecond instead).
void PumpEvents(QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents);
void PumpEvents(QEventLoop::ProcessEventsFlags flags, int maxMs);
