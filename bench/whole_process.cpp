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
//   the measurement cadence, with nothing else to do, so that the CPU per
//   measurement can be read against what the toolkit alone costs per repaint.
// The figures of a case are taken from 5 s after its start to its end.
//
//   whole_process [--seconds N] [--starts N] [--program PATH] [--fake-psu PATH]
//                 [--bare PATH] [--probe PATH] [--cases spm,spe,paused,idle,floor,start]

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

struct Options {
    std::string program;
    std::string fakePsu;
    std::string bare;
    std::string probe;
    int seconds = 30;
    int starts = 5;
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

struct Figures {
    double measPerSecond = 0;
    double cpuMsPerMeas = -1;
    double cpuMsPerSecond = 0;
    double wakesPerSecond = 0;
    double rss10 = -1;
    double rssEnd = -1;
    std::string note;
};

// A case's figures from the process's own counters: a first look once the
// warm-up is over, the resident memory at 10 s, a last look at the end.
// `events` counts what the figures are per (measurements, repaints).
class Sampler {
public:
    Sampler(pid_t pid, Clock::time_point start) : m_pid(pid), m_start(start) {}

    void Look(long long events, Figures& fig)
    {
        const double t = SecondsSince(m_start);
        if (!m_warm && t >= WarmUpSeconds) {
            m_warm = true;
            m_t0 = t;
            m_cpu0 = CpuSeconds(m_pid);
            m_events0 = events;
            m_wakes0 = Wakes(m_pid);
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
        fig.rssEnd = RssMegabytes(m_pid);
        fig.measPerSecond = n / t;
        fig.cpuMsPerSecond = cpu * 1000 / t;
        fig.cpuMsPerMeas = n > 0 ? cpu * 1000 / double(n) : -1;
        fig.wakesPerSecond = double(Wakes(m_pid) - m_wakes0) / t;
    }

private:
    pid_t m_pid;
    Clock::time_point m_start;
    bool m_warm = false;
    bool m_sampled10 = false;
    double m_t0 = 0;
    double m_cpu0 = 0;
    long long m_events0 = 0;
    long long m_wakes0 = 0;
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
    Sampler sampler(app.pid, start);

    long long measurements = 0;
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
                if (line.rfind("MEAS:ALL:INFO?", 0) == 0)
                    ++measurements;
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

// The bare window repainting a graph-sized image at the measurement cadence:
// what the toolkit alone costs per repaint on this machine and display.
Figures RunRepaintFloor(const Options& o, const std::vector<std::string>& platformEnv)
{
    Figures fig;
    QTemporaryDir home;
    std::vector<std::string> env = platformEnv;
    env.push_back("HOME=" + home.path().toStdString());
    const auto start = Clock::now();
    Child bare = Spawn({{o.bare, "--repaint"}, env, true, false, false}, o);
    Sampler sampler(bare.pid, start);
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

void PrintCase(const char* name, const Figures& f, bool perMeasurement)
{
    char meas[32] = "-";
    if (perMeasurement && f.cpuMsPerMeas >= 0)
        std::snprintf(meas, sizeof meas, "%.3f", f.cpuMsPerMeas);
    std::printf("%-36s %7.2f %10s %9.2f %8.1f %9.1f %9.1f  %s\n", name, f.measPerSecond, meas,
                f.cpuMsPerSecond, f.wakesPerSecond, f.rss10, f.rssEnd, f.note.c_str());
    std::fflush(stdout);
}

bool Executable(const std::string& path)
{
    return access(path.c_str(), X_OK) == 0;
}

Options ParseOptions(int argc, char** argv)
{
    Options o;
    o.program = BesideSelf("../bin/ampdesk");
    o.fakePsu = BesideSelf("../bin/fake-psu");
    o.bare = BesideSelf("bare_window");
    o.probe = BesideSelf("libwhole_process_probe.so");
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const char* value = argv[i + 1];
        if (name == "--seconds")
            o.seconds = std::max(6, std::atoi(value));
        else if (name == "--starts")
            o.starts = std::max(1, std::atoi(value));
        else if (name == "--program")
            o.program = value;
        else if (name == "--fake-psu")
            o.fakePsu = value;
        else if (name == "--bare")
            o.bare = value;
        else if (name == "--probe")
            o.probe = value;
        else if (name == "--cases")
            o.cases = value;
    }
    return o;
}

} // namespace

int main(int argc, char** argv)
{
    signal(SIGINT, EndChildrenAndExit);
    signal(SIGTERM, EndChildrenAndExit);
    const Options o = ParseOptions(argc, argv);
    for (const std::string& path : {o.program, o.fakePsu, o.bare}) {
        if (!Executable(path)) {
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
    std::printf("whole_process: %s, %d s per case, figures from %.0f s on\n", platform.c_str(),
                o.seconds, WarmUpSeconds);
    std::printf("%-36s %7s %10s %9s %8s %9s %9s\n", "case", "meas/s", "CPU ms/m", "CPU ms/s",
                "wakes/s", "RSS10 MB", "RSSend MB");
    std::fflush(stdout);

    if (o.Has("spm"))
        PrintCase("SPM3103 (multimeter), program run",
                  RunCase(opts, platformEnv, "SPM3103", Action::StartProgram), true);
    if (o.Has("spe"))
        PrintCase("SPE6103, program run", RunCase(opts, platformEnv, "SPE6103", Action::StartProgram),
                  true);
    if (o.Has("paused"))
        PrintCase("SPM3103, measuring switched off",
                  RunCase(opts, platformEnv, "SPM3103", Action::PauseMeasuring), false);
    if (o.Has("idle"))
        PrintCase("not connected (-n)", RunCase(opts, platformEnv, nullptr, Action::None), false);
    if (o.Has("floor"))
        PrintCase("bare window, graph-sized repaints", RunRepaintFloor(opts, platformEnv), true);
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
