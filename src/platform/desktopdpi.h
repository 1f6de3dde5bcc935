#pragma once
// The font density the desktop asks for, read before any application object
// exists, so that the toolkit's scaling can follow it.

#include <QByteArray>

namespace platform {

// QT_FONT_DPI, else the X resource Xft.dpi of the display in DISPLAY (the
// setting desktops write when the user scales them); 0 when neither gives a
// positive density or there is no X display to ask.
int DesktopFontDpi();

// The value of the resource Xft.dpi in a resource database text
// ("name:\tvalue" lines), rounded; 0 when it is missing or not a positive
// number.
int XftDpiOf(const QByteArray& resources);

} // namespace platform
