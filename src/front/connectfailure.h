#pragma once
// The main window's words for a connection attempt whose device could not
// be opened.

#include <QString>

namespace front {

// " <device> is missing (<reason>)" and the like: the device, what the error
// means at the bench (missing, busy, refused, no serial port), and the
// serial layer's text for the code (the system's text for an errno). Short,
// so that it fits the status bar of the narrow window. Empty for code 0.
QString ConnectFailureText(const QString& device, int code, const QString& reason);

} // namespace front
