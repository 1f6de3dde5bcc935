// The configuration file through the main window: what loading puts where,
// the fonts and their fitting, and what a save writes or tells the user.
#include "frontfixture.h"

#include "configbytes.h"
#include "foundation/msgcodes.h"
#include "foundation/qocommon.h"
#include "foundation/qopaths.h"
#include "front/configfile.h"
#include "front/qofront.h"
#include "front/radiogroup.h"
#include "front/steptable.h"
#include "front/widgetprops.h"
#include "support/testhelpers.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QMessageBox>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <utility>

using namespace front;

namespace {

int PixelHeight(QFont font, int size)
{
    font.setPointSize(size);
    return QFontInfo(font).pixelSize();
}

class ConfigWindowTest : public FrontTest {
protected:
    void SetUp() override
    {
        FrontTest::SetUp();
        ConfigDir = m_home.path() + QStringLiteral("/.config/varnell/Quolt-PSU/");
        // Values unlike the file's defaults, so that the loading shows.
        SaveMeasEvery = 0;
        GraphAddEvery = 10;
        ResetOnConnect = false;
        LinuxLockPort = true;
        EnableComm = false;
        DisplaysFontSize = 7;
        MonospaceFont.clear();
        SavedDmmFunction = 5;
        SavedDmmRange = 5;
        SavedDmmAuto = true;
        for (QString& init : InitString)
            init = QStringLiteral("stale");
        CreateWindow();
    }
    void TearDown() override
    {
        FrontTest::TearDown();
        DirForSN = false;
        CurrentFilter = false;
        for (QString& init : InitString)
            init.clear();
    }
    QString IniPath() const { return ConfigDir + IniFileName; }

    QTemporaryDir m_home;
};

TEST_F(ConfigWindowTest, WithoutAFileEveryKeyTakesItsDefault)
{
    window->LoadConfiguration();
    EXPECT_TRUE(QDir(ConfigDir).exists());
    EXPECT_FALSE(QFile::exists(IniPath())); // loading writes nothing

    EXPECT_EQ(psucomf->porte->text(), QStringLiteral("115200"));
    EXPECT_EQ(psucomf->hoste->text(), QString());
    EXPECT_EQ(SaveMeasEvery, 10);
    EXPECT_EQ(GraphAddEvery, 20);
    EXPECT_TRUE(DirForSN);
    EXPECT_TRUE(ResetOnConnect);
    EXPECT_FALSE(LinuxLockPort);
    EXPECT_TRUE(EnableComm);
    EXPECT_TRUE(window->commmn->isEnabled());
    for (const QString& init : InitString)
        EXPECT_EQ(init, QString());
    for (QAction* item : {psucomf->RestoreDmmSetMN, psucomf->prgrestartmn,
                          psucomf->autoconnectmn, window->cur_filter_mn, window->vatittlemn,
                          window->OnOutpuClearStatMN})
        EXPECT_FALSE(item->isChecked()) << item->objectName().toStdString();
    EXPECT_FALSE(CurrentFilter);
    EXPECT_EQ(SavedDmmFunction, -1);
    EXPECT_EQ(SavedDmmRange, -1);
    EXPECT_FALSE(SavedDmmAuto); // as the multimeter reports now
    EXPECT_EQ(DisplaysFontSize, 32);
    EXPECT_EQ(DefaultWatt, -1.0);
    EXPECT_EQ(ThermCoefC, 8.5663516e-8);
    EXPECT_EQ(MonospaceFont, ChooseMonospaceFont(QFontDatabase().families(), QString()));

    EXPECT_EQ(window->selprgmn->text(),
              QStringLiteral("Program loaded from Quolt configuration..."));
    EXPECT_EQ(window->frontstb->currentMessage(), QStringLiteral("text"));
    EXPECT_EQ(GridRowCount(window->vacurvesg), 7); // the grid keeps its rows
}

TEST_F(ConfigWindowTest, StoredSettingsReachTheWindowsAndTheSharedState)
{
    QDir().mkpath(ConfigDir);
    WriteFileBytes(IniPath(), "[Device]\n"
                          "Address=/dev/ttyUSB3\n"
                          "Port=9600\n"
                          "LinuxLockPort=1\n"
                          "InitString0=SYST:BEEP\n"
                          "InitString5=OUTP 0\n"
                          "ResetOnConnect=0\n"
                          "RestoreDMMSettings=1\n"
                          "DmmSetAuto=1\n"
                          "DmmSetFunc=4\n"
                          "DmmSetRange=3\n"
                          "RestartProgramAtEnd=1\n"
                          "CurrentFilter=1\n"
                          "ConnectAutomatically=1\n"
                          "SaveMeasEvery=30\n"
                          "GraphAddEvery=50\n"
                          "\n"
                          "[Program]\n"
                          "TaskbarVAW=1\n"
                          "OnOutClearStat=1\n"
                          "DirForSN=0\n"
                          "EnableComm=0\n"
                          "WideWindow=1\n"
                          "ThermCoefA=0.5\n"
                          "ThermCoefB=0.25\n"
                          "ThermCoefC=1E-9\n"
                          "DefaultWatt=1234\n"
                          "MonospaceFont=Bench Mono\n");
    FrontMsgSpy spy(window.get());
    window->LoadConfiguration();
    // Switched to the wide layout by a message, after the loading.
    EXPECT_EQ(spy.count(fmWideLayout), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(spy.count(fmWideLayout), 1);

    EXPECT_EQ(psucomf->hoste->text(), QStringLiteral("/dev/ttyUSB3"));
    EXPECT_EQ(psucomf->porte->text(), QStringLiteral("9600"));
    EXPECT_TRUE(LinuxLockPort);
    EXPECT_EQ(InitString[0], QStringLiteral("SYST:BEEP"));
    EXPECT_EQ(InitString[1], QString());
    EXPECT_EQ(InitString[5], QStringLiteral("OUTP 0"));
    EXPECT_FALSE(ResetOnConnect);
    for (QAction* item : {psucomf->RestoreDmmSetMN, psucomf->prgrestartmn,
                          psucomf->autoconnectmn, window->cur_filter_mn, window->vatittlemn,
                          window->OnOutpuClearStatMN})
        EXPECT_TRUE(item->isChecked()) << item->objectName().toStdString();
    EXPECT_TRUE(CurrentFilter);
    EXPECT_TRUE(SavedDmmAuto);
    EXPECT_EQ(SavedDmmFunction, 4);
    EXPECT_EQ(SavedDmmRange, 3);
    EXPECT_EQ(SaveMeasEvery, 30);
    EXPECT_EQ(GraphAddEvery, 50);
    EXPECT_FALSE(DirForSN);
    EXPECT_FALSE(EnableComm);
    EXPECT_FALSE(window->commmn->isEnabled());
    EXPECT_EQ(ThermCoefA, 0.5);
    EXPECT_EQ(ThermCoefB, 0.25);
    EXPECT_EQ(ThermCoefC, 1e-9);
    EXPECT_DOUBLE_EQ(DefaultWatt, 1.234);
    EXPECT_EQ(MonospaceFont, QStringLiteral("Bench Mono"));
    EXPECT_EQ(window->frontstb->currentMessage(),
              QStringLiteral(" Loaded configuration: Quolt-PSU.ini"));
    EXPECT_EQ(window->selprgmn->text(),
              QStringLiteral("Program loaded from Quolt configuration..."));

    for (QWidget* named : std::initializer_list<QWidget*>{
             window->psustatusl, window->sruntime, window->psuinfost, window->frontstb,
             window->statv, window->stata, window->statr, window->statp, window->statDMM,
             psucomf->LogMemo})
        EXPECT_EQ(named->font().family(), QStringLiteral("Bench Mono"))
            << named->objectName().toStdString();
}

// The displays start at the stored size and shrink one size at a time until
// the text fits; the multimeter display keeps its own size.
TEST_F(ConfigWindowTest, DisplayFontsShrinkUntilTheyFit)
{
    const int dmmSize = window->statDMM->font().pointSize();
    // 0 for the largest size that fits.
    const std::pair<int, int> cases[] = {{200, 0}, {20, 20}, {0, 32}};
    for (const auto& [stored, expected] : cases) {
        SCOPED_TRACE(stored);
        QDir().mkpath(ConfigDir);
        WriteFileBytes(IniPath(), "[Program]\nDisplaysFontSize=" + QByteArray::number(stored) + "\n");
        window->LoadConfiguration();
        EXPECT_EQ(DisplaysFontSize, stored);
        const QFont font = window->stata->font();
        const int size = font.pointSize();
        const int height = window->stata->height();
        EXPECT_LT(PixelHeight(font, size) + 1, height);
        if (expected != 0)
            EXPECT_EQ(size, expected);
        else
            EXPECT_GE(PixelHeight(font, size + 1) + 1, height);
        for (QWidget* display : {window->statv, window->statr, window->statp})
            EXPECT_EQ(display->font().pointSize(), size) << display->objectName().toStdString();
        EXPECT_EQ(window->statDMM->font().pointSize(), dmmSize);
    }
}

// A file that is there but cannot be read counts as missing: the defaults,
// and the status bar says why.
TEST_F(ConfigWindowTest, AnUnreadableFileGivesTheDefaultsAndTheReason)
{
    ASSERT_TRUE(QDir().mkpath(IniPath())); // a folder in the file's place
    window->LoadConfiguration();
    EXPECT_EQ(psucomf->porte->text(), QStringLiteral("115200"));
    EXPECT_EQ(SaveMeasEvery, 10);
    const QString status = window->frontstb->currentMessage();
    EXPECT_TRUE(status.contains(IniPath())) << status.toStdString();
    EXPECT_TRUE(status.contains(QString::fromUtf8(std::strerror(EISDIR)))) << status.toStdString();
}

TEST_F(ConfigWindowTest, SaveWritesWhatTheWindowsHold)
{
    window->LoadConfiguration();
    psucomf->hoste->setText(QStringLiteral("/dev/ttyACM1"));
    psucomf->porte->setText(QStringLiteral("57600"));
    psucomf->autoconnectmn->setChecked(true);
    window->cur_filter_mn->setChecked(true);
    // The multimeter reports current DC in auto range.
    DmmFunctionShown = 2;
    DmmValueShown = 0.25;
    DmmAutoShown = true;
    window->ShowMeasurement(true, 85);
    ASSERT_EQ(window->dmmFuncRG->itemIndex(), 2);
    SaveMeasEvery = 60;
    DefaultWatt = 1.001;
    InitString[2] = QStringLiteral("*CLS");

    window->SaveConfiguration();
    DmmAutoShown = false;
    EXPECT_EQ(window->frontstb->currentMessage(),
              QStringLiteral(" Saved configuration: Quolt-PSU.ini"));
    const QByteArray bytes = ReadFileBytes(IniPath());
    for (const char* line : {"[Device]\nAddress=/dev/ttyACM1\nPort=57600\n", "\nCurrentFilter=1\n",
                             "\nConnectAutomatically=1\n", "\nSaveMeasEvery=60\n",
                             "\nDmmSetAuto=1\nDmmSetFunc=2\nDmmSetRange=-1\n",
                             "\nInitString2=*CLS\n", "\nDefaultWatt=1001\n"})
        EXPECT_TRUE(bytes.contains(line)) << line << "\n" << bytes.toStdString();
}

// Saved from the defaults, the file holds every key in its order and the
// grid's program last.
TEST_F(ConfigWindowTest, SavedFromTheDefaultsTheFileEndsWithTheGridsProgram)
{
    window->LoadConfiguration();
    window->SaveConfiguration();
    EXPECT_EQ(ReadFileBytes(IniPath()).toStdString(),
              (DefaultDeviceBytes + "\n" + DefaultProgramBytes(MonospaceFont.toUtf8())
               + "\n[Curve]\n"
                 "Duration001=5\nVolt001=5000\nAmpe001=10\n"
                 "Duration002=4\nVolt002=4000\nAmpe002=10\n"
                 "Duration003=3\nVolt003=3000\nAmpe003=10\n"
                 "Duration004=2\nVolt004=2000\nAmpe004=10\n"
                 "Duration005=1\nVolt005=1000\nAmpe005=10\n"
                 "Duration006=0\nVolt006=0\nAmpe006=0\n")
                  .toStdString());
}

// The stored program replaces the grid's and is evaluated at once; the
// program's source reads as the configuration, the timing file stays.
TEST_F(ConfigWindowTest, TheStoredProgramFillsTheGrid)
{
    const QString timingFile = TimingFileName;
    QDir().mkpath(ConfigDir);
    WriteFileBytes(IniPath(), "[Curve]\n"
                          "Duration001=10\nVolt001=12345\nAmpe001=1500\n"
                          "Duration003=20\nVolt003=3000\nAmpe003=100\n");
    window->LoadConfiguration();
    ASSERT_EQ(GridRowCount(window->vacurvesg), 4);
    EXPECT_EQ(GridCell(window->vacurvesg, VoltColumn, 1), QStringLiteral("12.345"));
    EXPECT_EQ(StepTable[2].Duration, -1);
    EXPECT_EQ(StepTable[3].Duration, 20);
    EXPECT_EQ(GridCell(window->vacurvesg, StepNumberColumn, 3), StepNumberText(3));
    // The evaluation made the first step the active one.
    EXPECT_EQ(ActiveLine, 1);
    EXPECT_DOUBLE_EQ(SetVoltage, 12.345);
    EXPECT_EQ(TimingFileName, timingFile);
    EXPECT_EQ(window->selprgmn->text(),
              QStringLiteral("Program loaded from Quolt configuration..."));
}

// Loaded and saved without an edit, the program's section is written as it
// was read.
TEST_F(ConfigWindowTest, ALoadAndASaveWriteTheSameCurve)
{
    QDir().mkpath(ConfigDir);
    WriteFileBytes(IniPath(), "[Program]\nDirForSN=1\n\n" + ShortenedCurveBytes);
    window->LoadConfiguration();
    ASSERT_EQ(GridCell(window->vacurvesg, DurationColumn, 1), QStringLiteral("1h 2m"));
    window->SaveConfiguration();
    const QByteArray bytes = ReadFileBytes(IniPath());
    EXPECT_EQ(bytes.mid(bytes.indexOf("\n[Curve]\n") + 1).toStdString(),
              ShortenedCurveBytes.toStdString());
}

// A grid that cannot be read stops the save before anything is written.
TEST_F(ConfigWindowTest, AGridCellThatIsNoNumberStopsTheSave)
{
    SetGridCell(window->vacurvesg, AmpeColumn, 2, QStringLiteral("abc"));
    ModalAnswer answer(QMessageBox::Ok);
    window->SaveConfiguration();
    EXPECT_TRUE(answer.seen);
    EXPECT_FALSE(QFile::exists(IniPath()));
    EXPECT_NE(window->frontstb->currentMessage(),
              QStringLiteral(" Saved configuration: Quolt-PSU.ini"));
}

// A save that cannot write tells the user the path and the reason in a box;
// the status bar keeps its text.
TEST_F(ConfigWindowTest, AFailedSaveShowsPathAndReason)
{
    ASSERT_TRUE(QDir().mkpath(IniPath()));
    window->frontstb->showMessage(QStringLiteral("before"));
    ModalAnswer answer(QMessageBox::Ok);
    window->SaveConfiguration();
    ASSERT_TRUE(answer.seen);
    EXPECT_TRUE(answer.text.contains(IniPath())) << answer.text.toStdString();
    EXPECT_TRUE(answer.text.contains(QString::fromUtf8(std::strerror(EISDIR))))
        << answer.text.toStdString();
    EXPECT_EQ(window->frontstb->currentMessage(), QStringLiteral("before"));
}

// Without a multimeter model the panel holds no instrument's settings: a
// load and a save keep the settings to restore, and DefaultWatt, as the
// file has them. Once an instrument has reported, the panel's go.
TEST_F(ConfigWindowTest, TheSettingsToRestoreStayUntilAMultimeterReports)
{
    QDir().mkpath(ConfigDir);
    WriteFileBytes(IniPath(), "[Device]\n"
                              "RestoreDMMSettings=1\n"
                              "DmmSetAuto=1\n"
                              "DmmSetFunc=3\n"
                              "DmmSetRange=2\n"
                              "\n"
                              "[Program]\n"
                              "DefaultWatt=4007\n");
    window->LoadConfiguration();
    window->SaveConfiguration();
    QByteArray bytes = ReadFileBytes(IniPath());
    for (const char* line : {"\nRestoreDMMSettings=1\nDmmSetAuto=1\nDmmSetFunc=3\nDmmSetRange=2\n",
                             "\nDefaultWatt=4007\n"})
        EXPECT_TRUE(bytes.contains(line)) << line << "\n" << bytes.toStdString();

    // Resistance in the 20k range, manual.
    DmmFunctionShown = 4;
    DmmRangeShown = 20000;
    DmmValueShown = 9876;
    DmmAutoShown = false;
    window->ShowMeasurement(true, 85);
    window->SaveConfiguration();
    bytes = ReadFileBytes(IniPath());
    EXPECT_TRUE(bytes.contains("\nDmmSetAuto=0\nDmmSetFunc=4\nDmmSetRange=3\n"))
        << bytes.toStdString();
}

// A file without a program (written by hand or by another program) gives its
// settings, and the program the user has without a file: the grid and the
// table as they were, not rows of -0.001 V and -0.001 A.
TEST_F(ConfigWindowTest, AFileWithoutAProgramLeavesTheProgramOfNoFile)
{
    auto program = [this] {
        QStringList rows;
        for (int row = 1; row < GridRowCount(window->vacurvesg); ++row) {
            QStringList cells;
            for (int column : {DurationColumn, VoltColumn, AmpeColumn})
                cells << GridCell(window->vacurvesg, column, row)
                      << StepCellText(StepTable[row], column);
            rows << cells.join(QLatin1Char(','));
        }
        return rows.join(QLatin1Char('|')).toStdString();
    };
    window->LoadConfiguration();
    const std::string withoutFile = program();

    QDir().mkpath(ConfigDir);
    WriteFileBytes(IniPath(), "[Device]\nSaveMeasEvery=5\n");
    window->LoadConfiguration();
    EXPECT_EQ(SaveMeasEvery, 5);
    EXPECT_EQ(window->frontstb->currentMessage(),
              QStringLiteral(" Loaded configuration: Quolt-PSU.ini"));
    EXPECT_EQ(GridRowCount(window->vacurvesg), 7);
    EXPECT_EQ(program(), withoutFile);
}

} // namespace
