// Timing files through the main window's File menu: the dialogs, the save,
// the save-as with its extension rule and overwrite question, and the load.
#include "configbytes.h"
#include "programfixture.h"

#include "foundation/qocommon.h"
#include "foundation/qopaths.h"
#include "front/qofront.h"
#include "front/steptable.h"
#include "front/widgetprops.h"
#include "support/testhelpers.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <utility>

using namespace front;

namespace {

// The six steps of the file fixture: the grid's cells as typed.
const char* const SixSteps[6][3] = {{"5", "5", "0.01"},       {"0", "1.001", "-0.0005"},
                                    {"1h", "12.3456", "1.5"}, {"2m30s", "0", "0"},
                                    {"7", "-0.001", "-0.001"}, {"1", "30", "3"}};

const QByteArray SixStepCurve = "[Curve]\n"
                                "Duration001=5\nVolt001=5000\nAmpe001=10\n"
                                "Duration002=0\nVolt002=1001\nAmpe002=-1\n"
                                "Duration003=3600\nVolt003=12346\nAmpe003=1500\n"
                                "Duration004=150\nVolt004=0\nAmpe004=0\n"
                                "Duration005=7\nVolt005=-1\nAmpe005=-1\n"
                                "Duration006=1\nVolt006=30000\nAmpe006=3000\n";

class TimingWindowTest : public FrontTest {
protected:
    void SetUp() override
    {
        FrontTest::SetUp();
        m_savedDataDir = DataDir;
        // Only the path is set; the folder itself is not made here, which the new-account test
        // depends on when it asserts the folder is absent.
        DataDir = m_home.path() + QStringLiteral("/varnell/Quolt-PSU/");
        CreateWindow();
    }
    void TearDown() override
    {
        // The base teardown runs first and DataDir is restored last, so nothing the base does on
        // teardown sees the global put back early.
        FrontTest::TearDown();
        DataDir = m_savedDataDir;
    }
    // DataDir ends in a slash, so joining it to a bare name gives the full path.
    QString InData(const QString& name) const { return DataDir + name; }
    void TypeSixSteps()
    {
        // Seven rows are the title row 0 plus six steps, which is why row n takes SixSteps[n - 1].
        SetGridRowCount(window->vacurvesg, 7);
        for (int row = 1; row <= 6; ++row) {
            SetGridCell(window->vacurvesg, DurationColumn, row, SixSteps[row - 1][0]);
            SetGridCell(window->vacurvesg, VoltColumn, row, SixSteps[row - 1][1]);
            SetGridCell(window->vacurvesg, AmpeColumn, row, SixSteps[row - 1][2]);
        }
    }
    // Runs the menu command and chooses the path in its file dialog.
    void Choose(void (TPsuFrontpF::*command)(), const QString& chosen)
    {
        // The answer is armed before the command runs, so the file dialog the command opens is
        // answered with chosen; seen proves a dialog was opened at all.
        FileDialogAnswer answer(chosen);
        (window.get()->*command)();
        ASSERT_TRUE(answer.seen);
    }
    void SaveAs(const QString& chosen) { Choose(&TPsuFrontpF::saveasmnClick, chosen); }
    void Load(const QString& chosen) { Choose(&TPsuFrontpF::readtimingmnClick, chosen); }

    // Removed with the fixture, taking every file a test wrote under it.
    QTemporaryDir m_home;
    QString m_savedDataDir;
};

TEST_F(TimingWindowTest, DialogsAreMadeAtFirstUseWithTheTimingFilterInTheDataFolder)
{
    // Neither dialog exists before the first command asks for it.
    EXPECT_EQ(window->SaveDialog1, nullptr);
    EXPECT_EQ(window->OpenDialog1, nullptr);
    // SetUp does not make the data folder, so it is made here to compare the dialogs' start folder
    // with an existing path.
    ASSERT_TRUE(QDir().mkpath(DataDir));
    const QString before = TimingFileName;
    const QStringList filters = {QStringLiteral("timing (*.time)"),
                                 QStringLiteral("all files (*.*)")};

    // Cancelled, the save-as leaves " Aborted ", the load leaves everything.
    const std::pair<void (TPsuFrontpF::*)(), const char*> commands[] = {
        {&TPsuFrontpF::saveasmnClick, " Aborted "}, {&TPsuFrontpF::readtimingmnClick, "before"}};
    // Each command is cancelled in turn. The status bar is reset to "before" first, so the check
    // shows whether that command wrote to it.
    for (const auto& [command, status] : commands) {
        SCOPED_TRACE(status);
        window->frontstb->showMessage(QStringLiteral("before"));
        // An empty answer is the cancel.
        FileDialogAnswer cancel{QString()};
        (window.get()->*command)();
        ASSERT_TRUE(cancel.seen);
        EXPECT_EQ(cancel.filters, filters);
        // Compared as absolute paths because DataDir carries a trailing slash and the dialog's
        // folder does not.
        EXPECT_EQ(cancel.folder, QDir(DataDir).absolutePath());
        EXPECT_EQ(window->frontstb->currentMessage(), QString::fromUtf8(status));
    }
    // A cancelled command leaves the current file as it was.
    EXPECT_EQ(TimingFileName, before);
    EXPECT_EQ(window->SaveDialog1->objectName(), QStringLiteral("SaveDialog1"));
    EXPECT_EQ(window->OpenDialog1->objectName(), QStringLiteral("OpenDialog1"));
    // Each show sends them back to the data folder.
    window->SaveDialog1->setDirectory(QDir::rootPath());
    // Hiding and showing the window again moves the save dialog from the root folder back to the
    // data folder.
    window->hide();
    window->show();
    EXPECT_EQ(QDir(window->SaveDialog1->directory()).absolutePath(), QDir(DataDir).absolutePath());
}

// The save writes the grid to the current file, which is Default.time in the
// data folder until a load or a save-as names another; what the grid no
// longer has is gone from the file, other sections stay.
TEST_F(TimingWindowTest, SaveWritesTheGridToTheCurrentFile)
{
    // Before any load or save-as, the current file is Default.time in the data folder.
    EXPECT_EQ(TimingFileName, InData(QStringLiteral("Default.time")));
    TypeSixSteps();
    window->savetimesmnClick();
    EXPECT_EQ(ReadFileBytes(TimingFileName), SixStepCurve);
    EXPECT_EQ(window->frontstb->currentMessage(), QStringLiteral(" Saved profile: Default.time"));

    // A hand-written Notes section goes before the curve. The grid is then cut to three rows, the
    // title and two steps, so the next save keeps only keys 001 and 002 and leaves Notes alone.
    WriteFileBytes(TimingFileName, "[Notes]\nby=hand\n\n" + SixStepCurve);
    SetGridRowCount(window->vacurvesg, 3);
    window->savetimesmnClick();
    EXPECT_EQ(ReadFileBytes(TimingFileName), "[Notes]\nby=hand\n\n[Curve]\n"
                                         "Duration001=5\nVolt001=5000\nAmpe001=10\n"
                                         "Duration002=0\nVolt002=1001\nAmpe002=-1\n");

    // With only the title row left, the whole Curve section goes, and so does the blank line that
    // separated it from Notes.
    SetGridRowCount(window->vacurvesg, 1);
    window->savetimesmnClick();
    EXPECT_EQ(ReadFileBytes(TimingFileName), "[Notes]\nby=hand\n");
}

TEST_F(TimingWindowTest, AGridCellThatIsNoNumberStopsTheSaveBeforeAnythingIsWritten)
{
    TypeSixSteps();
    // "12 V" is not a number, so row 4's volts cannot be converted.
    SetGridCell(window->vacurvesg, VoltColumn, 4, QStringLiteral("12 V"));
    window->frontstb->showMessage(QStringLiteral("before"));
    {
        // Ok dismisses the error box. Since SetUp never wrote Default.time, its absence afterwards
        // shows that nothing at all was written.
        ModalAnswer answer(QMessageBox::Ok);
        window->savetimesmnClick();
        EXPECT_TRUE(answer.seen);
    }
    EXPECT_FALSE(QFile::exists(TimingFileName));
    {
        ModalAnswer answer(QMessageBox::Ok);
        // The save-as fails on the same cell before writing. Neither prog.time appears nor does
        // the current file change.
        SaveAs(QDir(m_home.path()).filePath(QStringLiteral("prog")));
        EXPECT_TRUE(answer.seen);
    }
    EXPECT_FALSE(QFile::exists(QDir(m_home.path()).filePath(QStringLiteral("prog.time"))));
    EXPECT_EQ(TimingFileName, InData(QStringLiteral("Default.time")));
}

TEST_F(TimingWindowTest, SaveAsAppendsTheExtensionAndAsksBeforeOverwriting)
{
    TypeSixSteps();
    const QString folder = m_home.path() + QStringLiteral("/progs/");
    ASSERT_TRUE(QDir().mkpath(folder));

    // A name without an extension gets ".time". The current file and the selprgmn menu text both
    // follow the new name.
    SaveAs(folder + QStringLiteral("prog"));
    EXPECT_EQ(ReadFileBytes(folder + QStringLiteral("prog.time")), SixStepCurve);
    EXPECT_EQ(TimingFileName, folder + QStringLiteral("prog.time"));
    EXPECT_EQ(window->selprgmn->text(), QStringLiteral("prog.time"));
    EXPECT_EQ(window->frontstb->currentMessage(), QStringLiteral(" Saved profile: prog.time"));

    // ".txt" is not the timing extension, so ".time" is added after it.
    SaveAs(folder + QStringLiteral("prog.txt"));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("prog.txt.time")));

    // Refused: nothing written, the status stays, the next save goes to the
    // file named before.
    const QString other = folder + QStringLiteral("other.TIME");
    // The name ends in ".TIME", which counts as the extension in any case. No ".time" is added,
    // and the existing file brings up the overwrite question.
    WriteFileBytes(other, "[Curve]\nDuration001=1\n");
    {
        // Answering No writes nothing and leaves " Aborted " on the status bar. The current file
        // stays prog.txt.time.
        ModalAnswer no(QMessageBox::No);
        SaveAs(other);
        ASSERT_TRUE(no.seen);
        EXPECT_EQ(no.title, QStringLiteral("Warning - file exists!"));
        EXPECT_EQ(no.text, QStringLiteral("Do you want to overwrite existing file?\n\n") + other);
    }
    EXPECT_EQ(ReadFileBytes(other), "[Curve]\nDuration001=1\n");
    EXPECT_EQ(window->frontstb->currentMessage(), QStringLiteral(" Aborted "));
    EXPECT_EQ(TimingFileName, folder + QStringLiteral("prog.txt.time"));
    // Two rows save one step. The plain save landing in prog.txt.time proves the refused save-as
    // did not move the current file.
    SetGridRowCount(window->vacurvesg, 2);
    window->savetimesmnClick();
    EXPECT_EQ(ReadFileBytes(folder + QStringLiteral("prog.txt.time")),
              "[Curve]\nDuration001=5\nVolt001=5000\nAmpe001=10\n");

    {
        // Yes replaces other.TIME with the one-step grid and makes it the current file, keeping
        // its upper-case name.
        ModalAnswer yes(QMessageBox::Yes);
        SaveAs(other);
        ASSERT_TRUE(yes.seen);
    }
    EXPECT_FALSE(QFile::exists(other + QStringLiteral(".time")));
    EXPECT_EQ(ReadFileBytes(other), "[Curve]\nDuration001=5\nVolt001=5000\nAmpe001=10\n");
    EXPECT_EQ(TimingFileName, other);
    EXPECT_EQ(window->selprgmn->text(), QStringLiteral("other.TIME"));
}

TEST_F(TimingWindowTest, LoadReplacesTheGridWithTheFilesRows)
{
    const QString path = m_home.path() + QStringLiteral("/gaps.time");
    // Rows 1, 2 and 5 are present. Rows 3 and 4 are missing, and row 2 has a zero duration, which
    // differs from a missing one.
    WriteFileBytes(path, "[Curve]\n"
                     "Duration001=10\nVolt001=12345\nAmpe001=1500\n"
                     "Duration002=0\nVolt002=5000\nAmpe002=10\n"
                     "Duration005=20\nVolt005=1000\nAmpe005=100\n");
    // Starting on another tab shows that the load switches to the curve tab.
    window->tabInfo->setCurrentWidget(window->infisheet);
    Load(path);
    EXPECT_EQ(TimingFileName, path);
    EXPECT_EQ(window->selprgmn->text(), QStringLiteral("gaps.time"));
    EXPECT_EQ(window->tabInfo->currentWidget(), window->Tabcurve);
    EXPECT_EQ(window->frontstb->currentMessage(), QStringLiteral(" Loaded profile: gaps.time"));
    // The load's dialog made the data folder, which SetUp had left absent.
    EXPECT_TRUE(QDir(DataDir).exists());

    // Six rows are the title row plus rows 1 to 5, the last one the file uses.
    ASSERT_EQ(GridRowCount(window->vacurvesg), 6);
    // Stored volts are thousandths: 12345 reads as 12.345 and is shown with three decimals.
    EXPECT_EQ(StepTable[1].Duration, 10);
    EXPECT_DOUBLE_EQ(StepTable[1].Volt, 12.345);
    EXPECT_EQ(GridCell(window->vacurvesg, VoltColumn, 1), QStringLiteral("12.345"));
    // A missing row reads as duration -1 and -0.001 volts and amperes, that is, -1 thousandth
    // each.
    for (int row : {3, 4}) {
        SCOPED_TRACE(row);
        EXPECT_EQ(StepTable[row].Duration, -1);
        EXPECT_DOUBLE_EQ(StepTable[row].Volt, -0.001);
        EXPECT_DOUBLE_EQ(StepTable[row].Ampe, -0.001);
        EXPECT_EQ(GridCell(window->vacurvesg, AmpeColumn, row), QStringLiteral("-0.001"));
    }
    for (int row = 1; row <= 5; ++row)
        EXPECT_EQ(GridCell(window->vacurvesg, StepNumberColumn, row), StepNumberText(row));

    // A file whose only row is 999 still grows the grid to 1000 rows, and its step number is
    // filled in.
    const QString last = m_home.path() + QStringLiteral("/last.time");
    WriteFileBytes(last, "[Curve]\nDuration999=1\nVolt999=1000\nAmpe999=1000\n");
    Load(last);
    EXPECT_EQ(GridRowCount(window->vacurvesg), 1000);
    EXPECT_EQ(GridCell(window->vacurvesg, StepNumberColumn, 999), StepNumberText(999));

    // A file with no Curve section leaves three grid rows, the title plus the two rows the read
    // reports when it finds none. Row 1 reads as unused, and the file still becomes the current
    // one.
    const QString foreign = m_home.path() + QStringLiteral("/notes.txt");
    WriteFileBytes(foreign, "just some text\n");
    Load(foreign);
    EXPECT_EQ(GridRowCount(window->vacurvesg), 3);
    EXPECT_EQ(StepTable[1].Duration, -1);
    EXPECT_EQ(TimingFileName, foreign);
}

// A file with a 999th step leaves the grid at its full length, so one such
// file loaded after another changes no row count: only the table does.
TEST_F(TimingWindowTest, AFileLoadedIntoAFullGridShowsItsOwnSteps)
{
    // Both files use row 999, so the grid already has 1000 rows when the second file loads.
    const QString first = m_home.path() + QStringLiteral("/first.time");
    WriteFileBytes(first, "[Curve]\nDuration001=10\nVolt001=1000\nAmpe001=100\n"
                          "Duration999=1\nVolt999=9000\nAmpe999=900\n");
    const QString second = m_home.path() + QStringLiteral("/second.time");
    WriteFileBytes(second, "[Curve]\nDuration001=20\nVolt001=2000\nAmpe001=200\n"
                           "Duration999=2\nVolt999=8000\nAmpe999=800\n");
    Load(first);
    // Confirms the first file is shown before the second one replaces it.
    ASSERT_EQ(GridCell(window->vacurvesg, VoltColumn, 1), QStringLiteral("1.000"));
    Load(second);
    // The row count is unchanged, yet every cell must show the second file's values. Durations are
    // formatted as minutes and seconds, volts and amperes with three decimals.
    ASSERT_EQ(GridRowCount(window->vacurvesg), 1000);
    const struct {
        int row;
        int column;
        const char* text;
    } cells[] = {
        {1, DurationColumn, "0m 20s"}, {1, VoltColumn, "2.000"},   {1, AmpeColumn, "0.200"},
        {999, DurationColumn, "0m 2s"}, {999, VoltColumn, "8.000"}, {999, AmpeColumn, "0.800"},
    };
    for (const auto& c : cells)
        EXPECT_EQ(GridCell(window->vacurvesg, c.column, c.row), QString::fromLatin1(c.text))
            << c.row << "/" << c.column;
}

// Loaded and saved without an edit, the file is written as it was read; what
// is typed is stored as typed, volts and amperes to the nearest thousandth.
TEST_F(TimingWindowTest, ALoadAndASaveWriteTheSameCurve)
{
    const QString path = m_home.path() + QStringLiteral("/shortened.time");
    // Row 2's duration of 90061 s (1 d 1 h 1 min 1 s) shows as "1d 1h". The save still writes
    // 90061, because an unedited cell is saved from the table and not from its shortened text.
    WriteFileBytes(path, ShortenedCurveBytes);
    Load(path);
    ASSERT_EQ(GridCell(window->vacurvesg, DurationColumn, 2), QStringLiteral("1d 1h"));
    window->savetimesmnClick();
    EXPECT_EQ(ReadFileBytes(path).toStdString(), ShortenedCurveBytes.toStdString());

    // Typed values: 12.3456 V is saved as 12346, 3725 plain seconds stays 3725 and shows as "1h
    // 2m", and 0.0999 A gives 99.9, which rounds to 100.
    TypeIntoCell(*window, 1, VoltColumn, QStringLiteral("12.3456"));
    TypeIntoCell(*window, 2, DurationColumn, QStringLiteral("3725"));
    TypeIntoCell(*window, 2, AmpeColumn, QStringLiteral("0.0999"));
    EXPECT_EQ(GridCell(window->vacurvesg, DurationColumn, 2), QStringLiteral("1h 2m"));
    window->savetimesmnClick();
    // Only the three edited keys differ from the file as read.
    QByteArray typed = ShortenedCurveBytes;
    typed.replace("Volt001=1001\n", "Volt001=12346\n")
        .replace("Duration002=90061\n", "Duration002=3725\n")
        .replace("Ampe002=-4007\n", "Ampe002=100\n");
    EXPECT_EQ(ReadFileBytes(path).toStdString(), typed.toStdString());
}

// A file that is there but cannot be read, and one that cannot be written,
// are reported with the path and the reason; the grid, the current file and
// the status bar stay as they were.
TEST_F(TimingWindowTest, FilesThatCannotBeReadOrWrittenAreReported)
{
    // The first save creates Default.time, so the failed load has a real current file that must
    // stay current.
    TypeSixSteps();
    window->savetimesmnClick();
    const QString huge = m_home.path() + QStringLiteral("/huge.time");
    // The file holds over 2 MiB of ';'. Its load is reported with the path and the system text for
    // EFBIG.
    WriteFileBytes(huge, "[Curve]\nDuration001=1\n" + QByteArray(2 * 1024 * 1024, ';'));
    window->frontstb->showMessage(QStringLiteral("before"));
    {
        ModalAnswer answer(QMessageBox::Ok);
        Load(huge);
        ASSERT_TRUE(answer.seen);
        EXPECT_TRUE(answer.text.contains(huge)) << answer.text.toStdString();
        EXPECT_TRUE(answer.text.contains(QString::fromUtf8(std::strerror(EFBIG))));
    }
    // After the failed load, the grid keeps its 7 rows and the current file and status bar are
    // untouched.
    EXPECT_EQ(GridRowCount(window->vacurvesg), 7);
    EXPECT_EQ(TimingFileName, InData(QStringLiteral("Default.time")));
    EXPECT_EQ(window->frontstb->currentMessage(), QStringLiteral("before"));

    ASSERT_TRUE(QFile::remove(TimingFileName));
    // A folder in the file's place makes the write fail, reported with the text for EISDIR.
    ASSERT_TRUE(QDir().mkpath(TimingFileName)); // a folder in the file's place
    {
        ModalAnswer answer(QMessageBox::Ok);
        window->savetimesmnClick();
        ASSERT_TRUE(answer.seen);
        EXPECT_TRUE(answer.text.contains(TimingFileName)) << answer.text.toStdString();
        EXPECT_TRUE(answer.text.contains(QString::fromUtf8(std::strerror(EISDIR))));
    }
    // The failed save leaves the status bar as it was.
    EXPECT_EQ(window->frontstb->currentMessage(), QStringLiteral("before"));
}

} // namespace

// On a new account the data folder does not exist yet: both dialogs make it
// and start there, not in the working folder, where a program could be
// saved unnoticed.
TEST_F(TimingWindowTest, OnANewAccountTheDialogsMakeTheDataFolderAndStartThere)
{
    // SetUp only sets the path, so the folder is absent at the start.
    ASSERT_FALSE(QDir(DataDir).exists());
    const std::pair<void (TPsuFrontpF::*)(), const char*> commands[] = {
        {&TPsuFrontpF::saveasmnClick, "save as"}, {&TPsuFrontpF::readtimingmnClick, "load"}};
    for (const auto& [command, name] : commands) {
        SCOPED_TRACE(name);
        // The folder is removed before each command, so the load sees a missing folder too, not
        // the one the save-as just made.
        ASSERT_TRUE(QDir(DataDir).removeRecursively());
        FileDialogAnswer cancel{QString()};
        (window.get()->*command)();
        ASSERT_TRUE(cancel.seen);
        EXPECT_TRUE(QDir(DataDir).exists());
        EXPECT_EQ(cancel.folder, QDir(DataDir).absolutePath());
    }
}
