// The configuration through the whole start-up: saved from the communication
// window's menu, back after a restart; and the program's saves where the
// system refuses them.
#include "front/frontfixture.h"

#include "comm/psucomf.h"
#include "fakepsu/fakepsu.h"
#include "foundation/msgwu.h"
#include "foundation/qocommon.h"
#include "foundation/qopaths.h"
#include "front/psufrontpf.h"
#include "front/qofront.h"
#include "front/startup.h"
#include "front/steptable.h"
#include "front/widgetprops.h"
#include "link/qonet.h"
#include "platform/cmdline.h"
#include "recording/qosavethu.h"
#include "support/testhelpers.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTest>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

namespace {

void Start()
{
    InitializeSharedState();
    CreateStartupWindows();
    FinishStartup();
}

TEST(ConfigurationStartup, SavedSettingsAreBackAfterARestart)
{
    // The test main gave the process a home of its own.
    SetCommandLine({"-n"});
    Start();
    ASSERT_FALSE(QFile::exists(ConfigDir + IniFileName));
    psucomf->hoste->setText(QStringLiteral("/dev/ttyS7"));
    psucomf->porte->setText(QStringLiteral("9600"));
    psucomf->autoconnectmn->setChecked(true);
    psucomf->prgrestartmn->setChecked(true);
    PsuFrontpF->cur_filter_mn->setChecked(true);
    PsuFrontpF->OnOutpuClearStatMN->setChecked(true);
    SaveMeasEvery = 25;
    GraphAddEvery = 40;
    psucomf->saveccfgmn->trigger();
    EXPECT_EQ(PsuFrontpF->frontstb->currentMessage(),
              QStringLiteral(" Saved configuration: Quolt-PSU.ini"));
    ASSERT_TRUE(QFile::exists(ConfigDir + IniFileName));
    DestroyStartupWindows();

    SaveMeasEvery = 0;
    CurrentFilter = false;
    Start();
    EXPECT_EQ(psucomf->hoste->text(), QStringLiteral("/dev/ttyS7"));
    EXPECT_EQ(psucomf->porte->text(), QStringLiteral("9600"));
    EXPECT_EQ(PsuFrontpF->psuinfost->toPlainText(), QStringLiteral("Connect to: /dev/ttyS7"));
    EXPECT_TRUE(psucomf->autoconnectmn->isChecked());
    EXPECT_TRUE(psucomf->prgrestartmn->isChecked());
    EXPECT_FALSE(psucomf->RestoreDmmSetMN->isChecked());
    EXPECT_TRUE(PsuFrontpF->cur_filter_mn->isChecked());
    EXPECT_TRUE(CurrentFilter);
    EXPECT_TRUE(PsuFrontpF->OnOutpuClearStatMN->isChecked());
    EXPECT_FALSE(PsuFrontpF->vatittlemn->isChecked());
    EXPECT_EQ(SaveMeasEvery, 25);
    EXPECT_EQ(GraphAddEvery, 40);
    EXPECT_EQ(PsuFrontpF->frontstb->currentMessage(),
              QStringLiteral(" Loaded configuration: Quolt-PSU.ini"));
    // Told not to connect, it does not, whatever the stored setting says.
    QCoreApplication::processEvents();
    EXPECT_EQ(LinkThreadsAlive(), 0);
    DestroyStartupWindows();
    SetCommandLine({});
}

// The saves of the program as start-up leaves it, where the system refuses
// them: a file-size limit, files the user made read-only, folders that take
// no new file, and what a killed save left behind.
class SaveLimitsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An ordinary user must reach the folders of the home the test main
        // gave the process.
        ::chmod(qgetenv("HOME").constData(), 0755);
        // The action for XFSZ a process starts with.
        std::signal(SIGXFSZ, SIG_DFL);
        SetCommandLine({"-n"});
        Start();
        ASSERT_TRUE(QDir().mkpath(DataDir));
    }
    void TearDown() override
    {
        for (const QString& folder : {ConfigDir, DataDir, DataDir + QStringLiteral("Measured")})
            ::chmod(QFile::encodeName(folder), 0755);
        EXPECT_TRUE(WaitForLinkThreadsToEnd(15000));
        DestroyStartupWindows();
        SetCommandLine({});
        // Rows a refused save kept belong to this test's data folder, which
        // goes with it; a later test's save would make it again.
        EXPECT_TRUE(WaitForWriterToEnd(10000));
        UnsavedSaves.clear();
    }

    struct Save {
        const char* name;
        QString path;
        QAction* item;
        QString status;
    };
    // The configuration and the timing file, each saved once already.
    std::vector<Save> savedFiles()
    {
        std::vector<Save> saves = {
            {"configuration", ConfigDir + IniFileName, psucomf->saveccfgmn,
             QStringLiteral(" Saved configuration: Quolt-PSU.ini")},
            {"timing file", TimingFileName, PsuFrontpF->savetimesmn,
             QStringLiteral(" Saved profile: Default.time")},
        };
        for (const Save& s : saves) {
            s.item->trigger();
            EXPECT_TRUE(QFile::exists(s.path)) << s.name;
        }
        return saves;
    }
    static QStringList folderEntries(const QString& path)
    {
        return QDir(QFileInfo(path).path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
    static mode_t mode(const QString& path)
    {
        struct stat st {};
        ::stat(QFile::encodeName(path), &st);
        return st.st_mode & 07777;
    }
};

// Beyond the limit the process has (prlimit --fsize), a save fails with its
// box instead of ending the process by XFSZ; the stored file stays whole and
// nothing is left beside it.
TEST_F(SaveLimitsTest, SaveBeyondTheFileSizeLimitFailsWithItsBox)
{
    for (const Save& s : savedFiles()) {
        SCOPED_TRACE(s.name);
        const QByteArray stored = ReadFileBytes(s.path);
        const QStringList entries = folderEntries(s.path);
        ModalAnswer box(QMessageBox::Ok);
        {
            rlimit saved{};
            ::getrlimit(RLIMIT_FSIZE, &saved);
            const rlimit limit{rlim_t(stored.size() / 2), saved.rlim_max};
            ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
            s.item->trigger();
            ::setrlimit(RLIMIT_FSIZE, &saved);
        }
        EXPECT_TRUE(box.seen);
        EXPECT_EQ(box.text, "Cannot save \"" + s.path + "\": File too large");
        EXPECT_EQ(ReadFileBytes(s.path), stored);
        EXPECT_EQ(folderEntries(s.path), entries);
    }
}

// A save killed half-way leaves its temporary file; the next save of that
// file removes it, and nothing that is not its own.
TEST_F(SaveLimitsTest, TemporaryFileOfAKilledSaveGoesWithTheNextSave)
{
    for (const Save& s : savedFiles()) {
        SCOPED_TRACE(s.name);
        const QFileInfo file(s.path);
        const QString left = file.path() + "/." + file.fileName() + ".tmp5e1f0a9c";
        const QString foreign = file.path() + "/." + file.fileName() + ".tmp-editor";
        WriteFileBytes(left, "[Curve]\nDuration001=");
        WriteFileBytes(foreign, "another program's");
        const QStringList before = folderEntries(s.path);
        s.item->trigger();
        QStringList expected = before;
        expected.removeOne(QFileInfo(left).fileName());
        EXPECT_EQ(folderEntries(s.path), expected);
        EXPECT_EQ(ReadFileBytes(foreign), "another program's");
    }
}

// A file the user made read-only is refused with the box a read-only folder
// gives and keeps its bytes and mode; a writable file in a read-only folder
// is saved where it stands, without a word.
TEST_F(SaveLimitsTest, ReadOnlyFileIsRefusedAndOneInAReadOnlyFolderSaved)
{
    struct Rights {
        const char* name;
        mode_t file;
        mode_t folder;
        bool refused;
    };
    const Rights cases[] = {
        {"read-only file", 0444, 0755, true},
        {"writable file in a read-only folder", 0644, 0555, false},
    };
    for (const Save& s : savedFiles()) {
        for (const Rights& r : cases) {
            SCOPED_TRACE(std::string(s.name) + ", " + r.name);
            const QString folder = QFileInfo(s.path).path();
            // The user's own file and folder.
            for (const QString& path : {folder, s.path}) {
                if (::geteuid() == 0) {
                    ASSERT_EQ(::chown(QFile::encodeName(path), 65534, 65534), 0);
                }
            }
            ::chmod(QFile::encodeName(s.path), r.file);
            ::chmod(QFile::encodeName(folder), r.folder);
            SetGridCell(PsuFrontpF->vacurvesg, front::DurationColumn, 1,
                        r.refused ? QStringLiteral("31") : QStringLiteral("32"));
            const QByteArray stored = ReadFileBytes(s.path);
            PsuFrontpF->frontstb->showMessage(QStringLiteral("before"));
            ModalAnswer box(QMessageBox::Ok);
            {
                OrdinaryFileRights rights;
                s.item->trigger();
            }
            ::chmod(QFile::encodeName(folder), 0755);
            EXPECT_EQ(box.seen, r.refused);
            if (r.refused) {
                EXPECT_EQ(box.text, "Cannot save \"" + s.path + "\": Permission denied");
                EXPECT_EQ(ReadFileBytes(s.path), stored);
                EXPECT_EQ(PsuFrontpF->frontstb->currentMessage(), QStringLiteral("before"));
            } else {
                EXPECT_TRUE(ReadFileBytes(s.path).contains("\nDuration001=32\n"));
                EXPECT_EQ(PsuFrontpF->frontstb->currentMessage(), s.status);
            }
            EXPECT_EQ(mode(s.path), r.file);
            EXPECT_EQ(folderEntries(s.path), QStringList{QFileInfo(s.path).fileName()});
            ::chmod(QFile::encodeName(s.path), 0644);
        }
    }
}

// Readings of a link that end up in a measurement folder the user may not
// write: the box names the refused permission, not a missing file.
TEST_F(SaveLimitsTest, ReadOnlyMeasurementFolderTellsTheRealReason)
{
    FakePsu psu;
    ASSERT_TRUE(psu.start());
    SaveMeasEvery = 0;
    psucomf->hoste->setText(psu.devicePath());
    QTest::mouseClick(psucomf->connectb, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([] { return LogIndex >= 2; }, 15000)) << "no readings logged";
    // Long enough under way for its readings to be handed over.
    StartTime -= 1.0;
    const QString measured = DataDir + QStringLiteral("Measured");
    ASSERT_TRUE(QDir().mkpath(measured));
    ::chmod(QFile::encodeName(measured), 0555);

    ModalAnswer box(QMessageBox::Ok);
    {
        OrdinaryFileRights rights;
        QTest::mouseClick(psucomf->disconnectb, Qt::LeftButton);
        EXPECT_TRUE(WaitUntil([&] { return box.seen; }, 15000));
    }
    EXPECT_EQ(box.text,
              "Error in file operation ReWrite: Permission denied\n" + MeasurementFileName);
    EXPECT_TRUE(MeasurementFileName.startsWith(measured + "/"));
    EXPECT_TRUE(psucomf->LogMemo->toPlainText().contains(
        "Error while creating directory: " + QFileInfo(MeasurementFileName).path()));
}

} // namespace
