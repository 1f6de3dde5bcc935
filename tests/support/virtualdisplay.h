#pragma once
// An X server of the test's own (Xvfb), on a display number that no other
// server uses.
//
// Xvfb's own search for a free number (-displayfd) is not safe against other
// servers starting at the same moment, nor against the socket a killed
// server leaves behind: two test programs could end up with one server
// between them, each seeing the other's windows. The number is picked here
// instead, one test process at a time, and skipped wherever a server's lock
// file or socket stands.

#include <QProcess>
#include <QString>

class VirtualDisplay {
public:
    VirtualDisplay() = default;
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // Starts the server with one screen of `screen` ("WxHxDepth") and, when
    // dpi is above 0, that density, and waits until it takes connections; a
    // fatal test failure when it cannot (call through ASSERT_NO_FATAL_FAILURE).
    void Start(const QString& screen = QStringLiteral("1280x1024x24"), int dpi = 0);

    // ":N" once started.
    const QString& Name() const { return m_name; }
    QProcess& Server() { return m_server; }

private:
    QProcess m_server;
    QString m_name;
};
