// Start values of the shared state, the bounded unit texts and the fixed texts.
#include "foundation/qocommon.h"
#include "foundation/qopaths.h"

#include <QColor>
#include <QDateTime>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Join(const std::vector<std::string>& lines, const std::string& separator,
                 bool endWithSeparator)
{
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        out += lines[i];
        if (i + 1 < lines.size() || endWithSeparator)
            out += separator;
    }
    return out;
}

TEST(SharedState, InitialisationResetsWhatTheConfigurationMayHaveChanged)
{
    GraphAddEvery = 500;
    CurrentFilter = true;
    MeasureInterval = 5;
    IdleSleep = 1;
    CurrentAlpha = 0.5;
    CurrentBeta = 0.5;

    InitializeSharedState();

    EXPECT_EQ(GraphAddEvery.load(), 10);
    EXPECT_FALSE(CurrentFilter.load());
    EXPECT_EQ(MeasureInterval.load(), 80);
    EXPECT_EQ(IdleSleep.load(), 10);
    EXPECT_EQ(CurrentAlpha, 0.03);
    // Computed from the alpha just set, not from the one found before.
    EXPECT_EQ(CurrentBeta, 1.0 - 0.03);
}

TEST(SharedState, StartValues)
{
    EXPECT_EQ(DmmFunctionShown.load(), 0);
    EXPECT_TRUE(HasDmm.load());
    EXPECT_FALSE(LinkRunning.load());
    EXPECT_EQ(MainHandle.load(), WindowHandle(0));
    EXPECT_EQ(CommHandle.load(), WindowHandle(0));
    EXPECT_EQ(GraphWindowHandle.load(), WindowHandle(0));
    EXPECT_EQ(DmmMultiplier.load(), 1.0);
    EXPECT_TRUE(VoltAutoRangeHighest.load());
    EXPECT_EQ(SaveMeasEvery.load(), 0);
    EXPECT_EQ(SetVoltage.load(), 0.0);
    EXPECT_EQ(SetCurrent.load(), 0.0);
    EXPECT_EQ(LogIndex, -1);
    EXPECT_TRUE(FirstTimerTick);
    EXPECT_FALSE(DarkTheme);
    EXPECT_EQ(NoReading, -268000000);
    EXPECT_EQ(IniFileName.toStdString(), "Quolt-PSU.ini");
}

TEST(SharedState, StartTimeIsTheMomentOfInitialisation)
{
    const QDateTime before = QDateTime::currentDateTime();
    InitializeSharedState();
    const QDateTime start = DateTimeToQt(StartTime);
    EXPECT_GE(before.msecsTo(start), -1);
    EXPECT_GE(start.msecsTo(QDateTime::currentDateTime()), -1);
}

TEST(SharedState, DirectoriesFollowHome)
{
    const QByteArray savedHome = qgetenv("HOME");
    qputenv("HOME", "/home/bench");
    InitializeSharedState();
    const std::string data = DataDir.toStdString();
    const std::string config = ConfigDir.toStdString();
    qputenv("HOME", savedHome);
    InitializeSharedState();

    EXPECT_EQ(data, "/home/bench/varnell/Quolt-PSU/");
    EXPECT_EQ(config, "/home/bench/.config/varnell/Quolt-PSU/");
}

TEST(SharedState, MessageNumbers)
{
    EXPECT_EQ(FrontMsg, 1029);
    EXPECT_EQ(CommMsg, 1031);
    EXPECT_EQ(GraphMsg, 1035);
}

TEST(SharedState, ColoursHaveRedInTheLowByte)
{
    const struct {
        const char* name;
        TColor color;
        TColor expected;
    } cases[] = {
        {"VoltColor", VoltColor, 0x804000},     {"AmpColor", AmpColor, 0x000040},
        {"OhmColor", OhmColor, 0x0080FF},       {"WattColor", WattColor, 0xFF0080},
        {"EnergyColor", EnergyColor, 0x436343}, {"DisplayColor", DisplayColor, 0xFF0080},
        {"DmmColor", DmmColor, 0xA0A000},       {"SpanColor", SpanColor, 0x009080},
        {"HighlightColor", HighlightColor, 0x002080},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.color, c.expected);
    }
    EXPECT_EQ(ToQColor(0x0080FF), QColor(0xFF, 0x80, 0x00));
}

struct CutCase {
    QByteArray stored;
    QByteArray kept;
};

TEST(BoundedText, UnitTextsKeepTheirFirstBytes)
{
    const CutCase shown[] = {
        {"abcde", "abcd"},
        {"VDC", "VDC"},
        {"abc\xC2\xB5", "abc\xC2"}, // the cut splits the micro sign
        {"\xCE\xA9\xCE\xA9\xCE\xA9", "\xCE\xA9\xCE\xA9"},
        {"", ""},
    };
    for (const CutCase& c : shown) {
        SCOPED_TRACE(c.stored.toStdString());
        DmmUnitShown = c.stored;
        EXPECT_EQ(DmmUnitShown.bytes(), c.kept);
        DmmUnitShown = QString::fromUtf8(c.stored);
        EXPECT_EQ(DmmUnitShown.bytes(), c.kept);
    }

    const CutCase override[] = {
        {"abcdef", "abcde"},
        {"abcd\xC2\xB5", "abcd\xC2"},
        {"m\xC2\xB5V", "m\xC2\xB5V"},
    };
    for (const CutCase& c : override) {
        SCOPED_TRACE(c.stored.toStdString());
        DmmUnitOverride = c.stored;
        EXPECT_EQ(DmmUnitOverride.bytes(), c.kept);
    }

    LogRecord record;
    record.DmmUnit = QByteArray("Ohms!");
    EXPECT_EQ(record.DmmUnit.bytes(), QByteArray("Ohms"));

    DmmUnitShown = QByteArray();
    DmmUnitOverride = QByteArray();
}

TEST(FixedTexts, HelpText)
{
    const std::string expected = Join(
        {
            "Command line options: ",
            " -t  application \"title\"",
            " -a  serial port",
            " -p  port speed",
            " -c  connect on startup",
            " -n  do not autoconnect on startup",
            " -l  left position of window",
            " -u  upper position of window",
            " -v  show version",
            "",
            "ampdesk -a /dev/ttyUSB0",
        },
        "\n", false);
    EXPECT_EQ(HelpText.toStdString(), expected);
}

TEST(FixedTexts, ConnectHint)
{
    const std::string expected = Join(
        {
            "Connect to an PSU first.",
            "Click on [Communication] in menu [Settings] and set Serial port",
            "and speed (115200 is default) of your Power Supply.",
            "On Windows it is usualy like COM10.",
            "",
            "Linux serial ports are like /dev/ttyUSB0",
            "If you get connection error 13, you may need to add user to",
            "dialout group by running command:",
            " sudo usermod -a -G dialout $USER",
            "On some systems group name may be different so try run:",
            " sudo usermod -a -G $(stat -c \"%G\" <device path>) <username> ",
            "LogOut ang LogIn again or Restart your computer to apply changes!",
            "",
            "To save program configuration and Serial port name, click on menu",
            "[Save Program Configuration] in [Tools] on Communication screen.",
        },
        "\n", true);
    EXPECT_EQ(ConnectHint.toStdString(), expected);
}

} // namespace
