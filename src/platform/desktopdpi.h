#pragma once
// The font density the desktop asks for and the height its work area leaves
// for windows, read before any application object exists, so that the
// toolkit's scaling can follow them.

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

// The height in device pixels of the work area (what the desktop's panels
// leave of the screen) on the X display in DISPLAY: _NET_WORKAREA of the
// current desktop, else the height of the first screen; 0 when there is no X
// display to ask.
int DesktopWorkAreaHeight();

// The scale for a window `windowHeight` pixels high at scale 1, to which the
// window manager adds `frame` device pixels, on a work area `workHeight`
// pixels high, when the desktop asks for `desktopScale`: that scale when the
// window fits at it, else the largest multiple of 1/8 at which it fits, but
// not below 1 (or below the desktop's own scale when that is smaller).
// Eighths keep the pictures of 8, 16 and 32 pixels whole. An unknown work
// area (0) or no scale of the desktop's (0) leaves desktopScale as it is.
double FittingScale(double desktopScale, int workHeight, int windowHeight, int frame);

} // namespace platform
