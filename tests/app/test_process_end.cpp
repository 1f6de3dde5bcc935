// The built program, connected and logging every reading with the port lock
// on, asked to end in the ways a user or the system asks: Ctrl+C or Ctrl+\ in
// its terminal, the terminal closed, TERM, QUIT, PIPE; its display going
// away; its standard output read by nobody; and a file-size limit put on it
// while it runs.
#include "fakepsu/fakepsu.h"
#include "support/virtualdisplay.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

const QString Program = QStringLiteral(AMPDESK_EXE);

// The first periodic hand-over of readings to the measurement file comes 66 s
// after identification; until then every reading waits in the program's
// memory, and only the end of the link writes them.
constexpr int ReadingsBeforeTheEnd = 30;

// A terminal of its own: the program runs as the session leader with the
// pseudo-terminal's slave as its controlling terminal and standard input,
// as when it is started from a terminal window. Writing ^C to the master is
// Ctrl+C there, closing the master closes the terminal.
class TerminalProcess : public QProcess {
public:
    TerminalProcess()
    {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (m_master >= 0 && ::grantpt(m_master) == 0 && ::unlockpt(m_master) == 0)
            m_slaveName = ::ptsname(m_master);
    }
    ~TerminalProcess() override
    {
        closeTerminal();
        if (state() != NotRunning) {
            kill();
            waitForFinished(10000);
        }
    }

    bool hasTerminal() const { return !m_slaveName.isEmpty(); }
    // Standard output becomes a pipe whose reader has already ended, as in
    // "ampdesk | true".
    void setStdoutWithoutReader() { m_stdoutWithoutReader = true; }
    void pressCtrlC() { [[maybe_unused]] const ssize_t n = ::write(m_master, "\x03", 1); }
    void closeTerminal()
    {
        if (m_master >= 0)
            ::close(m_master);
        m_master = -1;
    }
    void signal(int number) { ::kill(pid_t(processId()), number); }

protected:
    void setupChildProcess() override
    {
        // Whatever this test runner ignores, the signals act as in a
        // terminal's foreground job.
        for (const int number : {SIGINT, SIGHUP, SIGQUIT, SIGPIPE})
            ::signal(number, SIG_DFL);
        int output[2];
        if (m_stdoutWithoutReader && ::pipe(output) == 0) {
            ::close(output[0]);
            ::dup2(output[1], STDOUT_FILENO);
            ::close(output[1]);
        }
        ::setsid();
        const int slave = ::open(m_slaveName.constData(), O_RDWR);
        if (slave >= 0) {
            ::ioctl(slave, TIOCSCTTY, 0);
            ::dup2(slave, STDIN_FILENO);
            ::close(slave);
        }
    }

private:
    int m_master = -1;
    QByteArray m_slaveName;
    bool m_stdoutWithoutReader = false;
};

// One program run against its own simulated instrument, in a home of its own
// whose configuration names the instrument, connects at start, takes the
// port's lock file and logs every reading.
struct LoggingRun {
    FakePsu psu;
    QTemporaryDir home;
    TerminalProcess process;
    QElapsedTimer sinceStart;
    // The X display to run on; without one the program runs offscreen.
    QString display;

    QString lockFile() const
    {
        return QStringLiteral("/var/lock/LCK..") + QFileInfo(psu.devicePath()).fileName();
    }

    // The measurement files of the run, with their rows.
    QStringList measurementFiles() const
    {
        QStringList files;
        QDirIterator it(home.path() + QStringLiteral("/varnell"), QDir::Files | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        return files;
    }

    static int rows(const QString& file)
    {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return -1;
        int n = 0;
        for (const QByteArray& line : f.readAll().split('\n'))
            n += !line.isEmpty() && !line.startsWith('#');
        return n;
    }

    int readings() const
    {
        return psu.countReceived(QStringLiteral("MEAS:ALL:INFO?"));
    }

    void start()
    {
        ASSERT_TRUE(process.hasTerminal());
        ASSERT_TRUE(psu.start());
        const QString configDir = home.path() + QStringLiteral("/.config/varnell/Quolt-PSU");
        ASSERT_TRUE(QDir().mkpath(configDir));
        QFile ini(configDir + QStringLiteral("/Quolt-PSU.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Device]\nAddress=" + QFile::encodeName(psu.devicePath())
                  + "\nLinuxLockPort=1\nConnectAutomatically=1\nSaveMeasEvery=0\n");
        ini.close();

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        if (display.isEmpty()) {
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        } else {
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
            env.insert(QStringLiteral("DISPLAY"), display);
        }
        env.insert(QStringLiteral("HOME"), home.path());
        process.setProcessEnvironment(env);
        sinceStart.start();
        process.start(Program, QStringList());
        ASSERT_TRUE(process.waitForStarted(60000));
    }

    // Connected, polled for a while, holding the lock.
    void waitUntilReadingsAreDue()
    {
        ASSERT_TRUE(psu.waitForLine(QStringLiteral("MEAS:ALL:INFO?"), 60000))
            << "never polled: " << process.readAllStandardError().toStdString();
        EXPECT_TRUE(QFile::exists(lockFile())) << lockFile().toStdString();
        while (readings() < ReadingsBeforeTheEnd && sinceStart.elapsed() < 60000
               && process.state() == QProcess::Running)
            QThread::msleep(100);
        ASSERT_EQ(process.state(), QProcess::Running);
        // Nothing handed over yet: what the file holds afterwards is what
        // the ending wrote.
        EXPECT_EQ(measurementFiles(), QStringList());
    }
};

// What a run left behind once it ended: the instrument back in local
// control, no lock file, and one measurement file with rows.
void ExpectAnOrderlyEnd(const LoggingRun& run, const char* name)
{
    EXPECT_EQ(run.psu.countReceived(QStringLiteral("SYST:LOC")), 1);
    EXPECT_FALSE(QFile::exists(run.lockFile()));
    const QStringList files = run.measurementFiles();
    ASSERT_EQ(files.size(), 1);
    const int rows = LoggingRun::rows(files.first());
    std::printf("%s: exit code %d, %d rows kept, %d measurement queries\n", name,
                run.process.exitCode(), rows, run.readings());
    EXPECT_GT(rows, 0);
}

struct EndCase {
    const char* name;
    void (*ask)(TerminalProcess&);
};

void PrintTo(const EndCase& c, std::ostream* os)
{
    *os << c.name;
}

const EndCase EndCases[] = {
    {"CtrlCInTheTerminal", [](TerminalProcess& p) { p.pressCtrlC(); }},
    {"TerminalClosed", [](TerminalProcess& p) { p.closeTerminal(); }},
    {"Interrupt", [](TerminalProcess& p) { p.signal(SIGINT); }},
    {"HangUp", [](TerminalProcess& p) { p.signal(SIGHUP); }},
    {"Terminate", [](TerminalProcess& p) { p.signal(SIGTERM); }},
    {"Quit", [](TerminalProcess& p) { p.signal(SIGQUIT); }},
    {"PipeSignal", [](TerminalProcess& p) { p.signal(SIGPIPE); }},
};

class EndRequestTest : public ::testing::TestWithParam<EndCase> {};

// However it is asked, the program ends as at the end of a desktop session:
// the instrument is handed back to local control, the readings since the
// start reach the file, the lock file goes, and the exit code is 0.
TEST_P(EndRequestTest, DisconnectsWritesTheReadingsAndRemovesTheLock)
{
    LoggingRun run;
    run.start();
    ASSERT_FALSE(HasFailure());
    run.waitUntilReadingsAreDue();
    ASSERT_FALSE(HasFailure());

    GetParam().ask(run.process);
    ASSERT_TRUE(run.process.waitForFinished(60000)) << "did not end";
    EXPECT_EQ(run.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.process.exitCode(), 0) << run.process.readAllStandardError().toStdString();
    ExpectAnOrderlyEnd(run, GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Ways, EndRequestTest, ::testing::ValuesIn(EndCases),
                         [](const ::testing::TestParamInfo<EndCase>& info) {
                             return std::string(info.param.name);
                         });

// Standard output read by nobody (the program piped into one that has
// ended): the line the program writes at its start fails, and the program
// goes on, connected and logging, until it is asked to end.
TEST(ClosedStandardOutputTest, IsNoReasonToEnd)
{
    LoggingRun run;
    run.process.setStdoutWithoutReader();
    run.start();
    ASSERT_FALSE(HasFailure());
    run.waitUntilReadingsAreDue();
    ASSERT_FALSE(HasFailure()) << "exit status " << run.process.exitStatus() << " code "
                               << run.process.exitCode();

    run.process.signal(SIGTERM);
    ASSERT_TRUE(run.process.waitForFinished(60000)) << "did not end";
    EXPECT_EQ(run.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.process.exitCode(), 0) << run.process.readAllStandardError().toStdString();
    ExpectAnOrderlyEnd(run, "ClosedStandardOutput");
}

// The help and the version end with exit code 0 whether or not their text
// could be written.
TEST(ClosedStandardOutputTest, HelpAndVersionStillEndWithZero)
{
    for (const char* request : {"-v", "?"}) {
        SCOPED_TRACE(request);
        TerminalProcess process;
        process.setStdoutWithoutReader();
        process.start(Program, {QString::fromLatin1(request)});
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0);
    }
}

// The X server goes away under the running program (a logout, a dropped
// remote display, a crash): the toolkit ends the process with exit code 1,
// but only after the program's own end has run.
TEST(DisplayGoneTest, EndsAsAskedToEnd)
{
    VirtualDisplay x;
    ASSERT_NO_FATAL_FAILURE(x.Start());
    LoggingRun run;
    run.display = x.Name();
    run.start();
    ASSERT_FALSE(HasFailure());
    run.waitUntilReadingsAreDue();
    ASSERT_FALSE(HasFailure());

    x.Server().kill();
    ASSERT_TRUE(run.process.waitForFinished(60000)) << "did not end";
    const QByteArray errors = run.process.readAllStandardError();
    EXPECT_EQ(run.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.process.exitCode(), 1) << errors.toStdString();
    EXPECT_TRUE(errors.contains("The X11 connection broke")) << errors.toStdString();
    ExpectAnOrderlyEnd(run, "DisplayGone");
}

// A file-size limit put on the running program (as prlimit --fsize does)
// below the size of its measurement file: the write at the end fails and is
// told in a box, which waits for the user; the process lives on and leaves
// no broken file. A second request while it is ending ends it at once.
TEST(FileSizeLimitTest, FailsTheWriteInsteadOfEndingTheProcess)
{
    LoggingRun run;
    run.start();
    ASSERT_FALSE(HasFailure());
    run.waitUntilReadingsAreDue();
    ASSERT_FALSE(HasFailure());

    const rlimit limit{200, RLIM_INFINITY};
    ASSERT_EQ(::prlimit(pid_t(run.process.processId()), RLIMIT_FSIZE, &limit, nullptr), 0);
    run.process.signal(SIGTERM);
    ASSERT_TRUE(run.psu.waitForLine(QStringLiteral("SYST:LOC"), 60000));
    // The writer creates the file, fails at 200 bytes and takes it back.
    const QString measured = run.home.path() + QStringLiteral("/varnell/Quolt-PSU/Measured");
    QElapsedTimer wait;
    wait.start();
    while (!QFileInfo::exists(measured) && wait.elapsed() < 30000)
        QThread::msleep(50);
    EXPECT_FALSE(run.process.waitForFinished(3000))
        << "ended by itself, exit status " << run.process.exitStatus() << " code "
        << run.process.exitCode();
    EXPECT_EQ(run.measurementFiles(), QStringList());
    EXPECT_FALSE(QFile::exists(run.lockFile()));

    run.process.pressCtrlC();
    ASSERT_TRUE(run.process.waitForFinished(30000)) << "a second request did not end it";
    EXPECT_EQ(run.process.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(run.measurementFiles(), QStringList());
}

} // namespace
