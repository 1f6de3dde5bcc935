#include "platform/blockserial.h"

#include "platform/seriallock.h"
#include "platform/serialspeed.h"
#include "platform/syserror.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>

namespace {

constexpr int ReadChunk = 4096;

qint64 NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int RemainingMs(qint64 deadline)
{
    return static_cast<int>(std::max<qint64>(0, deadline - NowMs()));
}

bool SpeedConstant(int baud, speed_t& speed)
{
    static const struct {
        int baud;
        speed_t speed;
    } rates[] = {
        {50, B50}, {75, B75}, {110, B110}, {134, B134}, {150, B150}, {200, B200},
        {300, B300}, {600, B600}, {1200, B1200}, {1800, B1800}, {2400, B2400},
        {4800, B4800}, {9600, B9600}, {19200, B19200}, {38400, B38400},
        {57600, B57600}, {115200, B115200}, {230400, B230400}, {460800, B460800},
        {500000, B500000}, {576000, B576000}, {921600, B921600},
        {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
        {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
        {3500000, B3500000}, {4000000, B4000000},
    };
    for (const auto& r : rates) {
        if (r.baud == baud) {
            speed = r.speed;
            return true;
        }
    }
    return false;
}

} // namespace

struct BlockSerial::Impl {
    int fd = -1;
    bool linuxLock = false;
    bool convertLineEnd = false;
    int lastError = 0;
    std::string lockPath; // the lock file we hold, empty when none
    QString lockTrouble;  // what was wrong with the lock file, for ErrLockFile
    // Received bytes; those before head are already taken. Lines are taken
    // by moving head, and the taken part is dropped only once it outweighs
    // the rest, so a burst of many short lines costs no copy per line.
    QByteArray buffer;
    int head = 0;
    // Bytes from head on that are known to hold no line end: each search
    // goes on where the last one stopped, so a long line that arrives in
    // small pieces is scanned once, not once per piece.
    int scanned = 0;
    // A line ended at a CR that was the last byte read: an LF arriving next
    // belongs to that line end and is dropped.
    bool dropLeadingLf = false;

    int pending() const { return buffer.size() - head; }

    bool checkOpen()
    {
        if (fd >= 0)
            return true;
        lastError = ErrPortNotOpen;
        return false;
    }

    // Everything buffered is forgotten, and its memory given back.
    void discard()
    {
        QByteArray().swap(buffer);
        head = 0;
        scanned = 0;
    }

    void compact()
    {
        if (head == 0)
            return;
        if (head == buffer.size()) {
            buffer.resize(0);
        } else {
            buffer.remove(0, head);
        }
        head = 0;
    }

    void append(const char* data, ssize_t n)
    {
        if (dropLeadingLf && n > 0) {
            dropLeadingLf = false;
            if (data[0] == '\n') {
                ++data;
                --n;
            }
        }
        if (head > 0 && head >= pending())
            compact();
        buffer.append(data, static_cast<int>(n));
    }

    enum class Read { Data, Nothing, Failed };

    // Reads what the port holds now, without waiting, up to the buffer's cap.
    Read readAvailable(int& err)
    {
        bool got = false;
        char chunk[ReadChunk];
        while (pending() < MaxLineLength + 2) {
            const ssize_t n = ::read(fd, chunk, sizeof chunk);
            if (n > 0) {
                append(chunk, n);
                got = true;
                // A short read took all there was: asking again would only
                // be told so, one system call per reply.
                if (n < static_cast<ssize_t>(sizeof chunk))
                    break;
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                break;
            // A read of 0 on a terminal in this mode means it was hung up.
            err = n == 0 ? EIO : errno;
            return got ? Read::Data : Read::Failed;
        }
        return got ? Read::Data : Read::Nothing;
    }

    // Waits until the port has data or reports a hang-up. False with
    // lastError set on time-out or failure.
    bool waitReadable(qint64 deadline, short& revents)
    {
        for (;;) {
            pollfd p{fd, POLLIN, 0};
            const int r = ::poll(&p, 1, RemainingMs(deadline));
            if (r > 0) {
                revents = p.revents;
                return true;
            }
            if (r == 0) {
                lastError = ErrTimeout;
                return false;
            }
            if (errno != EINTR) {
                lastError = errno;
                return false;
            }
        }
    }

    // Waits for and reads more data into the buffer. False with lastError
    // set when nothing came in time or the port failed.
    bool fill(qint64 deadline)
    {
        for (;;) {
            short revents = 0;
            if (!waitReadable(deadline, revents))
                return false;
            int err = 0;
            switch (readAvailable(err)) {
            case Read::Data:
                return true;
            case Read::Failed:
                lastError = err;
                return false;
            case Read::Nothing:
                if (revents & (POLLHUP | POLLERR | POLLNVAL)) {
                    lastError = EIO;
                    return false;
                }
                break;
            }
        }
    }

    // Offset of the first line end after head, -1 when none is buffered.
    int findLineEnd()
    {
        const char* data = buffer.constData();
        const int size = buffer.size();
        int i = head + scanned;
        if (convertLineEnd) {
            for (; i < size; ++i) {
                if (data[i] == '\r' || data[i] == '\n')
                    return i;
            }
            scanned = size - head;
            return -1;
        }
        for (; i + 1 < size; ++i) {
            if (data[i] == '\r' && data[i + 1] == '\n')
                return i;
        }
        // A CR at the very end may yet be followed by its LF.
        scanned = std::max(0, size - 1 - head);
        return -1;
    }

    bool takeLine(QByteArray& line)
    {
        const int end = findLineEnd();
        if (end < 0)
            return false;
        int skip = convertLineEnd ? 1 : 2;
        if (convertLineEnd && buffer[end] == '\r') {
            if (end + 1 < buffer.size()) {
                if (buffer[end + 1] == '\n')
                    skip = 2;
            } else {
                dropLeadingLf = true;
            }
        }
        line = buffer.mid(head, end - head);
        head = end + skip;
        scanned = 0;
        if (head == buffer.size())
            compact();
        return true;
    }
};

BlockSerial::BlockSerial() : d(new Impl) {}

BlockSerial::~BlockSerial()
{
    CloseSocket();
    delete d;
}

void BlockSerial::setLinuxLock(bool on) { d->linuxLock = on; }
bool BlockSerial::linuxLock() const { return d->linuxLock; }

void BlockSerial::setLockDirectory(const QString& dir) { SetSerialLockDirectory(dir); }
QString BlockSerial::lockDirectory() { return SerialLockDirectory(); }

void BlockSerial::Connect(const QString& device)
{
    CloseSocket();
    d->lastError = 0;
    const QByteArray path = device.toLocal8Bit();
    if (d->linuxLock) {
        const std::string lock = SerialLockPath(device);
        const int err = TakeSerialLock(lock, d->lockTrouble);
        if (err != 0) {
            d->lastError = err;
            return;
        }
        d->lockPath = lock;
    }
    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        d->lastError = errno;
        CloseSocket();
        return;
    }
    d->fd = fd;
    termios tio;
    if (::tcgetattr(fd, &tio) != 0) {
        d->lastError = errno;
        CloseSocket();
        return;
    }
    // Raw from the start, so that nothing is echoed or translated even
    // before Config runs.
    ::cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cc[VMIN] = 1; // with VMIN 0 an empty read could not be told from a hang-up
    tio.c_cc[VTIME] = 0;
    if (::tcsetattr(fd, TCSANOW, &tio) != 0) {
        d->lastError = errno;
        CloseSocket();
    }
}

void BlockSerial::Config(int baud, int bits, char parity, int stop, bool softflow, bool hardflow)
{
    if (!d->checkOpen())
        return;
    d->lastError = 0;
    tcflag_t size = 0;
    switch (bits) {
    case 5: size = CS5; break;
    case 6: size = CS6; break;
    case 7: size = CS7; break;
    case 8: size = CS8; break;
    default: d->lastError = ErrWrongParameter; return;
    }
    const char par = static_cast<char>(std::toupper(static_cast<unsigned char>(parity)));
    if (baud <= 0 || (stop != 1 && stop != 2) || !std::strchr("NEOMS", par) || par == 0) {
        d->lastError = ErrWrongParameter;
        return;
    }
    termios tio;
    if (::tcgetattr(d->fd, &tio) != 0) {
        d->lastError = errno;
        return;
    }
    ::cfmakeraw(&tio);
    tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    tio.c_cflag |= size | CLOCAL | CREAD;
    if (par != 'N')
        tio.c_cflag |= PARENB;
    if (par == 'O' || par == 'M')
        tio.c_cflag |= PARODD;
    if (par == 'M' || par == 'S')
        tio.c_cflag |= CMSPAR;
    if (stop == 2)
        tio.c_cflag |= CSTOPB;
    if (hardflow)
        tio.c_cflag |= CRTSCTS;
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    if (softflow)
        tio.c_iflag |= IXON | IXOFF;
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    speed_t speed = B38400;
    const bool standard = SpeedConstant(baud, speed);
    ::cfsetspeed(&tio, speed);
    if (::tcsetattr(d->fd, TCSANOW, &tio) != 0) {
        d->lastError = errno;
        return;
    }
    if (!standard)
        d->lastError = SetArbitrarySerialSpeed(d->fd, baud);
}

void BlockSerial::setConvertLineEnd(bool on)
{
    d->convertLineEnd = on;
    d->scanned = 0; // what counts as a line end has changed
}
bool BlockSerial::convertLineEnd() const { return d->convertLineEnd; }

void BlockSerial::SendString(const QByteArray& data)
{
    if (!d->checkOpen())
        return;
    d->lastError = 0;
    const qint64 deadline = NowMs() + SendTimeoutMs;
    const char* p = data.constData();
    qint64 left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(d->fd, p, static_cast<size_t>(left));
        if (n > 0) {
            p += n;
            left -= n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            d->lastError = errno;
            return;
        }
        pollfd pf{d->fd, POLLOUT, 0};
        const int r = ::poll(&pf, 1, RemainingMs(deadline));
        if (r == 0) {
            d->lastError = ErrTxFull;
            return;
        }
        if (r < 0 && errno != EINTR) {
            d->lastError = errno;
            return;
        }
        if (r > 0 && !(pf.revents & POLLOUT) && (pf.revents & (POLLHUP | POLLERR | POLLNVAL))) {
            d->lastError = EIO;
            return;
        }
    }
}

QByteArray BlockSerial::RecvString(int timeoutMs)
{
    if (!d->checkOpen())
        return {};
    const qint64 deadline = NowMs() + std::max(0, timeoutMs);
    for (;;) {
        QByteArray line;
        if (d->takeLine(line)) {
            d->lastError = 0;
            return line;
        }
        if (d->pending() > MaxLineLength) {
            // Bytes without any line end: nothing useful can come of them.
            d->discard();
            d->lastError = ErrMaxBuffer;
            return {};
        }
        if (!d->fill(deadline))
            return {};
    }
}

QByteArray BlockSerial::RecvPacket(int timeoutMs)
{
    if (!d->checkOpen())
        return {};
    if (d->pending() == 0 && !d->fill(NowMs() + std::max(0, timeoutMs)))
        return {};
    int err = 0;
    d->readAvailable(err);
    d->lastError = 0;
    d->compact();
    QByteArray out;
    out.swap(d->buffer);
    d->scanned = 0;
    return out;
}

bool BlockSerial::CanRead(int timeoutMs)
{
    if (!d->checkOpen())
        return false;
    if (d->pending() == 0 && !d->fill(NowMs() + std::max(0, timeoutMs)))
        return false;
    d->lastError = 0;
    return true;
}

bool BlockSerial::CanReadLine(int timeoutMs)
{
    if (!d->checkOpen())
        return false;
    const qint64 deadline = NowMs() + std::max(0, timeoutMs);
    for (;;) {
        if (d->findLineEnd() >= 0) {
            d->lastError = 0;
            return true;
        }
        // Past the line limit no line end can come any more: the next read
        // drops these bytes.
        if (d->pending() > MaxLineLength) {
            d->lastError = ErrMaxBuffer;
            return false;
        }
        if (!d->fill(deadline))
            return false;
    }
}

int BlockSerial::WaitingData()
{
    if (d->fd < 0)
        return 0;
    // Only bytes the system holds are read in first; most of the time there
    // are none, and the count alone says so.
    int pending = 0;
    if (::ioctl(d->fd, FIONREAD, &pending) != 0 || pending <= 0)
        return d->pending();
    int err = 0;
    d->readAvailable(err);
    if (::ioctl(d->fd, FIONREAD, &pending) != 0)
        pending = 0;
    return d->pending() + pending;
}

bool BlockSerial::WaitingMoreThan(int bytes)
{
    return (d->fd >= 0 && d->pending() > bytes) || WaitingData() > bytes;
}

void BlockSerial::CloseSocket()
{
    if (d->fd >= 0) {
        ::close(d->fd);
        d->fd = -1;
    }
    d->discard();
    d->dropLeadingLf = false;
    if (!d->lockPath.empty()) {
        ReleaseSerialLock(d->lockPath);
        d->lockPath.clear();
    }
}

bool BlockSerial::isOpen() const { return d->fd >= 0; }

int BlockSerial::LastError() const { return d->lastError; }

QString BlockSerial::LastErrorDesc() const
{
    if (d->lastError == ErrLockFile && !d->lockTrouble.isEmpty())
        return d->lockTrouble;
    return GetErrorDesc(d->lastError);
}

QString BlockSerial::GetErrorDesc(int code)
{
    switch (code) {
    case 0: return QStringLiteral("OK");
    case ErrPortOwned: return QStringLiteral("Port owned by other process");
    case ErrAlreadyOwned: return QStringLiteral("Instance already in use");
    case ErrWrongParameter: return QStringLiteral("Wrong parameter at call");
    case ErrPortNotOpen: return QStringLiteral("Instance not yet connected");
    case ErrNoDeviceAnswer: return QStringLiteral("No device answer detected");
    case ErrMaxBuffer: return QStringLiteral("Maximal buffer length exceeded");
    case ErrTimeout: return QStringLiteral("Timeout during operation");
    case ErrReadFailed: return QStringLiteral("Reading of data failed");
    case ErrFrame: return QStringLiteral("Receive framing error");
    case ErrOverrun: return QStringLiteral("Receive Overrun Error");
    case ErrRxOverflow: return QStringLiteral("Receive Queue overflow");
    case ErrParity: return QStringLiteral("Receive Parity Error");
    case ErrTxFull: return QStringLiteral("Tranceive Queue is full");
    case ErrLockFile: return QStringLiteral("Unusable lock file");
    default: break;
    }
    return SysErrorMessage(code);
}
