#include "platform/termsignal.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int SignalCount = 5;
const int EndSignals[SignalCount] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGPIPE};
// The actions the notifier replaced, given back when it goes.
struct sigaction formerActions[SignalCount];
bool installed[SignalCount] = {};

// The handler may only do async-signal-safe work: it writes one byte into a
// pipe that the event loop watches.
int signalPipe[2] = {-1, -1};
volatile sig_atomic_t endRequested = 0;

// The signal stays blocked until the handler returns; then its default
// action ends the process.
void endByDefaultAction(int signal)
{
    struct sigaction standard = {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    ::sigaction(signal, &standard, nullptr);
    ::raise(signal);
}

// A PIPE that a write of this process raised names this process as its
// sender; one that another process sent names that one.
bool sentByAnotherProcess(const siginfo_t* info)
{
    return info && info->si_code <= 0 && info->si_pid != ::getpid();
}

// Until a notifier takes PIPE over.
void onPipeSignal(int signal, siginfo_t* info, void*)
{
    if (sentByAnotherProcess(info))
        endByDefaultAction(signal);
}

void onEndSignal(int signal, siginfo_t* info, void*)
{
    // The write that raised it fails with EPIPE and says so itself.
    if (signal == SIGPIPE && !sentByAnotherProcess(info))
        return;
    if (endRequested) {
        if (signal != SIGHUP)
            endByDefaultAction(signal);
        return;
    }
    endRequested = 1;
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
    errno = saved;
}

} // namespace

TermSignalNotifier::TermSignalNotifier(QObject* parent) : QObject(parent)
{
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        qWarning("TERM, INT, HUP and QUIT will end the program at once: no pipe for them");
        return;
    }
    endRequested = 0;
    m_notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TermSignalNotifier::readSignal);

    struct sigaction action = {};
    action.sa_sigaction = onEndSignal;
    // The end signals wait for each other's handler, so that two at once are
    // still a first and a second.
    sigemptyset(&action.sa_mask);
    for (const int signal : EndSignals)
        sigaddset(&action.sa_mask, signal);
    action.sa_flags = SA_RESTART | SA_SIGINFO;
    for (int i = 0; i < SignalCount; ++i) {
        installed[i] = ::sigaction(EndSignals[i], nullptr, &formerActions[i]) == 0
                       && !((formerActions[i].sa_flags & SA_SIGINFO) == 0
                            && formerActions[i].sa_handler == SIG_IGN)
                       && ::sigaction(EndSignals[i], &action, nullptr) == 0;
    }
}

TermSignalNotifier::~TermSignalNotifier()
{
    if (!m_notifier)
        return;
    for (int i = 0; i < SignalCount; ++i) {
        if (installed[i])
            ::sigaction(EndSignals[i], &formerActions[i], nullptr);
        installed[i] = false;
    }
    delete m_notifier;
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
    signalPipe[0] = signalPipe[1] = -1;
}

void TermSignalNotifier::readSignal()
{
    char buffer[16];
    while (::read(signalPipe[0], buffer, sizeof buffer) > 0) {
    }
    emit terminateRequested();
}

void KeepRunningOnBrokenPipes()
{
    struct sigaction former = {};
    if (::sigaction(SIGPIPE, nullptr, &former) != 0
        || ((former.sa_flags & SA_SIGINFO) == 0 && former.sa_handler == SIG_IGN))
        return;
    // A handler rather than ignoring the signal: programs started from here
    // get the default action back, where an ignored PIPE would be inherited.
    struct sigaction action = {};
    action.sa_sigaction = onPipeSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_SIGINFO;
    ::sigaction(SIGPIPE, &action, nullptr);
}

void IgnoreFileSizeSignal()
{
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, nullptr);
}
