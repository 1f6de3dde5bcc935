// The serial port's line assembly against a raw pseudo-terminal: a long line
// that arrives in small pieces, a burst of short lines taken one by one, and
// the memory held while a stream without any line end passes through.
//
//   line_assembly [--megabytes N]   (size of the stream, default 64)

#include "platform/blockserial.h"
#include "support/testhelpers.h"

#include <QByteArray>
#include <QElapsedTimer>

#include <fcntl.h>
#include <pty.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <chrono>
#include <thread>

namespace {

struct Pty {
    int master = -1;
    int slave = -1;
    char path[256] = {};
    Pty()
    {
        if (::openpty(&master, &slave, nullptr, nullptr, nullptr) == 0)
            ::ttyname_r(slave, path, sizeof path);
    }
    ~Pty()
    {
        ::close(master);
        ::close(slave);
    }
    void write(const char* data, size_t n) const
    {
        while (n > 0) {
            const ssize_t done = ::write(master, data, n);
            if (done <= 0)
                return;
            data += done;
            n -= size_t(done);
        }
    }
};

double ThreadCpuSeconds()
{
    rusage use{};
    getrusage(RUSAGE_THREAD, &use);
    return double(use.ru_utime.tv_sec + use.ru_stime.tv_sec)
           + double(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
}

// The port on a pseudo-terminal whose master side the benchmark writes.
struct Line {
    Pty pty;
    BlockSerial port;
    bool open()
    {
        port.Connect(QString::fromLocal8Bit(pty.path));
        port.setConvertLineEnd(true);
        if (port.LastError() != 0)
            std::printf("no pseudo-terminal\n");
        return port.LastError() == 0;
    }
};

long ResidentKiB()
{
    return ResidentBytes() / 1024;
}

// One line of `length` bytes that arrives in pieces of 1 to maxPiece bytes,
// each piece read as soon as it is in, as from an instrument at serial speed.
void PiecewiseLine(int length, int maxPiece)
{
    Line serial;
    if (!serial.open())
        return;
    const Pty& pty = serial.pty;
    BlockSerial& port = serial.port;
    std::string line;
    for (int i = 0; i < length; ++i)
        line += char('a' + i % 26);
    QElapsedTimer timer;
    timer.start();
    const double cpu = ThreadCpuSeconds();
    size_t at = 0;
    for (int piece = 1; at < line.size(); piece = piece % maxPiece + 1) {
        const size_t n = std::min(size_t(piece), line.size() - at);
        pty.write(line.data() + at, n);
        at += n;
        port.RecvString(0);
    }
    pty.write("\r\n", 2);
    const QByteArray got = port.RecvString(5000);
    const double used = ThreadCpuSeconds() - cpu;
    std::printf("%6d-byte line in 1..%d-byte pieces: %8.1f ms, CPU %8.1f ms%s\n", length,
                maxPiece, double(timer.nsecsElapsed()) / 1e6, used * 1000.0,
                got.size() == length ? "" : " (line lost)");
}

// A full buffer of short lines, taken one by one.
void ShortLines(int totalBytes)
{
    Line serial;
    if (!serial.open())
        return;
    const Pty& pty = serial.pty;
    BlockSerial& port = serial.port;
    const std::string line = "12.000,1.500,18.000,OFF,OFF,OFF,1\r\n";
    const int lines = totalBytes / int(line.size());
    std::thread writer([&] {
        std::string batch;
        for (int i = 0; i < 100; ++i)
            batch += line;
        for (int sent = 0; sent < lines; sent += 100)
            pty.write(batch.data(), batch.size());
    });
    // Lets the buffer fill up first, as behind a stalled reader.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    QElapsedTimer timer;
    timer.start();
    const double cpu = ThreadCpuSeconds();
    int taken = 0;
    while (taken < lines && !port.RecvString(5000).isEmpty())
        ++taken;
    const double used = ThreadCpuSeconds() - cpu;
    writer.join();
    std::printf("%d short lines taken one by one: %7.1f ms, reader CPU %.2f us per line\n", taken,
                double(timer.nsecsElapsed()) / 1e6, used * 1e6 / std::max(1, taken));
}

// A stream without line ends, read as the link reads it.
void StreamWithoutLineEnds(long megabytes)
{
    Line serial;
    if (!serial.open())
        return;
    const Pty& pty = serial.pty;
    BlockSerial& port = serial.port;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        const std::string block(1 << 16, 'x');
        for (long sent = 0; sent < (megabytes << 20); sent += long(block.size()))
            pty.write(block.data(), block.size());
        done = true;
    });
    const long before = ResidentKiB();
    long highest = before;
    int dropped = 0;
    QElapsedTimer timer;
    timer.start();
    while (!done) {
        port.RecvString(100);
        if (port.LastError() == BlockSerial::ErrMaxBuffer)
            ++dropped;
        highest = std::max(highest, ResidentKiB());
    }
    writer.join();
    std::printf("%ld MB without line ends: %d drops in %.0f ms, resident %ld KiB before, "
                "highest %+ld KiB, after %+ld KiB\n",
                megabytes, dropped, double(timer.nsecsElapsed()) / 1e6, before, highest - before,
                ResidentKiB() - before);
}

} // namespace

int main(int argc, char** argv)
{
    long megabytes = 64;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--megabytes") == 0)
            megabytes = std::max(1L, std::atol(argv[i + 1]));
    }
    PiecewiseLine(17800, 4);
    PiecewiseLine(65000, 1);
    ShortLines(1 << 20);
    StreamWithoutLineEnds(megabytes);
    return 0;
}
