// The configuration file without a window: the bytes of a save, what a second
// save keeps, how values of the wrong kind read, the font choice and the
// fitting of the value displays.
#include "front/configfile.h"

#include "configbytes.h"
#include "front/timingfile.h"
#include "platform/inifile.h"
#include "support/testhelpers.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>

using namespace front;

namespace {

ConfigValues Defaults()
{
    ConfigValues v;
    v.monospaceFont = QStringLiteral("DejaVu Sans Mono");
    return v;
}

class ConfigFileTest : public ::testing::Test {
protected:
    QString Path() const { return m_dir.path() + QStringLiteral("/Quolt-PSU.ini"); }
    QTemporaryDir m_dir;
};

TEST_F(ConfigFileTest, ANewFileFromTheDefaultsHasTheKeysInTheirOrder)
{
    IniFile ini(Path());
    WriteConfigValues(ini, Defaults());
    ASSERT_TRUE(ini.UpdateFile()) << ini.ErrorMessage().toStdString();
    EXPECT_EQ(ReadFileBytes(Path()),
              DefaultDeviceBytes + "\n" + DefaultProgramBytes("DejaVu Sans Mono"));
}

// Foreign sections and keys stay where they stood, values of known keys are
// replaced in place, new keys go to the end of their section, and the timed
// program, written anew, ends the file.
TEST_F(ConfigFileTest, ASecondSaveKeepsForeignLinesAndEndsWithTheCurve)
{
    WriteFileBytes(Path(), "[Other]\n"
                       "Key=keep\n"
                       "\n"
                       "[Device]\n"
                       "Foreign=stay\n"
                       "port=9600\n"
                       "\n"
                       "[Curve]\n"
                       "Duration001=5\n"
                       "Volt001=5000\n"
                       "Ampe001=10\n"
                       "Duration007=1\n"
                       "\n"
                       "[Tail]\n"
                       "X=1\n");
    IniFile ini(Path());
    ConfigValues v = ReadConfigValues(ini, Defaults());
    EXPECT_EQ(v.port, QStringLiteral("9600"));
    v.address = QStringLiteral("/dev/ttyUSB1");
    WriteConfigValues(ini, v);
    ProgramStep table[StepTableSize];
    table[1] = {12.0, 1.5, 60, 0};
    WriteCurveSection(ini, table, 2);
    ASSERT_TRUE(ini.UpdateFile()) << ini.ErrorMessage().toStdString();

    QByteArray device = DefaultDeviceBytes;
    device.replace("[Device]\nAddress=\nPort=115200\n",
                   "[Device]\nForeign=stay\nport=9600\nAddress=/dev/ttyUSB1\n");
    EXPECT_EQ(ReadFileBytes(Path()).toStdString(),
              ("[Other]\nKey=keep\n\n" + device + "\n[Tail]\nX=1\n\n"
               + DefaultProgramBytes("DejaVu Sans Mono")
               + "\n[Curve]\nDuration001=60\nVolt001=12000\nAmpe001=1500\n")
                  .toStdString());
}

TEST_F(ConfigFileTest, AMissingFileReadsTheDefaults)
{
    ConfigValues defaults = Defaults();
    defaults.dmmSetAuto = true; // the multimeter's current auto flag
    const ConfigValues v = ReadConfigValues(IniFile(Path()), defaults);
    IniFile fromRead(m_dir.path() + QStringLiteral("/read.ini"));
    WriteConfigValues(fromRead, v);
    ASSERT_TRUE(fromRead.UpdateFile());
    QByteArray expected = DefaultDeviceBytes + "\n" + DefaultProgramBytes("DejaVu Sans Mono");
    expected.replace("DmmSetAuto=0", "DmmSetAuto=1");
    EXPECT_EQ(ReadFileBytes(fromRead.FileName()), expected);
}

TEST_F(ConfigFileTest, ValuesOfTheWrongKindReadAsTheirDefaults)
{
    WriteFileBytes(Path(), "[Device]\n"
                       "ResetOnConnect=true\n" // only a first "1" is true
                       "LinuxLockPort=1yes\n"
                       "ConnectAutomatically=\n" // empty: the default
                       "SaveMeasEvery=ten\n"
                       "GraphAddEvery=20.5\n"
                       "DmmSetFunc=99999999999\n"
                       "[Program]\n"
                       "DirForSN=0\n"
                       "ThermCoefA=abc\n"
                       "ThermCoefB=1,5\n"
                       "DefaultWatt=1.5\n"
                       "DisplaysFontSize= 40\n"); // blanks around a value are no part of it
    const ConfigValues v = ReadConfigValues(IniFile(Path()), Defaults());
    const ConfigValues d = Defaults();
    EXPECT_FALSE(v.resetOnConnect);
    EXPECT_TRUE(v.linuxLockPort);
    EXPECT_EQ(v.connectAutomatically, d.connectAutomatically);
    EXPECT_EQ(v.saveMeasEvery, d.saveMeasEvery);
    EXPECT_EQ(v.graphAddEvery, d.graphAddEvery);
    EXPECT_EQ(v.dmmSetFunc, d.dmmSetFunc);
    EXPECT_FALSE(v.dirForSN);
    EXPECT_EQ(v.thermCoefA, d.thermCoefA);
    EXPECT_EQ(v.thermCoefB, d.thermCoefB);
    EXPECT_EQ(v.defaultWatt, -1.0);
    EXPECT_EQ(v.displaysFontSize, 40);
}

// DefaultWatt is kept in thousandths and written to the nearest one;
// coefficients keep 15 significant digits through a save and a load.
TEST_F(ConfigFileTest, DefaultWattAndCoefficientsThroughSaveAndLoad)
{
    struct Case {
        double watt;
        QByteArray written;
    };
    const Case cases[] = {
        {0.001 * 1234, "DefaultWatt=1234\n"}, // as a file's 1234 reads
        {1.001, "DefaultWatt=1001\n"},        // 1.001 x 1000 is 1000.9999999999999
        {-1.0, "DefaultWatt=-1000\n"},
        {-0.0005, "DefaultWatt=-1\n"},       // halves away from zero
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.watt);
        ConfigValues v = Defaults();
        v.defaultWatt = c.watt;
        v.thermCoefA = 1.23456789012345e-3;
        v.thermCoefC = -9.87654321098765e-8;
        IniFile ini(Path());
        WriteConfigValues(ini, v);
        ASSERT_TRUE(ini.UpdateFile());
        EXPECT_TRUE(ReadFileBytes(Path()).contains("\n" + c.written));
        const ConfigValues back = ReadConfigValues(IniFile(Path()), Defaults());
        EXPECT_EQ(back.thermCoefA, 1.23456789012345e-3);
        EXPECT_EQ(back.thermCoefC, -9.87654321098765e-8);
    }
    // A load and a save keep what the file holds (0.001 x 4007 x 1000 is
    // 4006.9999999999995).
    for (const QByteArray stored : {"1234", "4007", "-4007", "1"}) {
        SCOPED_TRACE(stored.toStdString());
        WriteFileBytes(Path(), "[Program]\nDefaultWatt=" + stored + "\n");
        IniFile ini(Path());
        const ConfigValues read = ReadConfigValues(ini, Defaults());
        WriteConfigValues(ini, read);
        ASSERT_TRUE(ini.UpdateFile());
        EXPECT_TRUE(ReadFileBytes(Path()).contains("\nDefaultWatt=" + stored + "\n"))
            << ReadFileBytes(Path()).toStdString();
    }
}

TEST(MonospaceFont, TheLastCandidateTheSystemHasWins)
{
    struct Case {
        QStringList families;
        const char* current;
        const char* chosen;
    };
    const Case cases[] = {
        {{"Sans", "DejaVu Sans Mono", "Noto Mono"}, "", "DejaVu Sans Mono"},
        {{"noto sans mono", "Liberation Mono"}, "", "Liberation Mono"},
        {{"NOTO SANS MONO"}, "", "Noto Sans Mono"},
        {{"Noto Mono", "Noto Sans Mono"}, "", "Noto Mono"},
        {{"Sans", "Serif"}, "Courier", "Courier"},
        {{}, "", ""},
        {{"DejaVu Sans Mono Bold"}, "", ""}, // a whole name, not a part of one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.families.join(QLatin1Char(',')).toStdString());
        EXPECT_EQ(ChooseMonospaceFont(c.families, QString::fromUtf8(c.current)),
                  QString::fromUtf8(c.chosen));
    }
}

TEST(DisplayFontFit, StepsDownUntilTheTextFitsAndNeverRunsAway)
{
    // 96 dpi: a point is 4/3 pixel.
    const auto pixels = [](int size) { return (size * 4 + 1) / 3; };
    struct Case {
        int stored;
        int height;
        int size;
        int stepCount;
    };
    const Case cases[] = {
        {32, 46, 32, 0},            // 43 px + 1 < 46: fits at once
        {32, 44, 31, 1},            // 43 + 1 is not below 44
        {200, 60, 43, 157},         // 57 px + 1 < 60
        {0, 46, 32, 0},             // no size stored: the default
        {-5, 44, 31, 1},
        {2147483647, 60, 43, 957},  // starts from 1000
        {32, 0, 1, 31},             // nothing fits: stops at 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        const FontFit fit = FitDisplayFont(c.stored, c.height, pixels);
        EXPECT_EQ(fit.size, c.size);
        ASSERT_EQ(fit.steps.size(), c.stepCount);
        for (int i = 0; i < fit.steps.size(); ++i)
            EXPECT_EQ(fit.steps[i], fit.size + fit.steps.size() - 1 - i);
    }
    EXPECT_EQ(FontReportLine(32, QStringLiteral("DejaVu Sans Mono"), {31, 30}),
              QStringLiteral("32 Found Monospace Font: DejaVu Sans Mono 31 30"));
    EXPECT_EQ(FontReportLine(-5, QString(), {}), QStringLiteral("-5 Found Monospace Font: "));
}

} // namespace
