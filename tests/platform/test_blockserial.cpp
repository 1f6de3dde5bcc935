// The serial port against a raw pseudo-terminal pair: the test plays the
// device on the master side.
#include "platform/blockserial.h"
#include "platform/seriallock.h"
#include "support/testhelpers.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Gives the system text for an errno value in the local encoding; error descriptions for system
// errors are compared against it.
QString SystemText(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

// A pseudo-terminal whose master side the test writes and reads.
struct Pty {
    // Stays -1 when openpty fails, which also leaves path empty; the tests assert on the empty
    // path before using the pair.
    int master = -1;
    int slave = -1;
    QString path;

    // Opens both ends with default terminal settings; path is the slave's device name, the one
    // BlockSerial connects to, looked up with ttyname_r.
    Pty()
    {
        if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
            return;
        char name[256] = {};
        if (::ttyname_r(slave, name, sizeof name) == 0)
            path = QString::fromLocal8Bit(name);
    }
    // The slave stays open for the Pty's whole life, so closing only the master is what makes the
    // port see the device vanish.
    ~Pty() { closeMaster(); if (slave >= 0) ::close(slave); }

    // Setting master to -1 keeps the destructor from closing it a second time after a test has
    // already called this.
    void closeMaster()
    {
        if (master >= 0)
            ::close(master);
        master = -1;
    }

    // Writes all bytes in one call and fails the test on a short write; a full pty buffer blocks
    // it, which is why large feeds run on their own thread.
    void feed(const std::string& bytes) const
    {
        ASSERT_EQ(::write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    // What the port wrote, collected until `count` bytes came or 2 s passed.
    std::string take(size_t count) const
    {
        std::string got;
        QElapsedTimer t;
        t.start();
        // Polls in 50 ms slices so the 2 s limit is checked between waits; one read may bring more
        // than count bytes, and all of them are returned.
        while (got.size() < count && t.elapsed() < 2000) {
            pollfd p{master, POLLIN, 0};
            if (::poll(&p, 1, 50) > 0) {
                char buf[256];
                const ssize_t n = ::read(master, buf, sizeof buf);
                if (n > 0)
                    got.append(buf, static_cast<size_t>(n));
            }
        }
        return got;
    }

    // Reports whether the master has unread bytes within waitMs; used to prove that nothing was
    // echoed back.
    bool masterHasInput(int waitMs) const
    {
        pollfd p{master, POLLIN, 0};
        return ::poll(&p, 1, waitMs) > 0;
    }
};

// Connects a fresh BlockSerial to a fresh pty at 115200 baud, 8 data bits, no parity, 2 stop bits,
// with line-end conversion on, and fails the test at the first setup step that leaves an error.
class SerialOnPty : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(pty.path.isEmpty()) << "no pseudo-terminal available";
        port.Connect(pty.path);
        ASSERT_EQ(port.LastError(), 0) << port.LastErrorDesc().toStdString();
        port.Config(115200, 8, 'N', 2, false, false);
        ASSERT_EQ(port.LastError(), 0);
        // With conversion on, a lone CR or a lone LF also ends a line, as the framing cases show.
        port.setConvertLineEnd(true);
    }

    Pty pty;
    BlockSerial port;
};

// One write to the master, then the lines that must be read out in order; an empty list means no
// whole line is expected yet.
struct FramingStep {
    std::string write;
    std::vector<std::string> lines; // read after this write
};

struct FramingCase {
    const char* name;
    bool convert;
    std::vector<FramingStep> steps;
};

TEST(BlockSerialFraming, LinesEndAtCrLfOrCrLfWithoutExtraEmptyLines)
{
    // In "CR LF split across writes", "first\r" gives "first" at once, and the LF that opens the
    // next write is taken as the rest of that CR LF, not as an empty line. In "CR then a real
    // empty line", a CR that is not followed by LF starts a new line, so "\r\n" then gives "".
    // With conversion off, lone CRs stay inside the line: "a\r\r" followed by "\r\n" gives
    // "a\r\r".
    const FramingCase cases[] = {
        {"CR", true, {{"one\rtwo\r", {"one", "two"}}}},
        {"LF", true, {{"one\ntwo\n", {"one", "two"}}}},
        {"CR LF", true, {{"one\r\ntwo\r\n", {"one", "two"}}}},
        {"mixed", true, {{"a\rb\nc\r\n", {"a", "b", "c"}}}},
        {"CR LF split across writes", true, {{"first\r", {"first"}}, {"\nsecond\r\n", {"second"}}}},
        {"CR then a real empty line", true, {{"a\r", {"a"}}, {"\r\nb\n", {"", "b"}}}},
        {"empty lines stay", true, {{"\n\n", {"", ""}}}},
        {"line split across writes", true, {{"12.0", {}}, {"00,1.500\r\n", {"12.000,1.500"}}}},
        {"conversion off: only CR LF ends", false, {{"a\rb\nc\r\n", {"a\rb\nc"}}}},
        {"conversion off: CR LF split across writes", false, {{"ab\r", {}}, {"\ncd\r\n", {"ab", "cd"}}}},
        {"conversion off: lone CRs before the end", false, {{"a\r\r", {}}, {"\r\n", {"a\r\r"}}}},
    };
    for (const FramingCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own pty and port, so leftover bytes or a pending CR from one case
        // cannot reach the next.
        Pty pty;
        ASSERT_FALSE(pty.path.isEmpty());
        BlockSerial port;
        port.Connect(pty.path);
        ASSERT_EQ(port.LastError(), 0);
        // Config is never called here, so the framing runs on the pty's own terminal settings.
        port.setConvertLineEnd(c.convert);
        for (const FramingStep& step : c.steps) {
            pty.feed(step.write);
            for (const std::string& expected : step.lines) {
                EXPECT_EQ(port.RecvString(2000).toStdString(), expected);
                EXPECT_EQ(port.LastError(), 0);
            }
        }
        // A short read that times out after each case proves that no extra empty line came from
        // split or mixed endings.
        EXPECT_TRUE(port.RecvString(30).isEmpty());
        EXPECT_EQ(port.LastError(), BlockSerial::ErrTimeout);
    }
}

// Each read looks only at what arrived since the last one, so the line must
// come out whole however it was cut up, its end included.
TEST_F(SerialOnPty, ALineInManySmallPiecesComesOutWhole)
{
    std::string line;
    for (int i = 0; i < 3000; ++i)
        line += char('a' + i % 26);
    size_t at = 0;
    // Piece sizes cycle 1, 2, 3, 4, 1, and so on, since piece % 4 + 1 maps 4 back to 1; the 3000
    // bytes arrive in many short writes.
    for (size_t piece = 1; at < line.size(); piece = piece % 4 + 1) {
        const std::string part = line.substr(at, piece);
        pty.feed(part);
        at += part.size();
        // Roughly every 97 bytes, whenever at mod 97 is 0 to 3, a zero-time read checks that a
        // partial line gives nothing but a timeout.
        if (at % 97 < 4) {
            EXPECT_TRUE(port.RecvString(0).isEmpty()); // read in between, nothing whole yet
            EXPECT_EQ(port.LastError(), BlockSerial::ErrTimeout);
        }
    }
    // A lone CR ends the line at once; the LF that opens the next feed is then taken as the tail
    // of CR LF, so "next" follows with no empty line in between.
    pty.feed("\r");
    EXPECT_EQ(port.RecvString(2000).toStdString(), line);
    pty.feed("\nnext\r\n");
    EXPECT_EQ(port.RecvString(2000), QByteArray("next"));
    // Zero here shows that the final CR LF was consumed entirely.
    EXPECT_EQ(port.WaitingData(), 0);
}

TEST_F(SerialOnPty, CanReadLineWaitsOnlyForAWholeLine)
{
    EXPECT_FALSE(port.CanReadLine(30));
    EXPECT_EQ(port.LastError(), BlockSerial::ErrTimeout);

    // Four bytes without an end: CanReadLine must not treat buffered data as a line, and
    // WaitingData counts the 4 bytes.
    pty.feed("12.0");
    EXPECT_FALSE(port.CanReadLine(30)); // data, but no line
    EXPECT_EQ(port.LastError(), BlockSerial::ErrTimeout);
    EXPECT_EQ(port.WaitingData(), 4);

    // Feeds the rest from another thread after 100 ms, so CanReadLine is already waiting; it must
    // return true when CR LF arrives, well inside the 10 s.
    std::thread late([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        pty.feed("00\r\n1.5");
    });
    EXPECT_TRUE(port.CanReadLine(10000)); // returns when the end is in
    late.join();
    EXPECT_EQ(port.LastError(), 0);
    // A zero-time read works because the whole line is already buffered; the "1.5" after CR LF has
    // no end yet.
    EXPECT_EQ(port.RecvString(0), QByteArray("12.000"));
    EXPECT_FALSE(port.CanReadLine(0));
    // The 50 ms read times out with an empty array, and "1.5" stays buffered.
    EXPECT_EQ(port.RecvString(50), QByteArray()); // "1.5" stays
    pty.feed("\n");
    EXPECT_TRUE(port.CanReadLine(2000));
    EXPECT_EQ(port.RecvString(0), QByteArray("1.5"));

    // With the master closed the port's reads fail with EIO, and CanReadLine must report that
    // instead of waiting the full minute.
    pty.closeMaster();
    EXPECT_FALSE(port.CanReadLine(60000)); // at once
    EXPECT_EQ(port.LastError(), EIO);
}

TEST_F(SerialOnPty, CanReadLineGivesUpPastTheLineLimit)
{
    // MaxLineLength plus 100 bytes with no line end, more than one line may hold.
    const std::string junk(BlockSerial::MaxLineLength + 100, 'x');
    // Runs on its own thread because the pty buffer can fill and block the write until the port
    // reads.
    std::thread writer([&] { pty.feed(junk); });
    int code = 0;
    // Up to 50 calls of 200 ms each; every call reads what has arrived, until the line limit is
    // hit.
    for (int i = 0; i < 50 && code != BlockSerial::ErrMaxBuffer; ++i) {
        port.CanReadLine(200);
        code = port.LastError();
    }
    EXPECT_EQ(code, BlockSerial::ErrMaxBuffer);
    EXPECT_TRUE(port.RecvString(0).isEmpty()); // drops them
    EXPECT_EQ(port.LastError(), BlockSerial::ErrMaxBuffer);
    // Drains the remaining bytes with raw reads so that a blocked writer can finish and the join
    // cannot hang.
    while (port.WaitingData() > 0 || port.CanRead(100))
        port.RecvPacket(50); // the rest of the junk, if the writer still waits for room
    writer.join();
}

TEST_F(SerialOnPty, TimeoutGivesCodeAndTextAndKeepsPartialLine)
{
    // Five bytes without an end, so RecvString waits out the whole 150 ms; the 140 ms floor leaves
    // room for timer granularity.
    pty.feed("12.00");
    QElapsedTimer t;
    t.start();
    EXPECT_TRUE(port.RecvString(150).isEmpty());
    EXPECT_GE(t.elapsed(), 140);
    // The numeric code and its text are checked against the error table below.
    EXPECT_EQ(port.LastError(), 9997);
    EXPECT_EQ(port.LastErrorDesc(), QStringLiteral("Timeout during operation"));

    // Finishing the line after the timeout gives "12.000", which shows the timed-out call kept the
    // partial bytes.
    pty.feed("0\r\n");
    EXPECT_EQ(port.RecvString(2000), QByteArray("12.000"));
    EXPECT_EQ(port.LastError(), 0);
}

TEST_F(SerialOnPty, SixCharacterLineAndWaitingBytes)
{
    // The first line with its CR LF is 8 bytes and the second is 5; waiting for all 13 makes sure
    // both lines are in before reading.
    pty.feed("OWON,1\r\n0.5\r\n");
    ASSERT_TRUE(WaitUntil([&] { return port.WaitingData() == 13; }, 2000));
    const QByteArray line = port.RecvString(1000);
    EXPECT_EQ(line, QByteArray("OWON,1"));
    EXPECT_EQ(line.size(), 6);
    EXPECT_EQ(port.WaitingData(), 5); // the rest stays buffered for the next read
    // True only when strictly more than n bytes wait: 5 is more than 4 but not more than 5.
    EXPECT_TRUE(port.WaitingMoreThan(4));
    EXPECT_FALSE(port.WaitingMoreThan(5));
    EXPECT_EQ(port.RecvString(1000), QByteArray("0.5"));
    EXPECT_EQ(port.WaitingData(), 0);
    EXPECT_FALSE(port.WaitingMoreThan(0));
    // Bytes the system holds count as well as buffered ones.
    pty.feed("1.25");
    // The 4 bytes of "1.25" are held by the system, not yet buffered, so "more than 3" becomes
    // true while "more than 4" must stay false.
    ASSERT_TRUE(WaitUntil([&] { return port.WaitingMoreThan(3); }, 2000));
    EXPECT_FALSE(port.WaitingMoreThan(4));
}

TEST_F(SerialOnPty, CanReadDoesNotConsume)
{
    EXPECT_FALSE(port.CanRead(50));
    pty.feed("ok\n");
    // CanRead only reports that data is there; the RecvString that follows still gets the whole
    // "ok" line.
    EXPECT_TRUE(port.CanRead(2000));
    EXPECT_EQ(port.LastError(), 0);
    EXPECT_EQ(port.RecvString(1000), QByteArray("ok"));
}

TEST_F(SerialOnPty, RecvPacketReturnsRawBytes)
{
    // On an empty line RecvPacket reports ErrTimeout along with the empty result.
    EXPECT_TRUE(port.RecvPacket(50).isEmpty());
    EXPECT_EQ(port.LastError(), BlockSerial::ErrTimeout);

    pty.feed("xyz\r\n12");
    QByteArray got;
    QElapsedTimer t;
    t.start();
    // Each RecvPacket returns whatever raw bytes have arrived, line ends and a trailing partial
    // line included, so the loop gathers until all 7 are in.
    while (got.size() < 7 && t.elapsed() < 2000)
        got += port.RecvPacket(200);
    EXPECT_EQ(got, QByteArray("xyz\r\n12"));
    EXPECT_EQ(port.WaitingData(), 0);
}

TEST_F(SerialOnPty, SendWritesBytesUnchangedAndNothingEchoes)
{
    // SendString passes the bytes unchanged; the master must see exactly six bytes.
    port.SendString("*IDN?\n");
    EXPECT_EQ(port.LastError(), 0);
    EXPECT_EQ(pty.take(6), "*IDN?\n"); // no LF to CR LF on output

    // An empty send leaves no error.
    port.SendString(QByteArray());
    EXPECT_EQ(port.LastError(), 0);

    pty.feed("reply\r\n");
    EXPECT_EQ(port.RecvString(1000), QByteArray("reply"));
    EXPECT_FALSE(pty.masterHasInput(50)); // no echo back to the device
}

TEST_F(SerialOnPty, DeviceGoneGivesIoErrorAtOnce)
{
    // Waits for all 5 bytes to reach the port before the master closes, so the line is known to be
    // there.
    pty.feed("last\n");
    ASSERT_TRUE(WaitUntil([&] { return port.WaitingData() == 5; }, 2000));
    pty.closeMaster();

    EXPECT_EQ(port.RecvString(1000), QByteArray("last")); // what came before is not lost
    // Two rounds show that EIO persists rather than being reported once and then turning into a
    // timeout.
    for (int round = 0; round < 2; ++round) {
        EXPECT_TRUE(port.RecvString(60000).isEmpty()); // returns long before the time-out
        EXPECT_EQ(port.LastError(), EIO);
        EXPECT_EQ(port.LastErrorDesc(), SystemText(EIO));
    }
    EXPECT_FALSE(port.CanRead(60000));
    EXPECT_EQ(port.LastError(), EIO);
    // Sending fails with the same EIO.
    port.SendString("SYST:LOC\n");
    EXPECT_EQ(port.LastError(), EIO);
}

TEST_F(SerialOnPty, LineWithoutEndIsBoundedAndDropped)
{
    const std::string junk(BlockSerial::MaxLineLength + 100, 'x');
    std::atomic<bool> written{false};
    // Sets written when its single feed call returns, which may take until the port has read
    // enough to make room.
    std::thread writer([&] {
        pty.feed(junk);
        written = true;
    });
    QByteArray line;
    int code = 0;
    for (int i = 0; i < 50 && code != BlockSerial::ErrMaxBuffer; ++i) {
        line = port.RecvString(200);
        code = port.LastError();
    }
    // Keeps reading until the writer's write has returned, so the join cannot block on a full pty
    // buffer.
    while (!written)
        port.RecvPacket(50); // the writer may still wait for room
    writer.join();
    EXPECT_TRUE(line.isEmpty());
    // The code is checked numerically and through GetErrorDesc; the text matches 9996 in the error
    // table below.
    EXPECT_EQ(code, 9996);
    EXPECT_EQ(BlockSerial::GetErrorDesc(code), QStringLiteral("Maximal buffer length exceeded"));
}

// 16 MB without a single line end, read as the link reads: every 64 KiB are
// dropped and given back, so the memory held never grows with the stream.
TEST_F(SerialOnPty, AStreamWithoutLineEndsHoldsBoundedMemory)
{
    // 16 MiB (16 << 20 bytes), sent as 256 blocks of 64 KiB.
    constexpr size_t Total = 16u << 20;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        const std::string block(1 << 16, 'x');
        for (size_t sent = 0; sent < Total; sent += block.size())
            pty.feed(block);
        done = true;
    });
    // ResidentBytes from the test helpers is sampled after each read; the peak increase over the
    // start must stay under 8 MiB.
    const long before = ResidentBytes();
    long highest = before;
    int dropped = 0;
    while (!done) {
        // Each ErrMaxBuffer marks an oversize partial line that was dropped.
        port.RecvString(100);
        if (port.LastError() == BlockSerial::ErrMaxBuffer)
            ++dropped;
        highest = std::max(highest, ResidentBytes());
    }
    writer.join();
    // Needs more drops than half of Total / MaxLineLength, so a large share of the stream passed
    // through the line buffer instead of piling up.
    EXPECT_GT(dropped, int(Total / (2 * BlockSerial::MaxLineLength))); // it all went through
    EXPECT_LT(highest - before, 8L << 20) << "grew by " << (highest - before) / 1024 << " KiB";
}

TEST_F(SerialOnPty, ConfigAcceptsOddSpeedsAndRefusesWrongParameters)
{
    // A speed outside the usual series must still be accepted with no error.
    port.Config(8462, 8, 'N', 2, false, false);
    EXPECT_EQ(port.LastError(), 0) << port.LastErrorDesc().toStdString();
    port.Config(9600, 7, 'E', 1, true, true);
    EXPECT_EQ(port.LastError(), 0);

    const struct {
        int baud, bits;
        char parity;
        int stop;
    } wrong[] = {{0, 8, 'N', 2}, {115200, 9, 'N', 2}, {115200, 8, 'X', 2}, {115200, 8, 'N', 3}};
    for (const auto& w : wrong) {
        port.Config(w.baud, w.bits, w.parity, w.stop, false, false);
        EXPECT_EQ(port.LastError(), 9993) << w.baud << " " << w.bits << " " << w.parity << " " << w.stop;
    }

    // Still a working raw line after all that.
    port.Config(8462, 8, 'N', 2, false, false);
    // After the refused calls the port still splits lines at a lone CR and a lone LF, as
    // conversion set in SetUp requires.
    pty.feed("a\rb\n");
    EXPECT_EQ(port.RecvString(1000), QByteArray("a"));
    EXPECT_EQ(port.RecvString(1000), QByteArray("b"));
}

TEST(BlockSerialErrors, TextsOfTheSerialLayer)
{
    const struct {
        int code;
        const char* text;
    } table[] = {
        {0, "OK"},
        {9991, "Port owned by other process"},
        {9992, "Instance already in use"},
        {9993, "Wrong parameter at call"},
        {9994, "Instance not yet connected"},
        {9995, "No device answer detected"},
        {9996, "Maximal buffer length exceeded"},
        {9997, "Timeout during operation"},
        {9998, "Reading of data failed"},
        {9999, "Receive framing error"},
        {10000, "Receive Overrun Error"},
        {10001, "Receive Queue overflow"},
        {10002, "Receive Parity Error"},
        {10003, "Tranceive Queue is full"},
    };
    // Codes 0 and 9991 to 10003 have fixed texts; any other value, such as EACCES, falls through
    // to the system text.
    for (const auto& row : table)
        EXPECT_EQ(BlockSerial::GetErrorDesc(row.code), QString::fromLatin1(row.text)) << row.code;
    EXPECT_EQ(BlockSerial::GetErrorDesc(EACCES), SystemText(EACCES));
}

TEST(BlockSerialErrors, CallsOnAClosedPort)
{
    // Never connected: each call must fail with 9994, and reads give empty results.
    BlockSerial port;
    EXPECT_FALSE(port.isOpen());
    port.SendString("x\n");
    EXPECT_EQ(port.LastError(), 9994);
    EXPECT_TRUE(port.RecvString(10).isEmpty());
    EXPECT_EQ(port.LastErrorDesc(), QStringLiteral("Instance not yet connected"));
    EXPECT_FALSE(port.CanRead(10));
    EXPECT_EQ(port.WaitingData(), 0);
}

TEST(BlockSerialErrors, UnopenablePathsGiveTheSystemError)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // An empty regular file that opens but is not a terminal, so it gives ENOTTY.
    QFile plain(dir.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();

    const struct {
        QString path;
        int code;
    } cases[] = {
        {dir.filePath(QStringLiteral("missing")), ENOENT},
        {dir.path(), EISDIR},
        {plain.fileName(), ENOTTY},
    };
    for (const auto& c : cases) {
        BlockSerial port;
        port.Connect(c.path);
        EXPECT_EQ(port.LastError(), c.code) << c.path.toStdString();
        EXPECT_EQ(port.LastErrorDesc(), SystemText(c.code));
        EXPECT_FALSE(port.isOpen());
    }
}

TEST(BlockSerialErrors, RefusedPermissionGives13)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("ttyLOCKED"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0), 0);

    // Root opens whatever the modes say, so the open runs as "nobody".
    const bool dropped = ::geteuid() == 0;
    // If the effective user id cannot be dropped, the test is skipped, because as root the open
    // would succeed.
    if (dropped && ::seteuid(65534) != 0) {
        GTEST_SKIP() << "cannot drop the effective user id to check a refused open";
    }
    BlockSerial port;
    port.Connect(path);
    const int code = port.LastError();
    const QString text = port.LastErrorDesc();
    // Root is restored before the expectations run, so a failed check cannot leave later tests
    // running under the other user.
    if (dropped) {
        ASSERT_EQ(::seteuid(0), 0);
    }
    EXPECT_EQ(code, 13);
    EXPECT_EQ(text, SystemText(EACCES));
}

// Points the lock directory at a temporary folder for each test and restores the previous one in
// TearDown, so no system lock folder is touched.
class SerialLockFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_FALSE(pty.path.isEmpty());
        previous = BlockSerial::lockDirectory();
        BlockSerial::setLockDirectory(dir.path());
        // The lock name is "LCK.." plus the last path component of the device; for example, a
        // slave at /dev/pts/3 gives LCK..3.
        lockPath = dir.filePath(QStringLiteral("LCK..") + pty.path.section(QLatin1Char('/'), -1));
    }
    void TearDown() override { BlockSerial::setLockDirectory(previous); }

    QByteArray lockContent() const
    {
        QFile f(lockPath);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void writeLock(const QByteArray& content) const
    {
        QFile f(lockPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }
    // The expected lock content is the PID right-justified to ten characters plus a newline; for
    // example, 1234 becomes six spaces, "1234" and "\n".
    static QByteArray pidText(pid_t pid) { return QByteArray::number(pid).rightJustified(10, ' ') + '\n'; }

    QTemporaryDir dir;
    Pty pty;
    QString previous;
    QString lockPath;
};

TEST_F(SerialLockFile, TakenOnOpenAndRemovedOnClose)
{
    BlockSerial port;
    port.setLinuxLock(true);
    port.Connect(pty.path);
    ASSERT_EQ(port.LastError(), 0) << port.LastErrorDesc().toStdString();
    EXPECT_EQ(lockContent(), pidText(::getpid()));

    BlockSerial second; // the same device twice, even within one process, is refused
    second.setLinuxLock(true);
    second.Connect(pty.path);
    EXPECT_EQ(second.LastError(), 9991);
    EXPECT_FALSE(second.isOpen());
    EXPECT_TRUE(QFile::exists(lockPath));

    // Closing removes the lock file, after which the second instance can connect.
    port.CloseSocket();
    EXPECT_FALSE(QFile::exists(lockPath));
    second.Connect(pty.path);
    EXPECT_EQ(second.LastError(), 0);
}

TEST_F(SerialLockFile, WithoutTheOptionNoLockIsMade)
{
    BlockSerial port;
    port.Connect(pty.path);
    ASSERT_EQ(port.LastError(), 0);
    EXPECT_FALSE(QFile::exists(lockPath));
}

TEST_F(SerialLockFile, LiveOwnerRefusesTheStaleOneIsTakenOver)
{
    // A process that has certainly ended: a child already reaped.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ASSERT_GT(child, 0);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);

    const struct {
        const char* name;
        QByteArray content;
        bool refused;
    } cases[] = {
        {"live process", pidText(::getppid()), true},
        {"ended process", pidText(child), false},
        {"our own PID left by an earlier process", pidText(::getpid()), false},
        {"no PID at all", QByteArray("garbage\n"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeLock(c.content);
        BlockSerial port;
        port.setLinuxLock(true);
        port.Connect(pty.path);
        if (c.refused) {
            EXPECT_EQ(port.LastError(), 9991);
            EXPECT_EQ(port.LastErrorDesc(), QStringLiteral("Port owned by other process"));
            EXPECT_FALSE(port.isOpen());
            EXPECT_EQ(lockContent(), c.content); // someone else's lock is left alone
        } else {
            EXPECT_EQ(port.LastError(), 0);
            EXPECT_EQ(lockContent(), pidText(::getpid()));
            port.CloseSocket();
            EXPECT_FALSE(QFile::exists(lockPath));
        }
    }
}

// Anyone may put anything at a lock file's place. Only a regular file with
// a live PID counts as another program's lock; anything else refuses the
// port in words that name the lock file and is left as it is, and nothing
// there can keep the open waiting (a FIFO opened for reading waits for a
// writer).
TEST_F(SerialLockFile, WhatIsNoRegularFileRefusesThePortAndHangsNothing)
{
    const QByteArray lock = QFile::encodeName(lockPath);
    QFile target(dir.filePath(QStringLiteral("target")));
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    // The target holds the parent's live PID, so a symbolic link to it would look like a valid
    // lock if followed; the port must still refuse it.
    target.write(pidText(::getppid()));
    target.close();
    const QByteArray targetPath = QFile::encodeName(target.fileName());

    const struct {
        const char* name;
        std::function<bool()> make;
        mode_t type;
        QString says;
    } cases[] = {
        {"FIFO", [&] { return ::mkfifo(lock.constData(), 0644) == 0; }, S_IFIFO,
         " is a FIFO"},
        {"dangling symbolic link",
         [&] { return ::symlink(QFile::encodeName(dir.filePath("nowhere")).constData(),
                                lock.constData()) == 0; },
         S_IFLNK, " is a symbolic link"},
        {"symbolic link to a live lock",
         [&] { return ::symlink(targetPath.constData(), lock.constData()) == 0; }, S_IFLNK,
         " is a symbolic link"},
        {"directory", [&] { return ::mkdir(lock.constData(), 0755) == 0; }, S_IFDIR,
         " is a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.make()) << std::strerror(errno);
        // The port and the done flag are shared with a detached thread, so they outlive this
        // iteration if Connect hangs at the FIFO.
        auto port = std::make_shared<BlockSerial>();
        port->setLinuxLock(true);
        auto done = std::make_shared<std::atomic<bool>>(false);
        // Connect runs on its own thread so that a blocking open at the lock path is caught by the
        // 5 s limit instead of hanging the test.
        std::thread([port, done, path = pty.path] {
            port->Connect(path);
            *done = true;
        }).detach();
        QElapsedTimer waited;
        waited.start();
        while (!*done && waited.elapsed() < 5000)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (!*done) {
            // Let a reader waiting in open() go, so that the test can end.
            const int writer = ::open(lock.constData(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                ::close(writer);
            while (!*done)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            ADD_FAILURE() << "the open waited at the lock file";
        }
        EXPECT_EQ(port->LastError(), BlockSerial::ErrLockFile);
        EXPECT_EQ(port->LastErrorDesc().toStdString(),
                  ("Lock file " + lockPath + c.says).toStdString());
        EXPECT_FALSE(port->isOpen());
        struct stat st {};
        // The entry must still exist with its original type, which shows the port neither deleted
        // nor replaced it.
        ASSERT_EQ(::lstat(lock.constData(), &st), 0) << "the entry was removed";
        EXPECT_EQ(st.st_mode & S_IFMT, c.type);
        // Directories need rmdir and the other entries unlink, so the next case starts with
        // nothing at the lock path.
        if (c.type == S_IFDIR)
            ASSERT_EQ(::rmdir(lock.constData()), 0);
        else
            ASSERT_EQ(::unlink(lock.constData()), 0);
    }
    EXPECT_EQ(BlockSerial::GetErrorDesc(BlockSerial::ErrLockFile), "Unusable lock file");

    // A lock folder that is not there names the lock file too, not the
    // device, which is there.
    BlockSerial::setLockDirectory(dir.filePath(QStringLiteral("no-such-folder")));
    BlockSerial port;
    port.setLinuxLock(true);
    port.Connect(pty.path);
    EXPECT_EQ(port.LastError(), BlockSerial::ErrLockFile);
    // SerialLockPath gives the lock file's path for the device; the text is "Lock file", that
    // path, ": " and the ENOENT text.
    EXPECT_EQ(port.LastErrorDesc().toStdString(),
              "Lock file " + SerialLockPath(pty.path) + ": " + SystemText(ENOENT).toStdString());
}

} // namespace
