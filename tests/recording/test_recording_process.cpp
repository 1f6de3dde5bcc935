// The built program keeps the readings of a short link, against the
// simulated instrument: started with a home of its own, connected, asked to
// end soon after, it leaves the link's rows in its measurement file.
#include "fakepsu/fakepsu.h"
#include "recording/measfile.h"
#include "support/testhelpers.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Path of the program under test, taken from the AMPDESK_EXE macro given at build time.
const QString Program = QStringLiteral(AMPDESK_EXE);

// Counts the received lines that begin with the MEAS:ALL:INFO? query, so the count rises by one
// with each reading the program asks for.
int Polls(const FakePsu& psu)
{
    int polls = 0;
    for (const QString& line : psu.received())
        polls += line.startsWith(QLatin1String("MEAS:ALL:INFO?")) ? 1 : 0;
    return polls;
}

TEST(RecordingProcess, ShortLinkIsWrittenAtTheExit)
{
    struct Case {
        const char* name;
        QString model;
        QString serial;
        QString folder; // of the run's file, below the data folder
    };
    // Both texts are too long for folder names; the expected folder passes each through
    // SafeFolderName, the model with " Unsupported" appended first.
    const QString longModel(300, 'M');
    const QString longSerial = QString::fromUtf8("\xC2\xB5").repeated(150);
    const Case cases[] = {
        {"a model of the table", "SPE6103", "SN20260001", "Measured/SPE6103/SN20260001"},
        {"an identity too long for folder names", longModel, longSerial,
         "Measured/" + recording::SafeFolderName(longModel + " Unsupported") + "/"
             + recording::SafeFolderName(longSerial)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePsuOptions options;
        options.model = c.model;
        options.serial = c.serial;
        FakePsu psu(options);
        ASSERT_TRUE(psu.start());
        // A home whose configuration logs every reading.
        QTemporaryDir home;
        const QString configDir = home.path() + QStringLiteral("/.config/varnell/Quolt-PSU");
        ASSERT_TRUE(QDir().mkpath(configDir));
        WriteFileBytes(configDir + QStringLiteral("/Quolt-PSU.ini"), "[Device]\nSaveMeasEvery=0\n");

        // No display variable reaches the program and the offscreen platform is chosen, so it runs
        // without a screen; HOME points at the temporary home so its configuration and data stay
        // inside it.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOME"), home.path());
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(Program, {QStringLiteral("-a"), psu.devicePath(), QStringLiteral("-c")});
        ASSERT_TRUE(process.waitForStarted(60000));
        QElapsedTimer timer;
        timer.start();
        // Stops at ten reading queries, an early exit of the program, or 60 s, whichever comes
        // first; the assertion below then shows the program's error output.
        while (Polls(psu) < 10 && process.state() == QProcess::Running
               && timer.elapsed() < 60000)
            QThread::msleep(10);
        ASSERT_GE(Polls(psu), 10) << process.readAllStandardError().toStdString();

        // QProcess::terminate sends SIGTERM; the rows are checked only after this ordinary
        // termination, which must end with exit code 0.
        process.terminate();
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();

        const QString data = home.path() + QStringLiteral("/varnell/Quolt-PSU/");
        QStringList files;
        // Every file below the data folder, at any depth, as a path relative to it; exactly one is
        // allowed.
        QDirIterator it(data, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(data).relativeFilePath(it.next());
        ASSERT_EQ(files.size(), 1) << files.join(QLatin1Char(' ')).toStdString();
        // The whole relative path must be the escaped expected folder followed by a name of digit
        // groups 4-2-2_2-2-2_3 and .txt; the failure message cuts it to 80 characters.
        const QRegularExpression name(QRegularExpression::anchoredPattern(
            QRegularExpression::escape(c.folder)
            + QStringLiteral("/\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d_\\d{3}\\.txt")));
        EXPECT_TRUE(name.match(files[0]).hasMatch()) << files[0].left(80).toStdString();

        QFile file(data + files[0]);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // A final line feed leaves an empty last element, so three header lines, three rows and
        // that empty element make 7 entries and mid(3, 3) takes the rows.
        const QList<QByteArray> lines = file.readAll().split('\n');
        ASSERT_GE(lines.size(), 4);
        EXPECT_EQ(lines[1], "# PSU IDN: \tOWON," + c.model.toUtf8() + "," + c.serial.toUtf8()
                                + ",FV1.2.3");
        // The rows of the link, the last one ended by its line feed.
        const QList<QByteArray> rows = lines.mid(3, lines.size() - 4);
        EXPECT_GE(rows.size(), 3);
        for (const QByteArray& row : rows)
            EXPECT_EQ(row.count('\t'), 3) << row.toStdString();
        EXPECT_EQ(lines.last(), "");
    }
}

} // namespace
