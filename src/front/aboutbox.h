#pragma once
// What the main window tells about the program itself: the about text, the
// maker's web page, and the start picture drawn on the window's surface.

#include "foundation/sysinfo.h"

#include <QColor>
#include <QString>
#include <QUrl>

class QFont;
class QImage;

namespace front {

// The about box's twenty lines, joined by line feeds. Reads the version and
// system texts as they stand; MachineClass and MachineModel must have been
// read (ReadMachineModel) before.
QString AboutText(const KernelIdentity& kernel);

// The maker's web site as the build sets it, e.g. "www.varnell.example".
QString MakerSite();
// Its page for this program: the site + "/psu"; a site without a scheme is
// taken as https.
QUrl MakerPageUrl(const QString& site);

// Where the start picture is drawn, in the coordinates of the client area.
struct SplashPlace {
    int left;         // of panelp
    int top;          // of panelp
    int panelHeight;  // of panelp
    int valueHeight;  // of panelv
    int windowWidth;
};

// The resource the start picture is loaded from (":/PNG/zobrazok").
QString SplashResource();
// Tests point it elsewhere; an empty text restores the embedded picture.
void SetSplashResourceForTest(const QString& path);

// Draws the start picture onto the surface: a rectangle in the window's
// colour, the picture, and the marker in the given font. The picture is
// loaded before anything is drawn; false, with the surface untouched, when it
// cannot be read or decoded or the surface cannot be drawn on.
bool DrawSplash(QImage& surface, const SplashPlace& place, const QColor& windowColor,
                const QFont& font);

} // namespace front
