// The built program, run as a user runs it.
#include "fakepsu/fakepsu.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

const QString Program = QStringLiteral(AMPDESK_EXE);
const QByteArray Version = EXPECTED_FILE_VERSION;
const QByteArray Description = EXPECTED_FILE_DESCRIPTION;

const QByteArray Help = "Command line options: \n"
                        " -t  application \"title\"\n"
                        " -a  serial port\n"
                        " -p  port speed\n"
                        " -c  connect on startup\n"
                        " -n  do not autoconnect on startup\n"
                        " -l  left position of window\n"
                        " -u  upper position of window\n"
                        " -v  show version\n"
                        "\n"
                        "ampdesk -a /dev/ttyUSB0";

// The environment of a machine without any display.
QProcessEnvironment noDisplay()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    return env;
}

struct InfoCase {
    QStringList params;
    QByteArray output;
};

void PrintTo(const InfoCase& c, std::ostream* os)
{
    *os << '"' << c.params.join(QLatin1Char(' ')).toStdString() << '"';
}

class InfoRequestTest : public ::testing::TestWithParam<InfoCase> {};

TEST_P(InfoRequestTest, PrintsAndEndsWithoutADisplay)
{
    QProcess process;
    process.setProcessEnvironment(noDisplay());
    process.start(Program, GetParam().params);
    ASSERT_TRUE(process.waitForFinished(60000)) << "still running";
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    EXPECT_EQ(process.readAllStandardOutput(), GetParam().output);
}

const QByteArray HelpOutput = Description + " " + Version + "\n" + Help + "\n";

INSTANTIATE_TEST_SUITE_P(FirstParameter, InfoRequestTest,
                         ::testing::Values(InfoCase{{"-v"}, Version + "\n"},
                                           InfoCase{{"-v", "x?y"}, Version + "\n"},
                                           InfoCase{{"x?y"}, HelpOutput},
                                           InfoCase{{"?"}, HelpOutput},
                                           InfoCase{{"-v?", "-n"}, HelpOutput}));

// Both requests end with exit code 0 even when their text cannot be written.
TEST(InfoRequestOutput, ExitCodeIsZeroWhenStandardOutputIsFull)
{
    for (const QString& first : {QStringLiteral("-v"), QStringLiteral("?")}) {
        SCOPED_TRACE(first.toStdString());
        QProcess process;
        process.setProcessEnvironment(noDisplay());
        process.setStandardOutputFile(QStringLiteral("/dev/full"));
        process.start(Program, {first});
        ASSERT_TRUE(process.waitForFinished(60000)) << "still running";
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0);
    }
}

// Whether the process has its SIGTERM handler in place, that is, start-up is
// done and the event loop is about to run or running.
bool catchesSigterm(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (!line.startsWith("SigCgt:"))
            continue;
        bool ok = false;
        const qulonglong mask = line.mid(7).trimmed().toULongLong(&ok, 16);
        return ok && (mask & (1ull << (15 - 1)));
    }
    return false;
}

class WindowedRunTest : public ::testing::TestWithParam<QStringList> {};

// Started with a window, the program runs until its main window is closed
// (here by SIGTERM) and then ends cleanly; a "-v" or "?" that is not in the
// first parameter prints nothing but the font line of the loading, and
// parameters it does not look up (the toolkit's own "-platform" among them)
// are ignored.
TEST_P(WindowedRunTest, RunsUntilTheMainWindowClosesAndPrintsOnlyTheFontLine)
{
    QProcessEnvironment env = noDisplay();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(Program, GetParam());
    ASSERT_TRUE(process.waitForStarted(60000));

    QElapsedTimer timer;
    timer.start();
    while (!catchesSigterm(process.processId()) && process.state() == QProcess::Running
           && timer.elapsed() < 60000)
        QThread::msleep(10);
    ASSERT_EQ(process.state(), QProcess::Running) << process.readAllStandardError().toStdString();
    ASSERT_TRUE(catchesSigterm(process.processId())) << "start-up did not finish";

    process.terminate();
    ASSERT_TRUE(process.waitForFinished(60000)) << "did not end after its window closed";
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    // No configuration in the fresh home: the default size, which fits.
    const QString output = QString::fromUtf8(process.readAllStandardOutput());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^32 Found Monospace Font: [^\n]*\n$"))
                    .match(output)
                    .hasMatch())
        << output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Parameters, WindowedRunTest,
                         ::testing::Values(QStringList{"-n"}, QStringList{"-n", "-v"},
                                           QStringList{"-n", "x?y"},
                                           QStringList{"-n", "-c", "-t", "Lab"},
                                           QStringList{"-n", "-platform", "none"}));

// Started in a home that holds a configuration, the program takes the stored
// device and connects by itself, without a reset and with the stored start-up
// command, and fits the displays from the stored font size.
TEST(ConfiguredRunTest, StoredSettingsApplyAtStart)
{
    FakePsu psu;
    ASSERT_TRUE(psu.start());
    QTemporaryDir home;
    const QString configDir = home.path() + QStringLiteral("/.config/varnell/Quolt-PSU");
    ASSERT_TRUE(QDir().mkpath(configDir));
    QFile ini(configDir + QStringLiteral("/Quolt-PSU.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Device]\nAddress=" + QFile::encodeName(psu.devicePath())
              + "\nResetOnConnect=0\nConnectAutomatically=1\nInitString0=SYST:BEEP\n"
                "\n[Program]\nDisplaysFontSize=60\nMonospaceFont=Bench Mono\n");
    ini.close();

    QProcessEnvironment env = noDisplay();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home.path());
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(Program, QStringList());
    ASSERT_TRUE(process.waitForStarted(60000));
    ASSERT_TRUE(psu.waitForLine(QStringLiteral("MEAS:ALL:INFO?"), 60000)) << "never polled";
    EXPECT_EQ(psu.countReceived(QStringLiteral("SYST:BEEP")), 1);
    EXPECT_EQ(psu.countReceived(QStringLiteral("*rst")), 0);

    process.terminate();
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    // The displays are lower than a 60-point font: it steps down from there.
    const QString output = QString::fromUtf8(process.readAllStandardOutput());
    const QRegularExpression line(
        QStringLiteral("^60 Found Monospace Font: Bench Mono 59 58( \\d+)*\n$"));
    EXPECT_TRUE(line.match(output).hasMatch()) << output.toStdString();
}

} // namespace
