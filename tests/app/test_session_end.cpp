// The built program on an X display under a desktop session manager,
// connected and logging: the desktop's session saves leave the link, the
// windows and the logging alone, also a logout that is cancelled; only the
// end of the session hands the instrument back, writes the readings and ends
// the program.
#include "fakepsu/fakepsu.h"
#include "sessionmanager.h"
#include "support/virtualdisplay.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

const QString Program = QStringLiteral(AMPDESK_EXE);

// Generous: the machine may be busy with other builds and tests.
constexpr int StartTimeoutMs = 60000;
constexpr int StepTimeoutMs = 30000;

// Polls that a link still running makes after a save, well within the time.
constexpr int PollsAfterASave = 5;

using SM = TestSessionManager;

struct SaveCase {
    const char* name;
    SM::SaveType type;
    SM::Interact interact;
    bool shutdown; // then cancelled
};

// What desktops send while the session goes on: checkpoints of every kind
// that asks the program for its data, and a logout that another program of
// the session cancels.
const SaveCase Saves[] = {
    {"checkpoint, save both, any interaction", SM::SaveBoth, SM::InteractAny, false},
    {"checkpoint, save global, no interaction", SM::SaveGlobal, SM::InteractNone, false},
    {"checkpoint, save global, errors only", SM::SaveGlobal, SM::InteractErrors, false},
    {"logout cancelled", SM::SaveBoth, SM::InteractAny, true},
};

class SessionEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* tool : {"Xvfb", "xdotool"}) {
            ASSERT_FALSE(QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                << "missing " << tool << " (scripts/test installs it)";
        }
        ASSERT_TRUE(home.isValid());
        ASSERT_FALSE(sm.address().isEmpty()) << sm.error().toStdString();
        ASSERT_NO_FATAL_FAILURE(StartDisplay());
        ASSERT_TRUE(psu.start());
    }

    void TearDown() override
    {
        // The display ends with the fixture, after the program.
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(10000);
        }
    }

    void StartDisplay()
    {
        ASSERT_NO_FATAL_FAILURE(display.Start());
        env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display.Name());
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    }

    // Started by the session, as a desktop starts it: connecting at start to
    // the simulator and logging every reading.
    void StartProgram()
    {
        const QString configDir = home.path() + QStringLiteral("/.config/varnell/Quolt-PSU");
        ASSERT_TRUE(QDir().mkpath(configDir));
        QFile ini(configDir + QStringLiteral("/Quolt-PSU.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Device]\nAddress=" + QFile::encodeName(psu.devicePath())
                  + "\nConnectAutomatically=1\nSaveMeasEvery=0\n");
        ini.close();

        QProcessEnvironment programEnv = env;
        programEnv.insert(QStringLiteral("SESSION_MANAGER"), sm.address());
        program.setProcessEnvironment(programEnv);
        program.start(Program, QStringList());
        ASSERT_TRUE(program.waitForStarted(StartTimeoutMs));
        // The toolkit registers while the program starts, and answers the
        // first save that the manager asks of every new client.
        ASSERT_TRUE(sm.pumpUntil([this] { return sm.savesDone() >= 1 || !Running(); },
                                 StartTimeoutMs))
            << "never registered: " << program.readAllStandardError().toStdString();
        ASSERT_TRUE(Running());
        ASSERT_TRUE(sm.pumpUntil([this] { return Readings() > 0 || !Running(); }, StartTimeoutMs))
            << "never polled: " << program.readAllStandardError().toStdString();
    }

    bool Running() { return program.state() == QProcess::Running && !program.waitForFinished(10); }

    int Readings() const { return psu.countReceived(QStringLiteral("MEAS:ALL:INFO?")); }
    int Locals() const { return psu.countReceived(QStringLiteral("SYST:LOC")); }

    bool MainWindowShown() const
    {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("xdotool"),
                {"search", "--onlyvisible", "--pid", QString::number(program.processId()),
                 "--name", "^Quolt Controller"});
        return p.waitForFinished(StepTimeoutMs) && p.exitCode() == 0
               && !p.readAllStandardOutput().trimmed().isEmpty();
    }

    // Asks for a save and waits until the program reports it done.
    void Save(SM::SaveType type, bool shutdown, SM::Interact interact)
    {
        const int done = sm.savesDone();
        sm.saveYourself(type, shutdown, interact);
        ASSERT_TRUE(sm.pumpUntil([&] { return sm.savesDone() > done || !Running(); },
                                 StepTimeoutMs))
            << "the save was not answered";
    }

    // Its data rows, header lines left out.
    std::vector<int> MeasurementFileRows() const
    {
        std::vector<int> rows;
        QDirIterator it(home.path() + QStringLiteral("/varnell"), QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            int n = -1;
            if (f.open(QIODevice::ReadOnly)) {
                n = 0;
                for (const QByteArray& line : f.readAll().split('\n'))
                    n += !line.isEmpty() && !line.startsWith('#');
            }
            rows.push_back(n);
        }
        return rows;
    }

    QTemporaryDir home;
    TestSessionManager sm;
    QProcessEnvironment env;
    FakePsu psu;
    VirtualDisplay display;
    QProcess program;
};

TEST_F(SessionEndTest, SavesChangeNothingTheEndOfTheSessionDisconnects)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram());

    for (const SaveCase& c : Saves) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(Save(c.type, c.shutdown, c.interact));
        if (c.shutdown)
            sm.shutdownCancelled();
        // The link goes on polling.
        const int readings = Readings();
        EXPECT_TRUE(sm.pumpUntil(
            [&] { return Readings() >= readings + PollsAfterASave || !Running(); },
            StepTimeoutMs));
        ASSERT_TRUE(Running()) << "ended";
        EXPECT_GE(Readings(), readings + PollsAfterASave);
        EXPECT_EQ(Locals(), 0);
        EXPECT_TRUE(MainWindowShown());
    }

    // The logout: nothing happens until the session ends, then the
    // instrument is handed back, the readings are written and the program
    // ends.
    ASSERT_NO_FATAL_FAILURE(Save(SM::SaveBoth, true, SM::InteractAny));
    EXPECT_TRUE(Running());
    EXPECT_EQ(Locals(), 0);
    sm.die();
    ASSERT_TRUE(sm.pumpUntil([this] { return !Running(); }, StartTimeoutMs)) << "did not end";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    EXPECT_EQ(Locals(), 1);
    const std::vector<int> rows = MeasurementFileRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_GT(rows.front(), 0);
}

} // namespace
