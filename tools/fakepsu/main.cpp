// fake-psu: the simulated power supply as a program. Prints the device path
// of its pseudo-terminal as the first line on stdout and serves until SIGINT
// or SIGTERM (or, with --exit-on-eof, until stdin ends).

#include "fakepsu/fakepsu.h"

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

// Printed to stdout for --help, and to stderr after the error message and a blank line when
// parsing fails.
const char Usage[] =
    "Usage: fake-psu [options]\n"
    "Simulated laboratory power supply on a pseudo-terminal. The first line on\n"
    "stdout is the device path; it serves until SIGINT or SIGTERM.\n"
    "Options (--name value or --name=value):\n"
    "  --model NAME        model in the identity answer (default SPE6103);\n"
    "                      names starting with SPM carry a multimeter\n"
    "  --maker NAME        maker in the identity answer (default OWON)\n"
    "  --serial TEXT       serial number (default SN20260001)\n"
    "  --firmware TEXT     firmware version (default FV1.2.3)\n"
    "  --idn TEXT          the whole answer to *IDN? instead of the four fields\n"
    "  --terminator T      answer line end: cr, lf or crlf (default crlf)\n"
    "  --latency MS        delay before every answer (default 0)\n"
    "  --load OHMS         resistive load on the output (default 10; 0 is a short)\n"
    "  --fault F           none, silent, garbage, flood, vanish, blank, stream,\n"
    "                      trickle or wide (default none); blank answers the\n"
    "                      measurement query with an empty line and everything\n"
    "                      else as usual; stream sends bytes without line ends\n"
    "                      without pause, trickle one such byte per millisecond;\n"
    "                      wide answers the measurement query with a 60 KB field\n"
    "                      that is no number\n"
    "  --fault-after N     answer normally until N lines were received, then take\n"
    "                      up the fault (so that identification still works)\n"
    "  --vanish-after N    close the pseudo-terminal after N received lines\n"
    "  --log               echo every received line to stderr\n"
    "  --exit-on-eof       also end when stdin reaches end-of-file\n"
    "  --help              this text\n"
    "Models the controller knows (any other name is identified as unsupported):\n"
    "  without multimeter: DSP3005 DSP3010 DSP6010\n"
    "                      SPE3051 SPE3102 SPE6102 SPE6053 SPE3103 SPE6103\n"
    "                      SP3051 SP3101 SP6101 SP6053 SP3103 SP6103\n"
    "  with multimeter:    SPM3051 SPM3103 SPM6053 SPM6103\n";

// Holds everything the command line sets. The fault is kept apart from psu so that main can either
// set it after start or hand it over as faultLater.
struct Args {
    FakePsuOptions psu;
    FakeFault fault = FakeFault::None;
    // Set by --exit-on-eof; it makes the poll loop in main watch stdin as well.
    bool exitOnEof = false;
    bool help = false;
};

// Accepts only text that toInt parses completely and that is not negative, so both "-5" and "12ms"
// fail. The caller's value is overwritten even when parsing fails.
bool ToInt(const QByteArray& text, int& out)
{
    bool ok = false;
    out = text.toInt(&ok);
    return ok && out >= 0;
}

bool ToDouble(const QByteArray& text, double& out)
{
    bool ok = false;
    out = text.toDouble(&ok); // C locale
    return ok;
}

// Applies one option; false with a message when its value is not usable.
bool Apply(const QByteArray& name, const QByteArray& value, Args& a, QByteArray& error)
{
    // Free-text options such as model and serial are decoded from argv in the local 8-bit
    // encoding.
    const QString text = QString::fromLocal8Bit(value);
    if (name == "model") {
        a.psu.model = text;
    } else if (name == "maker") {
        a.psu.maker = text;
    } else if (name == "serial") {
        a.psu.serial = text;
    } else if (name == "firmware") {
        a.psu.firmware = text;
    } else if (name == "idn") {
        a.psu.idnOverride = text;
        a.psu.useIdnOverride = true;
    } else if (name == "terminator") {
        // An unknown terminator sets only the error and leaves the earlier terminator unchanged.
        if (value == "cr")
            a.psu.terminator = "\r";
        else if (value == "lf")
            a.psu.terminator = "\n";
        else if (value == "crlf")
            a.psu.terminator = "\r\n";
        else
            error = "--terminator takes cr, lf or crlf";
    } else if (name == "latency") {
        if (!ToInt(value, a.psu.latencyMs))
            error = "--latency takes whole milliseconds";
    } else if (name == "load") {
        if (!ToDouble(value, a.psu.loadOhms))
            error = "--load takes a number of ohms";
    } else if (name == "fault-after") {
        if (!ToInt(value, a.psu.faultAfterLines))
            error = "--fault-after takes a number of lines";
    } else if (name == "vanish-after") {
        if (!ToInt(value, a.psu.vanishAfterLines))
            error = "--vanish-after takes a number of lines";
    } else if (name == "fault") {
        static const struct {
            const char* name;
            FakeFault fault;
        } faults[] = {{"none", FakeFault::None}, {"silent", FakeFault::Silent},
                      {"garbage", FakeFault::Garbage}, {"flood", FakeFault::Flood},
                      {"vanish", FakeFault::Vanish}, {"blank", FakeFault::Blank},
                      {"stream", FakeFault::Stream}, {"trickle", FakeFault::Trickle},
                      {"wide", FakeFault::Wide}};
        // The error is set first and cleared only when a name matches. For example, "--fault=wide"
        // matches the last entry and Apply succeeds, while "--fault=loud" keeps the error and
        // Apply returns false.
        error = "--fault takes none, silent, garbage, flood, vanish, blank, stream, trickle "
                "or wide";
        for (const auto& f : faults) {
            if (value == f.name) {
                a.fault = f.fault;
                error.clear();
            }
        }
    } else {
        error = "unknown option --" + name;
    }
    // Each branch signals failure only by setting error, so an empty error means the option was
    // applied.
    return error.isEmpty();
}

// Reads argv from index 1. Each option is either --name=value or --name value, and in the second
// form the next argument is taken as the value whatever it looks like, so "--model --log" sets the
// model to "--log". Parsing stops at the first error.
bool Parse(int argc, char** argv, Args& a, QByteArray& error)
{
    for (int i = 1; i < argc; ++i) {
        QByteArray arg(argv[i]);
        // A bare "--" or any argument without the prefix ends parsing with an error.
        if (!arg.startsWith("--") || arg.size() == 2) {
            error = "unexpected argument " + arg;
            return false;
        }
        arg.remove(0, 2);
        const int eq = arg.indexOf('=');
        const QByteArray name = eq < 0 ? arg : arg.left(eq);
        // The three flags are matched by name before any value is sought, so "--log=x" counts as
        // --log and "=x" is ignored.
        if (name == "help" || name == "log" || name == "exit-on-eof") {
            // Flags are combined with OR, so giving one twice has the same effect as giving it
            // once.
            a.help |= name == "help";
            a.psu.logReceived |= name == "log";
            a.exitOnEof |= name == "exit-on-eof";
            continue;
        }
        QByteArray value;
        if (eq >= 0) {
            value = arg.mid(eq + 1);
        } else if (i + 1 < argc) {
            value = argv[++i];
        } else {
            error = "--" + name + " needs a value";
            return false;
        }
        if (!Apply(name, value, a, error))
            return false;
    }
    return true;
}

} // namespace

// Exits with 2 on a bad command line, 1 when the signalfd or the pseudo-terminal cannot be set up,
// and 0 otherwise, including after --help.
int main(int argc, char** argv)
{
    Args args;
    QByteArray error;
    if (!Parse(argc, argv, args, error)) {
        std::fprintf(stderr, "fake-psu: %s\n\n%s", error.constData(), Usage);
        return 2;
    }
    if (args.help) {
        std::fputs(Usage, stdout);
        return 0;
    }

    // Blocked before the serving thread starts, so that it inherits the mask
    // and the signals reach only the signalfd below.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    ::signal(SIGPIPE, SIG_IGN);
    // Turns the blocked SIGINT and SIGTERM into readable events on a descriptor, so the poll loop
    // below wakes when either arrives.
    const int sigfd = ::signalfd(-1, &stopSignals, SFD_CLOEXEC);
    if (sigfd < 0) {
        std::perror("fake-psu: signalfd");
        return 1;
    }

    // With --fault-after the simulator takes the fault up by itself.
    if (args.psu.faultAfterLines > 0) {
        // With no --fault-after, the fault is instead set just after start and after the path is
        // printed.
        args.psu.faultLater = args.fault;
        args.fault = FakeFault::None;
    }
    FakePsu psu(args.psu);
    if (!psu.start()) {
        std::perror("fake-psu: cannot open a pseudo-terminal");
        return 1;
    }
    // Flushed at once, because a parent reading stdout through a pipe would otherwise not see the
    // path until the buffer filled.
    std::printf("%s\n", psu.devicePath().toLocal8Bit().constData());
    std::fflush(stdout);
    if (args.fault != FakeFault::None)
        psu.setFault(args.fault);

    // Only the signalfd is polled unless --exit-on-eof is given. Data arriving on stdin is read
    // and thrown away, and a read of zero bytes or an error ends the loop.
    pollfd fds[2] = {{sigfd, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    for (;;) {
        // A failing poll, for instance one interrupted by a signal, is simply retried.
        if (::poll(fds, args.exitOnEof ? 2 : 1, -1) < 0)
            continue;
        // Any event on the signalfd ends serving. The pending signal is never read from it.
        if (fds[0].revents)
            break;
        if (fds[1].revents) {
            char buf[512];
            if (::read(STDIN_FILENO, buf, sizeof buf) <= 0)
                break;
        }
    }
    ::close(sigfd);
    // On return psu is destroyed, which stops serving and closes the pseudo-terminal.
    return 0;
}
