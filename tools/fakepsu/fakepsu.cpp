/*
 * Simulates a power supply, optionally with a multimeter, behind a pseudo-terminal, so a program
 * can open the slave path like a serial port. start() opens the terminal, makes the slave raw and
 * runs serve() on a thread of its own, which waits in poll on the master and an eventfd and splits
 * input into lines. handleLine records each line and executes its ';'-separated commands under the
 * mutex; answers are queued with the current latency, moved into an output buffer when due and
 * written without blocking. The public setters and getters take the same mutex and setters wake
 * the thread through the eventfd; the destructor sets stopping and joins before closing the
 * descriptors.
 */
#include "fakepsu/fakepsu.h"

#include <QCoreApplication>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <pty.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <random>
#include <thread>
#include <time.h>

namespace {

// Output waiting for a program that does not read is capped here; more is
// dropped so that the serving thread never has to wait for the reader.
constexpr int MaxPendingOutput = 1 << 20;
// A partial line longer than this, still without its '\n', is thrown away whole.
constexpr int MaxInputLine = 1 << 16;

// Steady clock, so answer due times and the Trickle pace are unaffected by changes of the wall
// clock.
qint64 NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The instrument's own number form. Not the program's number texts: those
// follow the program's decimal separator, which tests change on purpose,
// and the instrument must not change with them.
QByteArray Fixed3(double v)
{
    // NaN or infinity prints as 0.000.
    if (!std::isfinite(v))
        v = 0;
    // Anything that would round to zero, such as -0.0004, becomes exactly 0 first, which drops the
    // sign.
    if (std::fabs(v) < 0.0005)
        v = 0; // no "-0.000"
    char buf[400]; // room for every finite double in fixed notation
    // to_chars with three fixed decimals ignores the locale: 12 becomes "12.000" and 1.2 becomes
    // "1.200".
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 3);
    return QByteArray(buf, static_cast<int>(r.ptr - buf));
}

// One node of a command header against one node of a pattern written the
// instrument way: upper-case short form, lower-case rest ("SYSTem", "LIMit?").
bool NodeMatches(QByteArray node, QByteArray pattern)
{
    // A query node matches only a query pattern and a setting node only a setting pattern, so
    // "VOLT?" never matches "VOLTage".
    const bool query = pattern.endsWith('?');
    if (node.endsWith('?') != query)
        return false;
    if (query) {
        node.chop(1);
        pattern.chop(1);
    }
    // The short form is the leading run of characters that are not lower case: for "SYSTem" that
    // is "SYST", so a node matches only "SYST" or "SYSTEM", never "SYS" or "SYSTE".
    int shortLen = 0;
    while (shortLen < pattern.size() && !std::islower(static_cast<unsigned char>(pattern[shortLen])))
        ++shortLen;
    const QByteArray full = pattern.toUpper();
    return node == full || node == full.left(shortLen);
}

// The header of an upper-cased command: the text before its arguments.
QByteArray HeaderOf(const QByteArray& upper)
{
    // Stops at the first white space: "VOLT 12.000" gives "VOLT", and a command with no argument
    // is all header.
    int split = 0;
    while (split < upper.size() && !std::isspace(static_cast<unsigned char>(upper[split])))
        ++split;
    return upper.left(split);
}

// header is upper case, without arguments; a leading ':' is allowed.
bool HeaderIs(QByteArray header, const char* pattern)
{
    // Both ":SYST:ERR?" and "SYST:ERR?" match the same pattern.
    if (header.startsWith(':'))
        header.remove(0, 1);
    const QList<QByteArray> nodes = header.split(':');
    const QList<QByteArray> parts = QByteArray(pattern).split(':');
    // Node counts must agree, so "VOLT?" does not match "VOLTage:LIMit?"; each pattern spells out
    // the full path.
    if (nodes.size() != parts.size())
        return false;
    for (int i = 0; i < nodes.size(); ++i) {
        if (!NodeMatches(nodes[i], parts[i]))
            return false;
    }
    return true;
}

// A function command switches the multimeter to a reading of that function;
// empty for any other command.
QByteArray DmmReplyAfter(const QByteArray& header)
{
    // Each entry pairs a function-selecting command with the reading CONF:ALL? gives afterwards;
    // matching follows the short and long form rules, so "FUNC:RES" selects the resistance
    // reading.
    static const struct {
        const char* function;
        const char* reply;
    } functions[] = {
        {"FUNCtion:VOLTage:DC", "VOLT:DC,+1.2345V,AUTO,2V"},
        {"FUNCtion:VOLTage:AC", "VOLT:AC,+0.2301V,AUTO,2V"},
        {"FUNCtion:CURRent:DC", "CURR:DC,+12.34mA,MANU,200mA"},
        {"FUNCtion:CURRent:AC", "CURR:AC,+5.678mA,MANU,200mA"},
        {"FUNCtion:RESistance", "RES,+9.8760KOhm,AUTO,20k"},
        {"FUNCtion:CAPacitance", "CAP,+47.10nF,AUTO,200n"},
        {"FUNCtion:DIODe", "DIOD,+0.6120V,MANU,2V"},
        {"FUNCtion:CONTinuity", "CONT,+12.3Ohm,MANU,200"},
    };
    for (const auto& f : functions) {
        if (HeaderIs(header, f.function))
            return f.reply;
    }
    return {};
}

// An explicit dmm option of 0 or 1 decides; a negative value leaves it to the prefix of the model
// name.
bool ModelHasDmm(const FakePsuOptions& o)
{
    if (o.dmm >= 0)
        return o.dmm != 0;
    return o.model.startsWith(QLatin1String("SPM"));
}

// The master must not block, since the one serving thread both reads and writes it; close-on-exec
// keeps the descriptor out of programs started later.
void SetNonBlocking(int fd)
{
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
}

} // namespace

// State of one simulator: the block under mutex is shared with the public methods; master, slave,
// wake, path and thread are set by start() before the thread exists and closed by the destructor
// after the join; the block after them belongs to the serving thread alone.
struct FakePsu::Impl {
    explicit Impl(const FakePsuOptions& o)
        : opt(o), hasDmm(ModelHasDmm(o)), latencyMs(o.latencyMs), loadOhms(o.loadOhms),
          dmmReply(o.dmmReply.toUtf8())
    {
    }

    // Fixed for the simulator's life; latency, load and multimeter reply are copied out below
    // because setters can change them later.
    const FakePsuOptions opt;
    const bool hasDmm;

    mutable std::mutex mutex;
    // Signalled on each recorded line and on vanishing; waitForLine and setFault wait on it.
    mutable std::condition_variable changed;
    // Guarded by mutex.
    FakeFault fault = FakeFault::None;
    int latencyMs;
    double loadOhms;
    QByteArray dmmReply;
    std::function<void(const QString&)> lineHook;
    QStringList lines;
    // Counts every line since start and is not reset by clearReceived, so faultAfterLines and
    // vanishAfterLines count from the very first line.
    int totalLines = 0;
    double voltSet = 0;
    double currSet = 0;
    bool output = false;
    bool isVanished = false;
    bool stopping = false;

    int master = -1;
    int slave = -1;
    // An eventfd that other threads write to, so poll in serve() returns and rereads stopping and
    // fault.
    int wake = -1;
    QString path;
    std::thread thread;

    // Serving thread only.
    QByteArray input;
    // An answer held back until its due time, which models latency.
    struct Queued {
        qint64 due;
        QByteArray bytes;
    };
    std::deque<Queued> queued;
    // Bytes ready for the master, kept between passes while the terminal is full.
    QByteArray out;
    // A fixed seed makes the Garbage fault's text the same on every run.
    std::mt19937 rng{20260101u};
    quint64 streamed = 0;   // bytes of the Stream and Trickle faults so far
    qint64 nextTrickle = 0; // when the Trickle fault sends its next byte

    // The write's result is ignored: any nonzero count already wakes the poll in serve().
    void notify()
    {
        const quint64 one = 1;
        [[maybe_unused]] const ssize_t n = ::write(wake, &one, sizeof one);
    }

    // Caller holds mutex. Ohm's law with the set current as a ceiling: at 12 V and 10 ohms, i =
    // 1.2 A in mode 1; at 2 ohms the 6 A exceed a 1.5 A setting, so i = 1.5 A, v = 1.5 × 2 = 3 V
    // and mode 2; exactly at the limit (8 ohms) stays mode 1, since the check is strictly greater.
    void measure(double& v, double& i, int& mode) const
    {
        if (!output) {
            v = i = 0;
            mode = 0;
            return;
        }
        if (loadOhms <= 0) { // a short: all the set current, no voltage
            v = 0;
            i = currSet;
            mode = 2;
            return;
        }
        i = voltSet / loadOhms;
        v = voltSet;
        mode = 1;
        if (i > currSet) {
            i = currSet;
            v = currSet * loadOhms;
            mode = 2;
        }
    }

    // Power is the product after clamping, so the constant-current case above reports 3 × 1.5 =
    // 4.5 W; the three OFF fields never change.
    QByteArray measurementLine() const
    {
        double v, i;
        int mode;
        measure(v, i, mode);
        return Fixed3(v) + ',' + Fixed3(i) + ',' + Fixed3(v * i) + ",OFF,OFF,OFF," + QByteArray::number(mode);
    }

    // The override replaces the whole comma-joined identity.
    QByteArray identity() const
    {
        if (opt.useIdnOverride)
            return opt.idnOverride.toUtf8();
        return (opt.maker + ',' + opt.model + ',' + opt.serial + ',' + opt.firmware).toUtf8();
    }

    // Letters only: no number, no maker name, no line end.
    static QByteArray wideField()
    {
        // A 'W' at every seventh index starting at 0, so the field begins with 'W' and contains no
        // digit, comma or line end.
        QByteArray field(WideFieldBytes, 'x');
        for (int k = 0; k < field.size(); k += 7)
            field[k] = 'W';
        return field;
    }

    // The measurement answers of the Wide fault.
    QByteArray wideReply(const QByteArray& header, const QByteArray& normal) const
    {
        // On a multimeter model only the multimeter value widens; on a plain model only the
        // measurement's first field, and mid from the first comma keeps ",0.000,..." so the rest
        // reads as usual.
        if (HeaderIs(header, "CONFigure:ALL?") && hasDmm)
            return "VOLT:DC," + wideField() + ",AUTO,2V";
        if (HeaderIs(header, "MEASure:ALL:INFO?") && !hasDmm)
            return wideField() + normal.mid(normal.indexOf(','));
        return normal;
    }

    // Bytes of the Stream and Trickle faults: digits and letters, never a
    // line end.
    static char streamByte(quint64 n) { return "0123456789.abcdefghij"[n % 21]; }

    // The upper bound sizeof text - 2 is the last letter's index, so the closing NUL is never
    // picked; from the second byte on, one draw in four is a byte from 0x80 to 0xff, which is
    // never '\r' or '\n'.
    QByteArray garbage()
    {
        // Letters (no 'o', so no maker name can appear), commas and binary
        // bytes, never a line end inside; the first byte is never a digit.
        static const char text[] = "abcdefghijklmnpqrstuvwxyzABCDEFGHIJKLMNPQRSTUVWXYZ,,,,";
        std::uniform_int_distribution<int> length(4, 40), pick(0, sizeof text - 2), kind(0, 3),
            binary(0x80, 0xff);
        QByteArray g;
        const int n = length(rng);
        for (int k = 0; k < n; ++k)
            g.append(k > 0 && kind(rng) == 0 ? static_cast<char>(binary(rng)) : text[pick(rng)]);
        return g;
    }

    // Carries out one command (under mutex); the answer of a query.
    QByteArray execute(const QByteArray& command)
    {
        // Matching works on the upper-cased text, so "volt 12" and "VOLT 12" are the same command.
        const QByteArray upper = command.toUpper();
        const QByteArray header = HeaderOf(upper);
        const QByteArray arg = upper.mid(header.size()).trimmed();
        bool ok = false;
        const double number = arg.toDouble(&ok); // C locale whatever the process locale

        // Settings run before any answer is chosen; "VOLTage" and "VOLTage?" differ in their '?',
        // so a query never changes a setting.
        if (HeaderIs(header, "*RST")) {
            voltSet = currSet = 0;
            output = false;
        } else if (HeaderIs(header, "VOLTage")) {
            if (ok)
                voltSet = number;
        } else if (HeaderIs(header, "CURRent")) {
            if (ok)
                currSet = number;
        } else if (HeaderIs(header, "OUTPut")) {
            // Only 1/ON and 0/OFF change the output; any other argument is ignored.
            if (arg == "1" || arg == "ON")
                output = true;
            else if (arg == "0" || arg == "OFF")
                output = false;
        } else if (const QByteArray reply = DmmReplyAfter(header); !reply.isEmpty()) {
            // A function command only chooses what CONF:ALL? answers next; it has no answer of its
            // own.
            dmmReply = reply;
        }
        // Only a header ending in '?' gets an answer.
        if (!header.endsWith('?'))
            return {};

        // Computed from the settings just applied, for the measurement queries below.
        double v, i;
        int mode;
        measure(v, i, mode);
        if (HeaderIs(header, "*IDN?"))
            return identity();
        if (HeaderIs(header, "MEASure:ALL:INFO?"))
            return measurementLine();
        // Without a multimeter CONF:ALL? falls through to the "0" answer.
        if (HeaderIs(header, "CONFigure:ALL?") && hasDmm)
            return dmmReply;
        if (HeaderIs(header, "VOLTage:LIMit?"))
            return Fixed3(opt.voltLimit);
        if (HeaderIs(header, "CURRent:LIMit?"))
            return Fixed3(opt.currLimit);
        if (HeaderIs(header, "MEASure:ALL?"))
            return Fixed3(v) + ',' + Fixed3(i) + ',' + Fixed3(v * i);
        if (HeaderIs(header, "MEASure:VOLTage?"))
            return Fixed3(v);
        if (HeaderIs(header, "MEASure:CURRent?"))
            return Fixed3(i);
        if (HeaderIs(header, "MEASure:POWer?"))
            return Fixed3(v * i);
        if (HeaderIs(header, "VOLTage?"))
            return Fixed3(voltSet);
        if (HeaderIs(header, "CURRent?"))
            return Fixed3(currSet);
        if (HeaderIs(header, "OUTPut?"))
            return output ? "1" : "0";
        if (HeaderIs(header, "SYSTem:ERRor?"))
            return "0,No error";
        if (HeaderIs(header, "*OPC?"))
            return "1";
        // Any other query, known or not, answers "0", so without a fault no query goes unanswered.
        return "0";
    }

    // Runs on the serving thread for each line without its '\n'; one trailing '\r' is removed, so
    // CR LF and LF line ends both work.
    void handleLine(QByteArray line)
    {
        if (line.endsWith('\r'))
            line.chop(1);
        if (opt.logReceived)
            std::fprintf(stderr, "%s\n", line.constData());
        // The hook is copied under the lock and called after releasing it, so the hook may itself
        // call FakePsu methods that take the mutex.
        std::function<void(const QString&)> hook;
        {
            std::lock_guard<std::mutex> guard(mutex);
            ++totalLines;
            // With faultAfterLines 2 the third line switches to faultLater before it is executed,
            // so it is already answered under the new fault; a fault set by hand before then
            // stays.
            if (opt.faultAfterLines > 0 && totalLines == opt.faultAfterLines + 1
                && fault == FakeFault::None)
                fault = opt.faultLater;
            // From the vanishAfterLines-th line on the fault is Vanish; that line is still
            // recorded below but gets no answer.
            if (opt.vanishAfterLines > 0 && totalLines >= opt.vanishAfterLines)
                fault = FakeFault::Vanish;
            hook = lineHook;
        }
        if (hook)
            hook(QString::fromLatin1(line));

        QByteArray answer;
        int latency = 0;
        {
            std::lock_guard<std::mutex> guard(mutex);
            // Recorded together with its effect: whoever sees the line also
            // sees the set values it carried.
            lines.append(QString::fromLatin1(line));
            // The line is logged before its commands run but inside the same lock, so a waiter
            // woken here gets the mutex only after the set values are applied.
            changed.notify_all();
            // A vanishing simulator records the line but does nothing more with it.
            if (fault == FakeFault::Vanish)
                return;
            bool blankLine = false;
            // Every command is executed even under Silent, Garbage or Wide, so settings take
            // effect whatever the answer looks like.
            for (const QByteArray& part : line.split(';')) {
                const QByteArray command = part.trimmed();
                if (command.isEmpty())
                    continue;
                const QByteArray reply = execute(command);
                // Setting commands add no answer; a line with several queries gets one
                // terminator-ended answer per query, in order.
                if (!command.contains('?'))
                    continue;
                const QByteArray header = HeaderOf(command.toUpper());
                if (fault == FakeFault::Blank && HeaderIs(header, "MEASure:ALL:INFO?"))
                    blankLine = true;
                // Silent, Flood, Stream and Trickle match none of these branches, so under them no
                // query is answered.
                if (fault == FakeFault::None || fault == FakeFault::Blank)
                    answer += reply + opt.terminator;
                else if (fault == FakeFault::Wide)
                    answer += wideReply(header, reply) + opt.terminator;
                else if (fault == FakeFault::Garbage)
                    answer += garbage() + opt.terminator;
            }
            // Blank replaces the whole answer of a line holding the measurement query by one
            // terminator, dropping the answers to other queries on that line.
            if (blankLine)
                answer = opt.terminator;
            latency = latencyMs;
        }
        // The queue belongs to the serving thread, so it is filled outside the lock; the latency
        // read under the lock applies to the whole line.
        if (!answer.isEmpty())
            queued.push_back({NowMs() + latency, answer});
    }

    // Reads until the non-blocking master has nothing more or reports an error, then handles each
    // complete line; the unfinished tail stays in input for the next call.
    void readInput()
    {
        char chunk[4096];
        for (;;) {
            const ssize_t n = ::read(master, chunk, sizeof chunk);
            if (n <= 0)
                break;
            input.append(chunk, static_cast<int>(n));
        }
        int start = 0;
        // For input "A\nB\nC" this handles A and B and leaves "C".
        for (int end; (end = input.indexOf('\n', start)) >= 0; start = end + 1)
            handleLine(input.mid(start, end - start));
        input.remove(0, start);
        if (input.size() > MaxInputLine)
            input.clear();
    }

    // Writes as much as the master takes; the rest stays in out for the next pass.
    void writeOut()
    {
        while (!out.isEmpty()) {
            const ssize_t n = ::write(master, out.constData(), static_cast<size_t>(out.size()));
            if (n <= 0)
                return; // full: poll says when there is room again
            out.remove(0, static_cast<int>(n));
        }
    }

    // Closing both ends hangs up the terminal, so the program's reads and writes on it fail;
    // pending answers are discarded and a setFault waiting for the hang-up is released.
    void vanish()
    {
        ::close(master);
        ::close(slave);
        master = slave = -1;
        queued.clear();
        out.clear();
        std::lock_guard<std::mutex> guard(mutex);
        isVanished = true;
        changed.notify_all();
    }

    // Each pass reads the fault under the lock, moves due answers to out, fills out for the
    // streaming faults, writes, then sleeps in poll until input, room for output, a wake-up or the
    // next due time.
    void serve()
    {
        for (;;) {
            FakeFault now;
            {
                std::lock_guard<std::mutex> guard(mutex);
                if (stopping)
                    return;
                now = fault;
            }
            // Vanish takes effect on the next pass after it is set, by setFault or by a line;
            // master < 0 afterwards keeps it from running twice.
            if (now == FakeFault::Vanish && master >= 0)
                vanish();
            const qint64 t = NowMs();
            // A due answer is dropped whole once out already holds the cap, so no answer is ever
            // cut in the middle.
            while (!queued.empty() && queued.front().due <= t) {
                if (out.size() < MaxPendingOutput)
                    out += queued.front().bytes;
                queued.pop_front();
            }
            // Flood refills only once out has drained, with about 4 KiB of whole measurement lines
            // carrying the values current at the refill.
            if (master >= 0 && now == FakeFault::Flood && out.isEmpty()) {
                QByteArray line;
                {
                    std::lock_guard<std::mutex> guard(mutex);
                    line = measurementLine() + opt.terminator;
                }
                while (out.size() < 4096)
                    out += line;
            }
            // streamed numbers the bytes, so the repeating pattern carries on across refills.
            if (master >= 0 && now == FakeFault::Stream && out.isEmpty()) {
                while (out.size() < 4096)
                    out += streamByte(streamed++);
            }
            if (master >= 0 && now == FakeFault::Trickle && t >= nextTrickle) {
                // Nothing is saved up while the port is full, so no burst
                // follows a pause of the reader.
                if (out.isEmpty())
                    out += streamByte(streamed++);
                // The next byte is due one millisecond from this pass, which holds Trickle near
                // one byte per millisecond.
                nextTrickle = t + 1;
            }
            if (master >= 0)
                writeOut();

            // The eventfd is always watched; after vanish the master is left out, as poll is then
            // given only the first entry.
            pollfd fds[2] = {{wake, POLLIN, 0}, {master, POLLIN, 0}};
            // Flooding goes on whenever there is room, also after the last
            // batch went out whole.
            if (!out.isEmpty() || now == FakeFault::Flood || now == FakeFault::Stream)
                fds[1].events |= POLLOUT;
            // Without due answers or Trickle, poll sleeps until a descriptor is ready or a wake-up
            // arrives.
            int timeout = -1;
            if (!queued.empty())
                timeout = static_cast<int>(std::max<qint64>(0, queued.front().due - NowMs()));
            if (now == FakeFault::Trickle && master >= 0) {
                const int untilByte = static_cast<int>(std::max<qint64>(0, nextTrickle - NowMs()));
                timeout = timeout < 0 ? untilByte : std::min(timeout, untilByte);
            }
            // A failed poll, such as one cut short by a signal, just starts a new pass.
            if (::poll(fds, master >= 0 ? 2 : 1, timeout) < 0)
                continue;
            // Reading resets the eventfd's count so that the next poll blocks again.
            if (fds[0].revents) {
                quint64 count;
                [[maybe_unused]] const ssize_t n = ::read(wake, &count, sizeof count);
            }
            // Only input leads to line handling; room for output is used by writeOut at the top of
            // the next pass.
            if (master >= 0 && (fds[1].revents & POLLIN))
                readInput();
        }
    }
};

FakePsu::FakePsu(const FakePsuOptions& options) : d(std::make_unique<Impl>(options)) {}

// stopping is set under the lock and the eventfd written so that poll returns and serve() sees it;
// descriptors are closed only after the join, because serve() uses them.
FakePsu::~FakePsu()
{
    if (d->thread.joinable()) {
        {
            std::lock_guard<std::mutex> guard(d->mutex);
            d->stopping = true;
        }
        d->notify();
        d->thread.join();
    }
    // vanish() may already have set master and slave to -1; those are skipped.
    for (int fd : {d->master, d->slave, d->wake}) {
        if (fd >= 0)
            ::close(fd);
    }
}

// Calling start() again while running does nothing and returns true.
bool FakePsu::start()
{
    if (d->thread.joinable())
        return true;
    if (::openpty(&d->master, &d->slave, nullptr, nullptr, nullptr) != 0)
        return false;
    char name[256] = {};
    termios tio;
    // The eventfd exists before the thread, since notify() and the poll in serve() need it from
    // the first moment.
    d->wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (d->wake < 0 || ::ttyname_r(d->slave, name, sizeof name) != 0 || ::tcgetattr(d->slave, &tio) != 0)
        return false;
    // Raw on the slave, so that the program's bytes and ours pass unchanged
    // (no echo, no CR to LF) whatever the program does with the port.
    ::cfmakeraw(&tio);
    // With VMIN 1 and VTIME 0 a blocking read on the slave waits for at least one byte, with no
    // timer.
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    if (::tcsetattr(d->slave, TCSANOW, &tio) != 0)
        return false;
    // Only the master is non-blocking; the slave stays open here, so the terminal remains in place
    // while no program has the path open.
    SetNonBlocking(d->master);
    ::fcntl(d->slave, F_SETFD, FD_CLOEXEC);
    d->path = QString::fromLocal8Bit(name);
    // From here on input, queued and out belong to the serving thread.
    d->thread = std::thread([this] { d->serve(); });
    return true;
}

QString FakePsu::devicePath() const { return d->path; }

// Once Vanish is set or done no other fault is accepted, so a vanished simulator stays gone.
void FakePsu::setFault(FakeFault fault)
{
    std::unique_lock<std::mutex> lock(d->mutex);
    if (d->isVanished || d->fault == FakeFault::Vanish)
        return;
    d->fault = fault;
    lock.unlock();
    d->notify();
    // Setting Vanish waits until the serving thread has closed the terminal, so the caller finds
    // it hung up as soon as this returns.
    if (fault == FakeFault::Vanish && d->thread.joinable()) {
        lock.lock();
        d->changed.wait(lock, [this] { return d->isVanished; });
    }
}

// Negative latency counts as none; it applies to lines handled after this call.
void FakePsu::setLatency(int ms)
{
    std::lock_guard<std::mutex> guard(d->mutex);
    d->latencyMs = std::max(0, ms);
}

// A load of 0 or less measures as a short.
void FakePsu::setLoad(double ohms)
{
    std::lock_guard<std::mutex> guard(d->mutex);
    d->loadOhms = ohms;
}

void FakePsu::setDmmReply(const QString& reply)
{
    std::lock_guard<std::mutex> guard(d->mutex);
    d->dmmReply = reply.toUtf8();
}

// The hook runs on the serving thread for each line, before the line is recorded or executed.
void FakePsu::setLineHook(std::function<void(const QString& line)> hook)
{
    std::lock_guard<std::mutex> guard(d->mutex);
    d->lineHook = std::move(hook);
}

QStringList FakePsu::received() const
{
    std::lock_guard<std::mutex> guard(d->mutex);
    return d->lines;
}

void FakePsu::clearReceived()
{
    std::lock_guard<std::mutex> guard(d->mutex);
    d->lines.clear();
}

// Counts exact matches of whole lines, empty ones included.
int FakePsu::countReceived(const QString& line) const
{
    std::lock_guard<std::mutex> guard(d->mutex);
    return static_cast<int>(d->lines.count(line));
}

// Checks the log, then spends slices of about 5 ms in the Qt event loop when an application
// exists, so signals still arrive while a test waits here, and on the condition variable, until
// the line is logged or the deadline passes; a line logged earlier and not cleared counts at once.
bool FakePsu::waitForLine(const QString& line, int timeoutMs) const
{
    const qint64 deadline = NowMs() + timeoutMs;
    std::unique_lock<std::mutex> lock(d->mutex);
    for (;;) {
        if (d->lines.contains(line))
            return true;
        if (NowMs() >= deadline)
            return false;
        if (QCoreApplication::instance()) {
            lock.unlock();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            lock.lock();
            if (d->lines.contains(line))
                return true;
        }
        d->changed.wait_for(lock, std::chrono::milliseconds(5));
    }
}

bool FakePsu::vanished() const
{
    std::lock_guard<std::mutex> guard(d->mutex);
    return d->isVanished;
}

// CPU time of the serving thread alone, from its per-thread clock; 0 when the thread is not
// running or the clock cannot be read.
double FakePsu::serveCpuSeconds() const
{
    if (!d->thread.joinable())
        return 0;
    clockid_t clock;
    timespec used{};
    // native_handle is not const, so this const method casts const away to reach it; the thread
    // itself is left unchanged.
    if (::pthread_getcpuclockid(const_cast<std::thread&>(d->thread).native_handle(), &clock) != 0
        || ::clock_gettime(clock, &used) != 0)
        return 0;
    return double(used.tv_sec) + double(used.tv_nsec) / 1e9;
}

double FakePsu::setVoltage() const
{
    std::lock_guard<std::mutex> guard(d->mutex);
    return d->voltSet;
}

double FakePsu::setCurrent() const
{
    std::lock_guard<std::mutex> guard(d->mutex);
    return d->currSet;
}

bool FakePsu::outputOn() const
{
    std::lock_guard<std::mutex> guard(d->mutex);
    return d->output;
}
