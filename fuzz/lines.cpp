// Line assembly of the serial port: a byte stream written in pieces into a
// pseudo-terminal comes out of RecvString as the lines that the line-end
// rules cut from the whole stream, whatever the pieces.
#include "fuzzinput.h"

#include "platform/blockserial.h"

#include <pty.h>
#include <cerrno>
#include <cstring>
#include <unistd.h>

#include <vector>

namespace {

struct Line {
    QByteArray text;
    int completeAt; // bytes of the stream that must be there for it
};

// Lines ending at CR, LF or CR LF (conversion on), or at CR LF only; what
// follows the last line end is no line yet.
std::vector<Line> ExpectedLines(const QByteArray& stream, bool convert)
{
    std::vector<Line> lines;
    QByteArray current;
    for (int i = 0; i < stream.size(); ++i) {
        const char c = stream[i];
        const bool crlf = c == '\r' && i + 1 < stream.size() && stream[i + 1] == '\n';
        if (convert ? (c == '\r' || c == '\n') : crlf) {
            lines.push_back({current, convert ? i + 1 : i + 2});
            current.clear();
            if (crlf)
                ++i;
            continue;
        }
        current += c;
    }
    return lines;
}

// Where each piece ends: the stream is cut after every byte whose position
// the piece pattern marks, so a CR and its LF may arrive apart.
std::vector<int> PieceEnds(int size, std::uint8_t pattern)
{
    std::vector<int> ends;
    const int step = 1 + (pattern & 0x3F);
    for (int at = step; at < size; at += step)
        ends.push_back(at);
    ends.push_back(size);
    return ends;
}

void WriteAll(int fd, const char* p, int n)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, p, size_t(n));
        if (w < 0 && errno == EINTR)
            continue;
        FUZZ_CHECK_MSG(w > 0, QString::fromLocal8Bit(std::strerror(errno)));
        p += w;
        n -= int(w);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzinput::Input in(data, size);
    const std::uint8_t mode = in.Byte();
    const bool convert = (mode & 0x80) == 0;
    // Far below what the terminal holds unread, so that writing never waits.
    const QByteArray stream = in.Rest().left(3000);

    int master = -1;
    int slave = -1;
    FUZZ_CHECK(::openpty(&master, &slave, nullptr, nullptr, nullptr) == 0);
    const QString device = QString::fromLocal8Bit(::ttyname(slave));

    {
        BlockSerial port;
        port.Connect(device);
        FUZZ_CHECK_MSG(port.LastError() == 0, port.LastErrorDesc());
        port.setConvertLineEnd(convert);

        // Lines are asked for only once the piece that completes them is
        // written, so no read waits for its time-out.
        const std::vector<int> ends = PieceEnds(stream.size(), mode);
        const std::vector<Line> expected = ExpectedLines(stream, convert);
        size_t next = 0;
        int written = 0;
        for (const int end : ends) {
            WriteAll(master, stream.constData() + written, end - written);
            written = end;
            for (; next < expected.size() && expected[next].completeAt <= written; ++next) {
                const QByteArray line = port.RecvString(1000);
                FUZZ_CHECK_MSG(port.LastError() == 0, port.LastErrorDesc());
                FUZZ_CHECK_MSG(line == expected[next].text, QString::fromLatin1(line.toHex()));
            }
        }
        FUZZ_CHECK(next == expected.size());
    }
    ::close(master);
    ::close(slave);
    return 0;
}
