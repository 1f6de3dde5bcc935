#include "platform/seriallock.h"

#include "platform/blockserial.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <set>

namespace {

std::mutex& LockMutex()
{
    static std::mutex m;
    return m;
}

// Guarded by LockMutex.
QString& LockDir()
{
    static QString dir = QStringLiteral("/var/lock");
    return dir;
}

// Lock files this process holds, so that a lock carrying our own PID can be
// told apart: ours when listed here, a leftover of an earlier process that
// happened to have the same PID otherwise. Guarded by LockMutex.
std::set<std::string>& HeldLocks()
{
    static std::set<std::string> held;
    return held;
}

// The PID in a lock file, 0 when there is none or it is unreadable.
pid_t ReadLockPid(const std::string& path, int& err)
{
    err = 0;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        err = errno;
        return 0;
    }
    char text[64] = {};
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0)
        return 0;
    long pid = 0;
    if (std::sscanf(text, "%ld", &pid) != 1 || pid <= 0)
        return 0;
    return static_cast<pid_t>(pid);
}

bool ProcessAlive(pid_t pid)
{
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

} // namespace

int TakeSerialLock(const std::string& path)
{
    std::lock_guard<std::mutex> guard(LockMutex());
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            char text[16];
            const int len = std::snprintf(text, sizeof text, "%10ld\n", static_cast<long>(::getpid()));
            const bool written = ::write(fd, text, len) == len;
            const int writeErr = errno;
            ::close(fd);
            if (!written) {
                ::unlink(path.c_str());
                return writeErr ? writeErr : EIO;
            }
            HeldLocks().insert(path);
            return 0;
        }
        if (errno != EEXIST)
            return errno;
        int readErr = 0;
        const pid_t owner = ReadLockPid(path, readErr);
        if (readErr == ENOENT)
            continue; // removed meanwhile: try again
        if (readErr != 0)
            return readErr;
        const bool ours = owner == ::getpid() && HeldLocks().count(path) != 0;
        if (ours || (owner > 0 && owner != ::getpid() && ProcessAlive(owner)))
            return BlockSerial::ErrPortOwned;
        if (::unlink(path.c_str()) != 0 && errno != ENOENT)
            return errno;
    }
    return BlockSerial::ErrPortOwned;
}

void ReleaseSerialLock(const std::string& path)
{
    std::lock_guard<std::mutex> guard(LockMutex());
    HeldLocks().erase(path);
    int err = 0;
    // Only our own lock goes: another process may have taken over meanwhile.
    if (ReadLockPid(path, err) == ::getpid())
        ::unlink(path.c_str());
}

void SetSerialLockDirectory(const QString& dir)
{
    std::lock_guard<std::mutex> guard(LockMutex());
    LockDir() = dir;
}

QString SerialLockDirectory()
{
    std::lock_guard<std::mutex> guard(LockMutex());
    return LockDir();
}

std::string SerialLockPath(const QString& device)
{
    const QString base = device.mid(device.lastIndexOf(QLatin1Char('/')) + 1);
    return (SerialLockDirectory() + QStringLiteral("/LCK..") + base).toLocal8Bit().toStdString();
}
