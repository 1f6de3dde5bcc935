#include "platform/seriallock.h"

#include "platform/blockserial.h"
#include "platform/syserror.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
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

// What lies at a lock file's place. The lock folder is writable by
// everyone, so the entry is looked at without following a link, and only a
// regular file is opened, without waiting: a FIFO opened for reading would
// wait for a writer, a device would be opened.
struct LockEntry {
    int err = 0;           // errno of looking or reading; ENOENT when nothing is there
    mode_t type = S_IFREG; // what is there
    pid_t pid = 0;         // the PID a regular file holds, 0 when none
};

LockEntry ReadLockEntry(const std::string& path)
{
    LockEntry entry;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        entry.err = errno;
        return entry;
    }
    entry.type = st.st_mode & S_IFMT;
    if (entry.type != S_IFREG)
        return entry;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // Replaced by a link since it was looked at.
        if (errno == ELOOP)
            entry.type = S_IFLNK;
        else
            entry.err = errno;
        return entry;
    }
    // Replaced since it was looked at.
    if (::fstat(fd, &st) != 0 || (st.st_mode & S_IFMT) != S_IFREG) {
        entry.type = st.st_mode & S_IFMT;
        ::close(fd);
        return entry;
    }
    char text[64] = {};
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    long pid = 0;
    if (n > 0 && std::sscanf(text, "%ld", &pid) == 1 && pid > 0)
        entry.pid = static_cast<pid_t>(pid);
    return entry;
}

QString LockFileName(const std::string& path)
{
    return QStringLiteral("Lock file ") + QString::fromLocal8Bit(path.c_str());
}

QString SystemTrouble(const std::string& path, int err)
{
    return LockFileName(path) + QStringLiteral(": ") + SysErrorMessage(err);
}

QString EntryTrouble(const std::string& path, mode_t type)
{
    QString kind;
    switch (type) {
    case S_IFIFO: kind = QStringLiteral(" is a FIFO"); break;
    case S_IFLNK: kind = QStringLiteral(" is a symbolic link"); break;
    case S_IFDIR: kind = QStringLiteral(" is a directory"); break;
    case S_IFSOCK: kind = QStringLiteral(" is a socket"); break;
    case S_IFCHR:
    case S_IFBLK: kind = QStringLiteral(" is a device"); break;
    default: return LockFileName(path) + QStringLiteral(" is not a regular file");
    }
    return LockFileName(path) + kind;
}

bool ProcessAlive(pid_t pid)
{
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

} // namespace

int TakeSerialLock(const std::string& path, QString& trouble)
{
    std::lock_guard<std::mutex> guard(LockMutex());
    trouble.clear();
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int fd =
            ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0) {
            char text[16];
            const int len = std::snprintf(text, sizeof text, "%10ld\n", static_cast<long>(::getpid()));
            const bool written = ::write(fd, text, len) == len;
            const int writeErr = errno;
            ::close(fd);
            if (!written) {
                ::unlink(path.c_str());
                trouble = SystemTrouble(path, writeErr ? writeErr : EIO);
                return BlockSerial::ErrLockFile;
            }
            HeldLocks().insert(path);
            return 0;
        }
        if (errno != EEXIST) {
            trouble = SystemTrouble(path, errno);
            return BlockSerial::ErrLockFile;
        }
        const LockEntry entry = ReadLockEntry(path);
        if (entry.err == ENOENT)
            continue; // removed meanwhile: try again
        if (entry.err != 0) {
            trouble = SystemTrouble(path, entry.err);
            return BlockSerial::ErrLockFile;
        }
        if (entry.type != S_IFREG) {
            trouble = EntryTrouble(path, entry.type);
            return BlockSerial::ErrLockFile;
        }
        const pid_t owner = entry.pid;
        const bool ours = owner == ::getpid() && HeldLocks().count(path) != 0;
        if (ours || (owner > 0 && owner != ::getpid() && ProcessAlive(owner)))
            return BlockSerial::ErrPortOwned;
        if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
            trouble = SystemTrouble(path, errno);
            return BlockSerial::ErrLockFile;
        }
    }
    return BlockSerial::ErrPortOwned;
}

void ReleaseSerialLock(const std::string& path)
{
    std::lock_guard<std::mutex> guard(LockMutex());
    HeldLocks().erase(path);
    // Only our own lock goes: another process may have taken over meanwhile.
    const LockEntry entry = ReadLockEntry(path);
    if (entry.err == 0 && entry.type == S_IFREG && entry.pid == ::getpid())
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
