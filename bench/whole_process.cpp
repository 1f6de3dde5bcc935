// What the controller costs as a whole process, the way a bench runs it: the
// built program against the simulated instrument, its main window shown, on
// the X server in DISPLAY when there is one and on the offscreen platform
// otherwise.
//
// Cases, each a fresh process in a fresh home folder:
// - connected to a model with a multimeter (SPM3103) and to one without
//   (SPE6103), a timed program running and the graph drawing: the CPU time of
//   the whole process per measurement (from the process's own CPU clock, all
//   threads), the measurements per second (as the instrument received them),
//   the resident memory at 10 s and at the end;
// - connected with automatic measuring switched off, and not connected: CPU
//   time and wake-ups (context switches of all threads) per second;
// - start-up: from exec to the first window exposed on the screen, for the
//   program with -n and for a bare Qt window (main window and one label) built
//   beside it, with the toolkit's defaults and with its GL integration off;
//   the medians of a few alternating starts, so that the ratio comes from one
//   run;
// - the floor: the bare window repainting an image the size of the graph at
//   the measurement cadence, with nothing else to do, under the GL setting
//   that the program runs with, so that the CPU per measurement can be read
//   against what the toolkit alone costs per repaint; the ratio of the
//   program to the floor closes the table.
// The figures of a case are taken from 5 s after its start to its end.
// `whole_process --help` lists the options.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int ReportFd = 100;
constexpr int ControlFd = 101;
constexpr double WarmUpSeconds = 5;
constexpr double RssAtSeconds = 10;
// Measurements seen before the benchmark acts in the program, so that the
// link is surely running.
constexpr int MeasurementsBeforeAction = 20;

const char Usage[] =
    "Usage: whole_process [options]\n"
    "Starts the built program against the simulated instrument, case by case, on\n"
    "the X server in DISPLAY (the offscreen platform without one), and prints\n"
    "what each case costs the whole process.\n"
    "Options:\n"
    "  --seconds N      length of each case, at least 6 (default 30); the figures\n"
    "                   are taken from 5 s on\n"
    "  --starts N       alternating starts for the start-up medians (default 5)\n"
    "  --rounds N       the program cases and the floor N times in turn, each\n"
    "                   round with its ratios, then their medians (default 1):\n"
    "                   the load of a shared machine changes from minute to minute\n"
    "  --cases LIST     comma-separated, any of spm,spe,paused,idle,floor,start\n"
    "                   (default all)\n"
    "  --program PATH   the program (default ../bin/ampdesk beside this one)\n"
    "  --also PATH      a second program (another build) whose SPM3103 and SPE6103\n"
    "                   cases each follow the first one's, so that both are\n"
    "                   measured under the same load and against the same floor\n"
    "  --fake-psu PATH  the simulated instrument (default ../bin/fake-psu)\n"
    "  --bare PATH      the bare window (default bare_window beside this one)\n"
    "  --probe PATH     the preloaded probe (default libwhole_process_probe.so)\n"
    "  --server PID     also the CPU of this process (the X server) per measurement\n"
    "  --help           this text\n";

struct Options {
    std::string program;
    std::string also;
    std::string fakePsu;
    std::string bare;
    std::string probe;
    int seconds = 30;
    int starts = 5;
    int rounds = 1;
    pid_t server = 0;
    std::string cases = "spm,spe,paused,idle,floor,start";
    bool Has(const char* name) const { return ("," + cases + ",").find("," + std::string(name) + ",") != std::string::npos; }
};

// The programs running now, ended with the benchmark when it is interrupted.
volatile pid_t liveChildren[4] = {0, 0, 0, 0};

void Track(pid_t pid, bool alive)
{
    for (volatile pid_t& slot : liveChildren) {
        if (alive ? slot == 0 : slot == pid) {
            slot = alive ? pid : 0;
            return;
        }
    }
}

extern "C" void EndChildrenAndExit(int)
{
    for (volatile pid_t& slot : liveChildren) {
        if (slot > 0)
            kill(slot, SIGTERM);
    }
    _exit(130);
}

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string BesideSelf(const char* relative)
{
    const QString dir = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return QFileInfo(dir).dir().filePath(QString::fromLatin1(relative)).toStdString();
}

// A started process with the pipes the benchmark reads and writes.
struct Child {
    pid_t pid = -1;
    int out = -1;     // its stdout, when asked for
    int err = -1;     // its stderr, when asked for
    int report = -1;  // the probe's reports
    int control = -1; // requests to the probe
};

struct LaunchPlan {
    std::vector<std::string> argv;
    std::vector<std::string> env; // NAME=value, added to or replacing the benchmark's own
    bool captureOut = false;
    bool captureErr = false;
    bool probe = false;
};

void Pipe(int fds[2])
{
    if (pipe2(fds, O_CLOEXEC) != 0) {
        std::perror("pipe");
        std::exit(1);
    }
}

Child Spawn(const LaunchPlan& plan, const Options& o)
{
    int out[2] = {-1, -1}, err[2] = {-1, -1}, report[2] = {-1, -1}, control[2] = {-1, -1};
    if (plan.captureOut)
        Pipe(out);
    if (plan.captureErr)
        Pipe(err);
    if (plan.probe) {
        Pipe(report);
        Pipe(control);
    }

    // Everything the child needs is prepared before the fork.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        const std::string name = entry.substr(0, entry.find('='));
        const bool replaced = std::any_of(plan.env.begin(), plan.env.end(), [&](const std::string& s) {
            return s.compare(0, name.size() + 1, name + "=") == 0;
        });
        if (!replaced && name != "LD_PRELOAD")
            env.push_back(entry);
    }
    env.insert(env.end(), plan.env.begin(), plan.env.end());
    if (plan.probe) {
        env.push_back("LD_PRELOAD=" + o.probe);
        env.push_back("WHOLE_PROCESS_REPORT_FD=" + std::to_string(ReportFd));
        env.push_back("WHOLE_PROCESS_CONTROL_FD=" + std::to_string(ControlFd));
    }
    std::vector<char*> argv, envp;
    for (const std::string& a : plan.argv)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("fork");
        std::exit(1);
    }
    if (pid == 0) {
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(plan.captureOut ? out[1] : null, 1);
        dup2(plan.captureErr ? err[1] : null, 2);
        if (plan.probe) {
            dup2(report[1], ReportFd);
            dup2(control[0], ControlFd);
        }
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    Track(pid, true);
    Child c;
    c.pid = pid;
    if (plan.captureOut) {
        close(out[1]);
        c.out = out[0];
    }
    if (plan.captureErr) {
        close(err[1]);
        c.err = err[0];
    }
    if (plan.probe) {
        close(report[1]);
        close(control[0]);
        c.report = report[0];
        c.control = control[1];
    }
    return c;
}

void End(Child& c)
{
    if (c.pid > 0) {
        Track(c.pid, false);
        kill(c.pid, SIGTERM);
        const auto start = Clock::now();
        int status = 0;
        while (waitpid(c.pid, &status, WNOHANG) == 0) {
            if (SecondsSince(start) > 15) {
                kill(c.pid, SIGKILL);
                waitpid(c.pid, &status, 0);
                break;
            }
            usleep(10000);
        }
    }
    for (int* fd : {&c.out, &c.err, &c.report, &c.control}) {
        if (*fd >= 0)
            close(*fd);
        *fd = -1;
    }
    c.pid = -1;
}

// Reads one line from fd within `seconds`; empty when none came.
std::string ReadLine(int fd, double seconds)
{
    std::string line;
    const auto start = Clock::now();
    while (SecondsSince(start) < seconds) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0)
            continue;
        char ch = 0;
        if (read(fd, &ch, 1) != 1)
            break;
        if (ch == '\n')
            return line;
        line += ch;
    }
    return line;
}

// Lines as they arrive on a pipe, split without blocking.
class LineReader {
public:
    explicit LineReader(int fd) : m_fd(fd) {}
    int fd() const { return m_fd; }
    // Reads what is there; calls f for each complete line.
    template <typename F>
    void Drain(F&& f)
    {
        char buf[4096];
        const ssize_t n = read(m_fd, buf, sizeof buf);
        if (n <= 0)
            return;
        m_pending.append(buf, size_t(n));
        size_t start = 0;
        for (size_t nl; (nl = m_pending.find('\n', start)) != std::string::npos; start = nl + 1)
            f(m_pending.substr(start, nl - start));
        m_pending.erase(0, start);
    }

private:
    int m_fd;
    std::string m_pending;
};

double CpuSeconds(pid_t pid)
{
    clockid_t id;
    timespec ts{};
    if (clock_getcpuclockid(pid, &id) != 0 || clock_gettime(id, &ts) != 0)
        return -1;
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

double RssMegabytes(pid_t pid)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

// Context switches of every thread alive now: each one is the thread waking
// up (or being pushed off the CPU) once.
long long Wakes(pid_t pid)
{
    long long sum = 0;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile f(tasks.filePath(tid) + QStringLiteral("/status"));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : f.readAll().split('\n')) {
            if (line.startsWith("voluntary_ctxt_switches:") || line.startsWith("nonvoluntary_ctxt_switches:"))
                sum += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
        }
    }
    return sum;
}

// One thread's counters: CPU time from the scheduler's own account (finer
// than the clock ticks of /proc/.../stat) and context switches.
struct ThreadCounters {
    std::string name;
    double cpuSeconds = 0;
    long long wakes = 0;
};

// Every thread alive now, by thread id. The main thread, the one that runs
// the event loop and the windows, is named "GUI".
std::vector<std::pair<pid_t, ThreadCounters>> Threads(pid_t pid)
{
    std::vector<std::pair<pid_t, ThreadCounters>> threads;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        ThreadCounters c;
        QFile comm(tasks.filePath(tid) + QStringLiteral("/comm"));
        QFile sched(tasks.filePath(tid) + QStringLiteral("/schedstat"));
        QFile status(tasks.filePath(tid) + QStringLiteral("/status"));
        if (!comm.open(QIODevice::ReadOnly) || !sched.open(QIODevice::ReadOnly)
            || !status.open(QIODevice::ReadOnly))
            continue;
        c.name = comm.readAll().trimmed().toStdString();
        if (tid.toInt() == pid)
            c.name = "GUI";
        c.cpuSeconds = sched.readAll().split(' ').value(0).toDouble() * 1e-9;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("voluntary_ctxt_switches:") || line.startsWith("nonvoluntary_ctxt_switches:"))
                c.wakes += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
        }
        threads.emplace_back(tid.toInt(), c);
    }
    return threads;
}

// A long timed program in the configuration file, so that a started program
// runs through the whole case: 100 steps of a minute.
void WriteConfiguration(const QString& home)
{
    const QString dir = home + QStringLiteral("/.config/varnell/Quolt-PSU");
    QDir().mkpath(dir);
    QFile f(dir + QStringLiteral("/Quolt-PSU.ini"));
    if (!f.open(QIODevice::WriteOnly))
        return;
    QByteArray text = "[Curve]\n";
    for (int row = 1; row <= 100; ++row) {
        const QByteArray n = QByteArray::number(row).rightJustified(3, '0');
        text += "Duration" + n + "=60\n";
        text += "Volt" + n + "=" + QByteArray::number(1000 + (row % 10) * 500) + "\n";
        text += "Ampe" + n + "=" + QByteArray::number(100 + (row % 5) * 50) + "\n";
    }
    f.write(text);
}

// What one group of threads of the same name cost per event.
struct ThreadFigures {
    std::string name;
    int count = 0;
    double cpuMsPerEvent = 0;
    double wakesPerEvent = 0;
};

struct Figures {
    double measPerSecond = 0;
    double cpuMsPerMeas = -1;
    double cpuMsPerSecond = 0;
    double wakesPerSecond = 0;
    double wakesPerMeas = -1;
    double rss10 = -1;
    double rssEnd = -1;
    // Between measurement starts as the instrument received them, ms.
    double intervalMedian = -1;
    double intervalP99 = -1;
    double serverCpuMsPerMeas = -1;
    std::vector<ThreadFigures> threads;
    std::string note;
};

double Percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    return v[i];
}

// A case's figures from the process's own counters: a first look once the
// warm-up is over, the resident memory at 10 s, a last look at the end.
// `events` counts what the figures are per (measurements, repaints).
class Sampler {
public:
    Sampler(pid_t pid, Clock::time_point start, pid_t server = 0)
        : m_pid(pid), m_server(server), m_start(start)
    {
    }

    bool Warm() const { return m_warm; }

    void Look(long long events, Figures& fig)
    {
        const double t = SecondsSince(m_start);
        if (!m_warm && t >= WarmUpSeconds) {
            m_warm = true;
            m_t0 = t;
            m_cpu0 = CpuSeconds(m_pid);
            m_server0 = m_server > 0 ? CpuSeconds(m_server) : -1;
            m_events0 = events;
            m_wakes0 = Wakes(m_pid);
            m_threads0 = Threads(m_pid);
        }
        if (!m_sampled10 && t >= RssAtSeconds) {
            m_sampled10 = true;
            fig.rss10 = RssMegabytes(m_pid);
        }
    }

    void Finish(long long events, Figures& fig) const
    {
        const double t = SecondsSince(m_start) - m_t0;
        const double cpu = CpuSeconds(m_pid) - m_cpu0;
        const long long n = events - m_events0;
        const long long wakes = Wakes(m_pid) - m_wakes0;
        fig.rssEnd = RssMegabytes(m_pid);
        fig.measPerSecond = n / t;
        fig.cpuMsPerSecond = cpu * 1000 / t;
        fig.cpuMsPerMeas = n > 0 ? cpu * 1000 / double(n) : -1;
        fig.wakesPerSecond = double(wakes) / t;
        fig.wakesPerMeas = n > 0 ? double(wakes) / double(n) : -1;
        if (m_server > 0 && m_server0 >= 0 && n > 0)
            fig.serverCpuMsPerMeas = (CpuSeconds(m_server) - m_server0) * 1000 / double(n);
        if (n <= 0)
            return;
        // Threads born after the first look count from their start; those
        // that ended before the last look are only in the process's total.
        for (const auto& [tid, now] : Threads(m_pid)) {
            ThreadCounters before;
            for (const auto& [tid0, then] : m_threads0) {
                if (tid0 == tid)
                    before = then;
            }
            auto group = std::find_if(fig.threads.begin(), fig.threads.end(),
                                      [&](const ThreadFigures& g) { return g.name == now.name; });
            if (group == fig.threads.end())
                group = fig.threads.insert(fig.threads.end(), ThreadFigures{now.name});
            group->count += 1;
            group->cpuMsPerEvent += (now.cpuSeconds - before.cpuSeconds) * 1000 / double(n);
            group->wakesPerEvent += double(now.wakes - before.wakes) / double(n);
        }
    }

private:
    pid_t m_pid;
    pid_t m_server;
    Clock::time_point m_start;
    bool m_warm = false;
    bool m_sampled10 = false;
    double m_t0 = 0;
    double m_cpu0 = 0;
    double m_server0 = -1;
    long long m_events0 = 0;
    long long m_wakes0 = 0;
    std::vector<std::pair<pid_t, ThreadCounters>> m_threads0;
};

enum class Action { None, StartProgram, PauseMeasuring };

// One case against the simulated instrument `model` (empty: not connected).
Figures RunCase(const Options& o, const std::vector<std::string>& platformEnv, const char* model,
                Action action)
{
    Figures fig;
    QTemporaryDir home;
    WriteConfiguration(home.path());

    Child fake;
    std::optional<LineReader> fakeLog;
    std::string device;
    if (model) {
        fake = Spawn({{o.fakePsu, "--model", model, "--log"}, {}, true, true, false}, o);
        device = ReadLine(fake.out, 10);
        if (device.empty()) {
            End(fake);
            fig.note = "fake-psu did not start";
            return fig;
        }
        fakeLog.emplace(fake.err);
    }

    std::vector<std::string> env = platformEnv;
    env.push_back("HOME=" + home.path().toStdString());
    LaunchPlan plan{{o.program}, env, false, false, true};
    if (model) {
        plan.argv.insert(plan.argv.end(), {"-a", device, "-c"});
    } else {
        plan.argv.push_back("-n");
    }
    const auto start = Clock::now();
    Child app = Spawn(plan, o);
    Sampler sampler(app.pid, start, o.server);

    long long measurements = 0;
    std::vector<double> intervals;
    std::optional<Clock::time_point> lastMeasurement;
    bool acted = action == Action::None;
    std::string actionResult;

    while (SecondsSince(start) < o.seconds) {
        std::vector<pollfd> fds{{app.report, POLLIN, 0}};
        if (fakeLog)
            fds.push_back({fakeLog->fd(), POLLIN, 0});
        poll(fds.data(), nfds_t(fds.size()), 50);
        if (fds[0].revents & POLLIN) {
            char buf[64];
            const ssize_t n = read(app.report, buf, sizeof buf);
            if (n > 0 && std::memchr(buf, 'x', size_t(n)))
                actionResult = "the menu item was not found; ";
        }
        if (fakeLog && (fds[1].revents & POLLIN)) {
            fakeLog->Drain([&](const std::string& line) {
                if (line.rfind("MEAS:ALL:INFO?", 0) != 0)
                    return;
                ++measurements;
                const auto now = Clock::now();
                if (lastMeasurement && sampler.Warm())
                    intervals.push_back(std::chrono::duration<double, std::milli>(now - *lastMeasurement).count());
                lastMeasurement = now;
            });
        }
        if (!acted && measurements >= MeasurementsBeforeAction) {
            const char request = action == Action::StartProgram ? 'p' : 'm';
            if (write(app.control, &request, 1) == 1)
                acted = true;
        }
        sampler.Look(measurements, fig);
        int status = 0;
        if (waitpid(app.pid, &status, WNOHANG) == app.pid) {
            Track(app.pid, false);
            app.pid = -1;
            fig.note = "the program ended early";
            break;
        }
    }

    if (app.pid > 0) {
        sampler.Finish(measurements, fig);
        fig.intervalMedian = Percentile(intervals, 0.5);
        fig.intervalP99 = Percentile(intervals, 0.99);
        if (action == Action::StartProgram) {
            const char request = 'q';
            if (write(app.control, &request, 1) == 1)
                fig.note = "program: " + ReadLine(app.report, 2);
        }
    }
    fig.note = actionResult + fig.note;
    End(app);
    End(fake);
    return fig;
}

// The GL integration the program runs with: its own choice (none) unless the
// environment made one, which stands.
std::string ProgramGlSetting()
{
    const char* chosen = std::getenv("QT_XCB_GL_INTEGRATION");
    return chosen ? chosen : "none";
}

// The bare window repainting a graph-sized image at the measurement cadence:
// what the toolkit alone costs per repaint on this machine and display, under
// the program's GL setting, since the GL stack alone changes the memory and
// the cost of a window.
Figures RunRepaintFloor(const Options& o, const std::vector<std::string>& platformEnv)
{
    Figures fig;
    QTemporaryDir home;
    std::vector<std::string> env = platformEnv;
    env.push_back("HOME=" + home.path().toStdString());
    env.push_back("QT_XCB_GL_INTEGRATION=" + ProgramGlSetting());
    const auto start = Clock::now();
    Child bare = Spawn({{o.bare, "--repaint"}, env, true, false, false}, o);
    Sampler sampler(bare.pid, start, o.server);
    long long paints = 0;
    while (SecondsSince(start) < o.seconds) {
        pollfd p{bare.out, POLLIN, 0};
        if (poll(&p, 1, 50) > 0) {
            char buf[256];
            const ssize_t n = read(bare.out, buf, sizeof buf);
            if (n <= 0) {
                fig.note = "the bare window ended early";
                break;
            }
            paints += n;
        }
        sampler.Look(paints, fig);
    }
    if (fig.note.empty()) {
        sampler.Finish(paints, fig);
        fig.note = "repaints/s and CPU per repaint";
    }
    End(bare);
    return fig;
}

// Seconds from exec to the first exposed window; negative when none showed.
double StartUp(const Options& o, std::vector<std::string> env, std::vector<std::string> argv)
{
    QTemporaryDir home;
    env.push_back("HOME=" + home.path().toStdString());
    const auto start = Clock::now();
    Child c = Spawn({std::move(argv), env, false, false, true}, o);
    double seconds = -1;
    while (SecondsSince(start) < 20) {
        pollfd p{c.report, POLLIN, 0};
        if (poll(&p, 1, 100) > 0) {
            char ch = 0;
            if (read(c.report, &ch, 1) != 1)
                break;
            if (ch == 'S') {
                seconds = SecondsSince(start);
                break;
            }
        }
    }
    End(c);
    return seconds;
}

double Median(std::vector<double> v)
{
    v.erase(std::remove_if(v.begin(), v.end(), [](double x) { return x < 0; }), v.end());
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string Figure(double value, const char* format)
{
    if (value < 0)
        return "-";
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

void PrintCase(const char* name, const Figures& f, bool perMeasurement)
{
    const std::string meas = perMeasurement ? Figure(f.cpuMsPerMeas, "%.3f") : "-";
    std::printf("%-36s %7.2f %10s %9.2f %8.1f %9.1f %9.1f %7s %7s  %s\n", name, f.measPerSecond,
                meas.c_str(), f.cpuMsPerSecond, f.wakesPerSecond, f.rss10, f.rssEnd,
                Figure(f.intervalMedian, "%.1f").c_str(), Figure(f.intervalP99, "%.1f").c_str(),
                f.note.c_str());
    if (perMeasurement && f.cpuMsPerMeas >= 0) {
        std::string line = "  per event: " + Figure(f.wakesPerMeas, "%.2f") + " wakes";
        if (f.serverCpuMsPerMeas >= 0)
            line += ", X server " + Figure(f.serverCpuMsPerMeas, "%.3f") + " ms";
        for (const ThreadFigures& t : f.threads) {
            line += "; " + t.name + (t.count > 1 ? " (" + std::to_string(t.count) + ")" : "") + " "
                + Figure(t.cpuMsPerEvent, "%.3f") + " ms " + Figure(t.wakesPerEvent, "%.2f")
                + " wakes";
        }
        std::printf("%s\n", line.c_str());
    }
    std::fflush(stdout);
}

void PrintRatio(const char* name, const Figures& program, const Figures& floor)
{
    if (program.cpuMsPerMeas > 0 && floor.cpuMsPerMeas > 0)
        std::printf("%-36s %.2f (%.3f / %.3f ms)\n", name, program.cpuMsPerMeas / floor.cpuMsPerMeas,
                    program.cpuMsPerMeas, floor.cpuMsPerMeas);
}

bool Executable(const std::string& path)
{
    return access(path.c_str(), X_OK) == 0;
}

// Exits with the usage text for --help (code 0) and for anything it does not
// know or a value missing (code 2).
Options ParseOptions(int argc, char** argv)
{
    Options o;
    o.program = BesideSelf("../bin/ampdesk");
    o.fakePsu = BesideSelf("../bin/fake-psu");
    o.bare = BesideSelf("bare_window");
    o.probe = BesideSelf("libwhole_process_probe.so");
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--help" || name == "-h") {
            std::fputs(Usage, stdout);
            std::exit(0);
        }
        std::string* text = nullptr;
        int* number = nullptr;
        if (name == "--program")
            text = &o.program;
        else if (name == "--also")
            text = &o.also;
        else if (name == "--fake-psu")
            text = &o.fakePsu;
        else if (name == "--bare")
            text = &o.bare;
        else if (name == "--probe")
            text = &o.probe;
        else if (name == "--cases")
            text = &o.cases;
        else if (name == "--seconds")
            number = &o.seconds;
        else if (name == "--starts")
            number = &o.starts;
        else if (name == "--rounds")
            number = &o.rounds;
        const bool known = text || number || name == "--server";
        if (!known || i + 1 >= argc) {
            std::fprintf(stderr, "whole_process: %s %s\n%s", name.c_str(),
                         known ? "needs a value" : "is not an option", Usage);
            std::exit(2);
        }
        const char* value = argv[++i];
        if (text)
            *text = value;
        else if (number)
            *number = std::atoi(value);
        else
            o.server = std::atoi(value);
    }
    o.seconds = std::max(6, o.seconds);
    o.starts = std::max(1, o.starts);
    o.rounds = std::max(1, o.rounds);
    return o;
}

} // namespace

int main(int argc, char** argv)
{
    signal(SIGINT, EndChildrenAndExit);
    signal(SIGTERM, EndChildrenAndExit);
    const Options o = ParseOptions(argc, argv);
    for (const std::string& path : {o.program, o.fakePsu, o.bare, o.also}) {
        if (!path.empty() && !Executable(path)) {
            std::fprintf(stderr, "whole_process: %s is not there\n", path.c_str());
            return 1;
        }
    }
    // Absolute, because the programs run in their own home folders.
    const std::string probe = QFileInfo(QString::fromStdString(o.probe)).absoluteFilePath().toStdString();
    Options opts = o;
    opts.probe = probe;

    const char* display = std::getenv("DISPLAY");
    std::vector<std::string> platformEnv;
    std::string platform;
    if (const char* chosen = std::getenv("QT_QPA_PLATFORM"); chosen && *chosen) {
        platform = chosen;
    } else if (display && *display) {
        platform = std::string("xcb (DISPLAY ") + display + ")";
    } else {
        platform = "offscreen";
        platformEnv.push_back("QT_QPA_PLATFORM=offscreen");
    }
    std::printf("whole_process: %s, GL integration %s, %d s per case, figures from %.0f s on\n",
                platform.c_str(), ProgramGlSetting().c_str(), o.seconds, WarmUpSeconds);
    std::printf("%-36s %7s %10s %9s %8s %9s %9s %7s %7s\n", "case", "meas/s", "CPU ms/m",
                "CPU ms/s", "wakes/s", "RSS10 MB", "RSSend MB", "int med", "int p99");
    std::fflush(stdout);

    Options alsoOpts = opts;
    alsoOpts.program = o.also;
    // Ratios of each round: SPM3103, SPM3103 --also, SPE6103, SPE6103 --also.
    std::vector<double> ratios[4];
    for (int round = 1; round <= o.rounds; ++round) {
        if (o.rounds > 1)
            std::printf("round %d of %d\n", round, o.rounds);
        Figures spm, spe, alsoSpm, alsoSpe, floor;
        if (o.Has("spm")) {
            spm = RunCase(opts, platformEnv, "SPM3103", Action::StartProgram);
            PrintCase("SPM3103 (multimeter), program run", spm, true);
            if (!o.also.empty()) {
                alsoSpm = RunCase(alsoOpts, platformEnv, "SPM3103", Action::StartProgram);
                PrintCase("  the same, --also program", alsoSpm, true);
            }
        }
        if (o.Has("spe")) {
            spe = RunCase(opts, platformEnv, "SPE6103", Action::StartProgram);
            PrintCase("SPE6103, program run", spe, true);
            if (!o.also.empty()) {
                alsoSpe = RunCase(alsoOpts, platformEnv, "SPE6103", Action::StartProgram);
                PrintCase("  the same, --also program", alsoSpe, true);
            }
        }
        if (round == 1 && o.Has("paused"))
            PrintCase("SPM3103, measuring switched off",
                      RunCase(opts, platformEnv, "SPM3103", Action::PauseMeasuring), false);
        if (round == 1 && o.Has("idle"))
            PrintCase("not connected (-n)", RunCase(opts, platformEnv, nullptr, Action::None),
                      false);
        if (o.Has("floor")) {
            floor = RunRepaintFloor(opts, platformEnv);
            PrintCase("bare window, graph-sized repaints", floor, true);
            std::printf("CPU per measurement / floor's CPU per repaint:\n");
            const Figures* cases[] = {&spm, &alsoSpm, &spe, &alsoSpe};
            const char* names[] = {"  SPM3103", "  SPM3103, --also program", "  SPE6103",
                                   "  SPE6103, --also program"};
            for (int i = 0; i < 4; ++i) {
                if (cases[i]->cpuMsPerMeas > 0 && floor.cpuMsPerMeas > 0) {
                    PrintRatio(names[i], *cases[i], floor);
                    ratios[i].push_back(cases[i]->cpuMsPerMeas / floor.cpuMsPerMeas);
                }
            }
            std::fflush(stdout);
        }
    }
    if (o.rounds > 1 && o.Has("floor")) {
        std::printf("median of the rounds' ratios:\n");
        const char* names[] = {"SPM3103", "SPM3103, --also program", "SPE6103",
                               "SPE6103, --also program"};
        for (int i = 0; i < 4; ++i) {
            if (!ratios[i].empty())
                std::printf("  %-34s %.2f\n", names[i], Median(ratios[i]));
        }
        std::fflush(stdout);
    }
    if (!o.Has("start"))
        return 0;

    std::vector<double> program, bare, bareNoGl;
    std::vector<std::string> noGl = platformEnv;
    noGl.push_back("QT_XCB_GL_INTEGRATION=none");
    for (int i = 0; i < o.starts; ++i) {
        program.push_back(StartUp(opts, platformEnv, {o.program, "-n"}));
        bare.push_back(StartUp(opts, platformEnv, {o.bare}));
        bareNoGl.push_back(StartUp(opts, noGl, {o.bare}));
    }
    const double p = Median(program) * 1000, b = Median(bare) * 1000, bn = Median(bareNoGl) * 1000;
    std::printf("start-up to the first exposed window, median of %d:\n", o.starts);
    std::printf("  program -n                      %7.1f ms\n", p);
    std::printf("  bare window                     %7.1f ms   program / bare %.2f\n", b, b > 0 ? p / b : 0);
    std::printf("  bare window, GL integration off %7.1f ms   program / bare %.2f\n", bn, bn > 0 ? p / bn : 0);
    return 0;
}
