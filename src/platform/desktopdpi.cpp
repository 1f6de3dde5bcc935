#include "platform/desktopdpi.h"

#include <QList>
#include <QtGlobal>

#include <xcb/xcb.h>

#include <cmath>
#include <cstdlib>

namespace platform {

namespace {

int PositiveRounded(const QByteArray& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < 0.5 || value > 10000)
        return 0;
    return int(std::lround(value));
}

// The resource database of the display's first screen, as desktops and xrdb
// leave it on the root window.
QByteArray XResources()
{
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty())
        return QByteArray();
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(display.constData(), &screenNumber);
    QByteArray resources;
    if (!xcb_connection_has_error(connection)) {
        const xcb_setup_t* setup = xcb_get_setup(connection);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(setup).data;
        if (screen) {
            // Long enough for any real database; a longer one is cut.
            const xcb_get_property_cookie_t cookie =
                xcb_get_property(connection, 0, screen->root, XCB_ATOM_RESOURCE_MANAGER,
                                 XCB_ATOM_STRING, 0, 1 << 16);
            if (xcb_get_property_reply_t* reply =
                    xcb_get_property_reply(connection, cookie, nullptr)) {
                resources = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)),
                                       xcb_get_property_value_length(reply));
                std::free(reply);
            }
        }
    }
    xcb_disconnect(connection);
    return resources;
}

} // namespace

int XftDpiOf(const QByteArray& resources)
{
    for (const QByteArray& line : resources.split('\n')) {
        const int colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed() == "Xft.dpi")
            return PositiveRounded(line.mid(colon + 1));
    }
    return 0;
}

int DesktopFontDpi()
{
    if (const int forced = PositiveRounded(qgetenv("QT_FONT_DPI")))
        return forced;
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith("xcb"))
        return 0;
    return XftDpiOf(XResources());
}

} // namespace platform
