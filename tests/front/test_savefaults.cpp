// The configuration and timing-file saves when the disk refuses them: the
// user is told the path and the reason, the file already stored stays whole,
// and once the fault is gone the next save writes everything.
#include "frontfixture.h"

#include "foundation/qocommon.h"
#include "foundation/qopaths.h"
#include "front/qofront.h"
#include "front/steptable.h"
#include "front/widgetprops.h"
#include "support/testhelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>

using namespace front;

namespace {

// One of the two saves of the main window, with the file it writes.
struct Writer {
    const char* name;
    std::function<QString()> path;
    void (TPsuFrontpF::*save)();
};

struct Fault {
    const char* name;
    int error;
    // Puts the fault in place around the file's folder; the returned object
    // keeps it for the save (rights or a size limit), or is empty.
    std::function<std::shared_ptr<void>(const QString& folder)> arrange;
    std::function<void(const QString& folder)> repair;
};

class SaveFaultTest : public FrontTest {
protected:
    void SetUp() override
    {
        FrontTest::SetUp();
        ASSERT_TRUE(m_home.isValid());
        m_savedDataDir = DataDir;
        m_savedConfigDir = ConfigDir;
        // An ordinary user must reach the folders below it.
        ::chmod(QFile::encodeName(m_home.path()), 0755);
        ConfigDir = m_home.path() + QStringLiteral("/.config/varnell/Quolt-PSU/");
        DataDir = m_home.path() + QStringLiteral("/varnell/Quolt-PSU/");
        TimingFileName = DataDir + QStringLiteral("Default.time");
        CreateWindow();
    }
    void TearDown() override
    {
        FrontTest::TearDown();
        DataDir = m_savedDataDir;
        ConfigDir = m_savedConfigDir;
        SaveMeasEvery = 0;
    }

    // One step row of the grid, and a setting that the configuration holds.
    void Program(const char* duration, const char* volt, int saveEvery)
    {
        SetGridRowCount(window->vacurvesg, 3);
        SetGridCell(window->vacurvesg, DurationColumn, 1, duration);
        SetGridCell(window->vacurvesg, VoltColumn, 1, volt);
        SetGridCell(window->vacurvesg, AmpeColumn, 1, "1");
        SaveMeasEvery = saveEvery;
    }

    QTemporaryDir m_home;
    QString m_savedDataDir;
    QString m_savedConfigDir;
};

TEST_F(SaveFaultTest, RefusedSavesKeepTheStoredFileAndTheNextSaveWritesEverything)
{
    const Writer writers[] = {
        {"configuration", [] { return ConfigDir + IniFileName; },
         &TPsuFrontpF::SaveConfiguration},
        {"timing file", [] { return TimingFileName; }, &TPsuFrontpF::savetimesmnClick},
    };
    const Fault faults[] = {
        // A full disk fails the write as a size limit does.
        {"no room for the file", EFBIG,
         [](const QString&) { return std::make_shared<FileSizeLimit>(40); },
         [](const QString&) {}},
        {"a read-only folder", EACCES,
         [](const QString& folder) {
             ::chmod(QFile::encodeName(folder), 0555);
             return std::make_shared<OrdinaryFileRights>();
         },
         [](const QString& folder) { ::chmod(QFile::encodeName(folder), 0755); }},
        {"a file in place of the folder", ENOTDIR,
         [](const QString& folder) {
             QDir(folder).removeRecursively();
             WriteFileBytes(folder, "not a folder");
             return std::shared_ptr<void>();
         },
         [](const QString& folder) { QFile::remove(folder); }},
    };
    for (const Writer& w : writers) {
        for (const Fault& f : faults) {
            SCOPED_TRACE(std::string(w.name) + ", " + f.name);
            const QString path = w.path();
            const QString folder = QFileInfo(path).path();
            Program("5", "12", 11);
            (window.get()->*w.save)();
            const QByteArray stored = ReadFileBytes(path);
            ASSERT_TRUE(stored.contains("Duration001=5\nVolt001=12000\n"));

            Program("7", "24", 22);
            window->frontstb->showMessage(QStringLiteral("before"));
            {
                ModalAnswer answer(QMessageBox::Ok);
                const std::shared_ptr<void> fault = f.arrange(folder);
                (window.get()->*w.save)();
                ASSERT_TRUE(WaitUntil([&] { return answer.seen; }));
                EXPECT_TRUE(answer.text.contains(path)) << answer.text.toStdString();
                EXPECT_TRUE(answer.text.contains(QString::fromUtf8(std::strerror(f.error))))
                    << answer.text.toStdString();
            }
            EXPECT_EQ(window->frontstb->currentMessage(), QStringLiteral("before"));
            if (f.error != ENOTDIR) {
                EXPECT_EQ(ReadFileBytes(path), stored);
                // Nothing half-written is left beside it either.
                EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
                          QStringList{QFileInfo(path).fileName()});
            }

            f.repair(folder);
            (window.get()->*w.save)();
            const QByteArray saved = ReadFileBytes(path);
            EXPECT_TRUE(saved.contains("Duration001=7\nVolt001=24000\nAmpe001=1000\n"))
                << saved.toStdString();
            if (w.save == &TPsuFrontpF::SaveConfiguration) {
                EXPECT_TRUE(saved.contains("SaveMeasEvery=22\n")) << saved.toStdString();
            }
            EXPECT_TRUE(window->frontstb->currentMessage().startsWith(QStringLiteral(" Saved ")));
        }
    }
}

} // namespace
