#include "platform/desktopdpi.h"

#include <QList>
#include <QVector>
#include <QtGlobal>

#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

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

// The root window of the first screen of the display in DISPLAY, where
// desktops, xrdb and window managers leave their settings; one connection for
// all that is read of it.
class RootWindow {
public:
    RootWindow()
    {
        const QByteArray display = qgetenv("DISPLAY");
        if (display.isEmpty())
            return;
        m_connection = xcb_connect(display.constData(), nullptr);
        if (xcb_connection_has_error(m_connection))
            return;
        m_screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    }
    ~RootWindow()
    {
        if (m_connection)
            xcb_disconnect(m_connection);
    }
    RootWindow(const RootWindow&) = delete;
    RootWindow& operator=(const RootWindow&) = delete;

    bool Valid() const { return m_screen != nullptr; }
    int Height() const { return m_screen ? m_screen->height_in_pixels : 0; }

    xcb_atom_t Atom(const char* name) const
    {
        const xcb_intern_atom_cookie_t cookie =
            xcb_intern_atom(m_connection, 1, uint16_t(std::strlen(name)), name);
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(m_connection, cookie, nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return atom;
    }

    // The property's value, of at most `units` 32-bit units; empty when the
    // root window does not have it.
    QByteArray Property(xcb_atom_t atom, xcb_atom_t type, uint32_t units) const
    {
        if (!m_screen || atom == XCB_ATOM_NONE)
            return QByteArray();
        const xcb_get_property_cookie_t cookie =
            xcb_get_property(m_connection, 0, m_screen->root, atom, type, 0, units);
        xcb_get_property_reply_t* reply = xcb_get_property_reply(m_connection, cookie, nullptr);
        if (!reply)
            return QByteArray();
        const QByteArray value(static_cast<const char*>(xcb_get_property_value(reply)),
                               xcb_get_property_value_length(reply));
        std::free(reply);
        return value;
    }

    // A property of 32-bit numbers, such as the window manager's CARDINALs.
    QVector<quint32> Numbers(const char* name, uint32_t units) const
    {
        const QByteArray bytes = Property(Atom(name), XCB_ATOM_CARDINAL, units);
        QVector<quint32> numbers(bytes.size() / int(sizeof(quint32)));
        std::memcpy(numbers.data(), bytes.constData(), size_t(numbers.size()) * sizeof(quint32));
        return numbers;
    }

private:
    xcb_connection_t* m_connection = nullptr;
    const xcb_screen_t* m_screen = nullptr;
};

// Only the X platform is asked; any other one (offscreen, Wayland) has no
// root window to read.
bool OnX()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    return platform.isEmpty() || platform.startsWith("xcb");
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
    if (!OnX())
        return 0;
    // Long enough for any real database; a longer one is cut.
    return XftDpiOf(RootWindow().Property(XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 1 << 16));
}

int DesktopWorkAreaHeight()
{
    if (!OnX())
        return 0;
    const RootWindow root;
    if (!root.Valid())
        return 0;
    // Four numbers (x, y, width, height) for each virtual desktop.
    const QVector<quint32> areas = root.Numbers("_NET_WORKAREA", 4 * 64);
    const QVector<quint32> current = root.Numbers("_NET_CURRENT_DESKTOP", 1);
    const qint64 desktop =
        !current.isEmpty() && 4 * qint64(current[0]) + 3 < areas.size() ? current[0] : 0;
    const qint64 height = 4 * desktop + 3 < areas.size() ? areas[int(4 * desktop + 3)] : 0;
    if (height > 0 && height <= root.Height())
        return int(height);
    return root.Height();
}

double FittingScale(double desktopScale, int workHeight, int windowHeight, int frame)
{
    if (!(desktopScale > 0) || workHeight <= 0 || windowHeight <= 0)
        return desktopScale;
    if (desktopScale * windowHeight + frame <= workHeight)
        return desktopScale;
    const double fits = std::floor(double(workHeight - frame) / windowHeight * 8) / 8;
    return std::max(fits, std::min(desktopScale, 1.0));
}

} // namespace platform
