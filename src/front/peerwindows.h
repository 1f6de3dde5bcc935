#pragma once
// What the main window reads from and does to the other windows: the
// communication window's device settings and caption, the graph window's
// visibility, and the application title. Safe while a window does not exist
// (yet): reads give empty texts, actions do nothing.

#include <QString>

namespace front {

// Texts of the communication window's serial device (hoste) and speed (porte).
QString CommDeviceText();
QString CommSpeedText();
void SetCommCaption(const QString& caption);
// Appends a time-stamped entry to the communication window's console.
void AddCommLogLine(const QString& text);
// The communication window's option to restore the multimeter settings.
bool CommRestoreDmmTicked();
// Its option to restart a timed program at its end.
bool CommRestartAtEndTicked();
// Hands command lines (separated by line feeds) to the link's command slot.
void QueueCommCommandLines(const QString& lines);
// Shows the communication window and brings it to the front.
void ShowCommWindow();

bool GraphWindowVisible();
// Shows the graph window and brings it to the front.
void ShowGraphWindow();
// Hands the graph window a new graph point.
void RefreshGraph();
// Draws the graph's picture if new points or the cursor are waiting for it;
// true when the drawing posted the cursor's readout.
bool PaintGraphIfDue();

// The title the desktop shows for the application, the one start-up sets.
void SetApplicationTitle(const QString& title);
QString ApplicationTitle();

} // namespace front
