#include "front/connectfailure.h"

#include "platform/blockserial.h"

#include <cerrno>

namespace front {

namespace {

// What an open error means to someone at the bench.
QString Meaning(int code)
{
    switch (code) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
        return QStringLiteral(" is missing");
    case EBUSY:
    case BlockSerial::ErrPortOwned: // another program holds its lock file
        return QStringLiteral(" is busy");
    case EACCES:
    case EPERM:
        return QStringLiteral(" is refused to this user");
    case ENOTTY:
    case EISDIR:
        return QStringLiteral(" is no serial port");
    case BlockSerial::ErrLockFile: // the reason names the lock file
        return QStringLiteral(" cannot be locked");
    default:
        return QStringLiteral(" cannot be opened");
    }
}

} // namespace

QString ConnectFailureText(const QString& device, int code, const QString& reason)
{
    if (code == 0)
        return QString();
    const QString what = device.isEmpty() ? QStringLiteral(" No device given")
                                          : QLatin1Char(' ') + device + Meaning(code);
    return what + QStringLiteral(" (") + reason + QLatin1Char(')');
}

} // namespace front
