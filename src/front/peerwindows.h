#pragma once
// What the main window reads from and does to the other windows: the
// communication window's device settings and caption, the graph window's
// visibility, and the application title.

#include <QString>

namespace front {

// Texts of the communication window's serial device (hoste) and speed
// (porte); empty while that window does not exist.
QString CommDeviceText();
QString CommSpeedText();
void SetCommCaption(const QString& caption);
// Shows the communication window and brings it to the front.
void ShowCommWindow();
// Tick of its "Restore Multimeter Settings" item (RestoreDmmSetMN).
bool RestoreDmmSettingsTicked();

bool GraphWindowVisible();
// Shows the graph window and brings it to the front.
void ShowGraphWindow();

// The title the desktop shows for the application (its taskbar entry).
void SetApplicationTitle(const QString& title);
QString ApplicationTitle();

} // namespace front
