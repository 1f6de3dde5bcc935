// The shared state at start and after initialisation, the bounded unit texts
// and the fixed texts.
#include "foundation/qocommon.h"
#include "foundation/qopaths.h"
#include "platform/windowmessages.h"

#include <QCoreApplication>
#include <QDateTime>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Puts the separator between lines, and after the last one only when endWithSeparator is set. An
// empty line yields two separators in a row, which is a blank line in the text.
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
    // Non-default values are set first, so the checks show that InitializeSharedState overwrites
    // them.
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

// A process starts without windows: until start-up makes them, whatever a
// thread posts or sends to the main, communication or graph window is dropped,
// and a window made afterwards does not get it either.
TEST(SharedState, BeforeStartUpMessagesToTheWindowsAreDropped)
{
    // These are read before any window exists, so they are the handles a process starts with.
    const WindowHandle handles[] = {MainHandle, CommHandle, GraphWindowHandle};
    for (const WindowHandle handle : handles) {
        EXPECT_FALSE(PostMessage(handle, FrontMsg, 1, 0));
        EXPECT_EQ(SendMessage(handle, FrontMsg, 1, 1), 0);
    }

    struct Window : QObject {
        // Registers itself on construction, unregisters on destruction, and counts every custom
        // event it gets.
        Window() : handle(RegisterWindow(this)) {}
        ~Window() override { UnregisterWindow(handle); }
        void customEvent(QEvent*) override { ++received; }
        WindowHandle handle;
        int received = 0;
    } later;
    // Delivers anything still queued, so a post that had been kept would reach later here.
    QCoreApplication::processEvents();
    for (const WindowHandle handle : handles)
        EXPECT_NE(later.handle, handle);
    EXPECT_EQ(later.received, 0);
}

TEST(SharedState, StartTimeIsTheMomentOfInitialisation)
{
    const QDateTime before = QDateTime::currentDateTime();
    InitializeSharedState();
    const QDateTime start = DateTimeToQt(StartTime);
    // Both comparisons allow 1 ms of slack, so StartTime must fall between the readings taken
    // before and after initialisation.
    EXPECT_GE(before.msecsTo(start), -1);
    EXPECT_GE(start.msecsTo(QDateTime::currentDateTime()), -1);
}

TEST(SharedState, DirectoriesFollowHome)
{
    // The paths are copied first. Then HOME is restored and the state is initialised again, so
    // later tests get directories from the real HOME.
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

struct CutCase {
    QByteArray stored;
    QByteArray kept;
};

TEST(BoundedText, UnitTextsKeepTheirFirstBytes)
{
    // Limits are in bytes, not characters: DmmUnitShown keeps 4, DmmUnitOverride 5 and a
    // LogRecord's DmmUnit 4. A multi-byte character can therefore be split, and QByteArray and
    // QString assignments cut the same way.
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

    // Clears both units so later tests start with empty texts.
    DmmUnitShown = QByteArray();
    DmmUnitOverride = QByteArray();
}

TEST(FixedTexts, HelpText)
{
    // The text is compared byte for byte, so every space, quote and line must match. The help text
    // has no final newline.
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
    // Unlike the help text, the hint ends with a newline, hence true.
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
