#include "support/virtualdisplay.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

constexpr int StartTimeoutMs = 60000;
// Above the numbers a desktop and a developer's own servers take.
constexpr int FirstNumber = 100;
constexpr int LastNumber = 999;

bool Taken(int number)
{
    return QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(number))
        || QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number));
}

} // namespace

VirtualDisplay::~VirtualDisplay()
{
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        if (!m_server.waitForFinished(10000))
            m_server.kill();
        m_server.waitForFinished(10000);
    }
    // A server that was killed (a test of a display that goes away) leaves
    // its lock file and socket behind; the number is free again without them.
    if (!m_name.isEmpty()) {
        const QString number = m_name.mid(1);
        QFile::remove(QStringLiteral("/tmp/.X%1-lock").arg(number));
        QFile::remove(QStringLiteral("/tmp/.X11-unix/X%1").arg(number));
    }
}

void VirtualDisplay::Start(const QString& screen, int dpi)
{
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        << "no Xvfb (scripts/test installs it)";
    // One test process at a time picks its number and waits for its server,
    // so that the next one sees that server's lock file and socket.
    QLockFile picking(QDir::temp().filePath(QStringLiteral("ampdesk-virtual-display.lock")));
    ASSERT_TRUE(picking.tryLock(StartTimeoutMs)) << "another test holds the display lock";

    QStringList arguments = {QStringLiteral("-screen"), QStringLiteral("0"), screen,
                             QStringLiteral("-nolisten"), QStringLiteral("tcp")};
    if (dpi > 0)
        arguments << QStringLiteral("-dpi") << QString::number(dpi);
    QString errors;
    for (int number = FirstNumber; number <= LastNumber; ++number) {
        if (Taken(number))
            continue;
        const QString name = QLatin1Char(':') + QString::number(number);
        m_server.start(QStringLiteral("Xvfb"), QStringList{name} + arguments);
        ASSERT_TRUE(m_server.waitForStarted(StartTimeoutMs)) << "Xvfb did not start";
        // The socket stands once the server takes connections; a server that
        // finds the number in use after all ends at once.
        const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(number);
        QElapsedTimer wait;
        wait.start();
        while (m_server.state() == QProcess::Running && !QFileInfo::exists(socket)
               && wait.elapsed() < StartTimeoutMs)
            m_server.waitForFinished(20);
        if (m_server.state() == QProcess::Running && QFileInfo::exists(socket)) {
            m_name = name;
            return;
        }
        errors += QString::fromLocal8Bit(m_server.readAllStandardError());
        if (m_server.state() != QProcess::NotRunning) {
            m_server.kill();
            m_server.waitForFinished(10000);
        }
    }
    FAIL() << "no display number was free: " << errors.toStdString();
}
