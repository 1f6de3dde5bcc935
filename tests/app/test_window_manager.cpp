// The built program on a real X display with a window manager: what only a
// window manager shows (the size it grants, where it keeps the frame) is
// measured with the X tools while the keyboard drives the menus as a user
// does.
#include "fakepsu/fakepsu.h"
#include "support/virtualdisplay.h"

#include <QDir>
#include <QElapsedTimer>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSize>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace {

const QString Program = QStringLiteral(AMPDESK_EXE);

// Generous: the machine may be busy with other builds and tests.
constexpr int StartTimeoutMs = 60000;
constexpr int StepTimeoutMs = 30000;

const QStringList XTools = {"Xvfb", "openbox", "xdotool", "xwininfo", "xprop"};

// The client heights of the layouts (the menu bar comes on top of both).
constexpr int NarrowClientHeight = 798;
constexpr int WideClientHeight = 580;

// The maximise button in the decorations of _MOTIF_WM_HINTS.
constexpr int MotifDecorMaximize = 0x40;

// Checks cond() every tenth of a second until it holds or the time is up.
bool Eventually(const std::function<bool()>& cond, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!cond()) {
        if (timer.elapsed() > timeoutMs)
            return cond();
        QThread::msleep(100);
    }
    return true;
}

struct WindowPlace {
    QPoint client; // the client area's top left corner on the screen
    QSize size;    // the client area's size
    QPoint frame;  // the frame's top left corner

    bool operator==(const WindowPlace& other) const
    {
        return client == other.client && size == other.size && frame == other.frame;
    }
};

std::ostream& operator<<(std::ostream& os, const WindowPlace& p)
{
    return os << "client " << p.client.x() << "," << p.client.y() << " " << p.size.width() << "x"
              << p.size.height() << " frame " << p.frame.x() << "," << p.frame.y();
}

class WindowManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QStringList missing;
        for (const QString& tool : XTools) {
            if (QStandardPaths::findExecutable(tool).isEmpty())
                missing << tool;
        }
        ASSERT_TRUE(missing.isEmpty())
            << "missing X test tools: " << missing.join(' ').toStdString()
            << " (scripts/test installs them)";
        ASSERT_TRUE(home.isValid());
        ASSERT_NO_FATAL_FAILURE(StartDisplay());
        ASSERT_NO_FATAL_FAILURE(StartWindowManager());
        ASSERT_TRUE(psu.start());
    }

    void TearDown() override
    {
        // The main window closes on TERM; whatever is left is killed by the
        // processes' destructors, the display last.
        for (QProcess* p : {&program, &windowManager, &display.Server()}) {
            if (p->state() == QProcess::NotRunning)
                continue;
            p->terminate();
            if (!p->waitForFinished(10000))
                p->kill();
        }
    }

    void StartDisplay()
    {
        ASSERT_NO_FATAL_FAILURE(display.Start(screenSize + QStringLiteral("x24"), screenDpi));
        env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display.Name());
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    }

    void StartWindowManager()
    {
        windowManager.setProcessEnvironment(env);
        windowManager.start(QStringLiteral("openbox"), {"--sm-disable"});
        ASSERT_TRUE(windowManager.waitForStarted(StartTimeoutMs));
        ASSERT_TRUE(Eventually(
            [this] {
                return Tool("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id");
            },
            StartTimeoutMs))
            << "the window manager did not come up: "
            << windowManager.readAllStandardError().toStdString();
    }

    // Placed by the command line (or by the window manager, when place is
    // empty), connected to the simulator, and waited for until the
    // identification has named the main window.
    void StartProgram(const QStringList& place = {"-l", "100", "-u", "50"})
    {
        program.setProcessEnvironment(env);
        program.start(Program, QStringList{"-a", psu.devicePath(), "-c"} + place);
        ASSERT_TRUE(program.waitForStarted(StartTimeoutMs));
        ASSERT_TRUE(Eventually(
            [this] {
                mainWindow = Tool("xdotool", {"search", "--onlyvisible", "--pid",
                                              QString::number(program.processId()), "--name",
                                              "Quolt Controller: .*SN20260001"})
                                 .trimmed();
                return !mainWindow.isEmpty() && !mainWindow.contains('\n');
            },
            StartTimeoutMs))
            << "no identified main window: " << program.readAllStandardError().toStdString();
    }

    // Runs the tool on the test display; whether it succeeded, and its
    // standard output.
    bool Run(const QString& tool, const QStringList& args, QString* output = nullptr) const
    {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(tool, args);
        if (!p.waitForFinished(StepTimeoutMs) || p.exitStatus() != QProcess::NormalExit
            || p.exitCode() != 0)
            return false;
        if (output)
            *output = QString::fromLocal8Bit(p.readAllStandardOutput());
        return true;
    }

    // Its output, empty when it failed.
    QString Tool(const QString& tool, const QStringList& args) const
    {
        QString output;
        return Run(tool, args, &output) ? output : QString();
    }

    WindowPlace Place() const
    {
        WindowPlace place;
        const QString info = Tool("xwininfo", {"-id", mainWindow});
        auto field = [&info](const char* name) {
            const QRegularExpression re(QStringLiteral("%1:\\s*(-?\\d+)").arg(name));
            return re.match(info).captured(1).toInt();
        };
        place.client = QPoint(field("Absolute upper-left X"), field("Absolute upper-left Y"));
        place.size = QSize(field("Width"), field("Height"));
        // Left, right, top, bottom.
        const QStringList extents =
            Tool("xprop", {"-id", mainWindow, "_NET_FRAME_EXTENTS"}).section('=', 1).split(',');
        if (extents.size() == 4)
            place.frame = place.client - QPoint(extents[0].toInt(), extents[2].toInt());
        return place;
    }

    bool MaximizeButton() const
    {
        const QStringList hints = Tool("xprop", {"-id", mainWindow, "-notype", "-f",
                                                 "_MOTIF_WM_HINTS", "32c", "_MOTIF_WM_HINTS"})
                                      .section('=', 1)
                                      .split(',');
        return hints.size() >= 3 && (hints[2].toInt() & MotifDecorMaximize);
    }

    int VisibleWindows() const
    {
        return Tool("xdotool", {"search", "--onlyvisible", "--pid",
                                QString::number(program.processId())})
            .split('\n', Qt::SkipEmptyParts)
            .size();
    }

    bool Key(const QStringList& keys) const
    {
        return Run("xdotool", QStringList{"key", "--clearmodifiers"} + keys);
    }

    // Opens the View menu from the keyboard; its first item is then the
    // active one.
    void OpenViewMenu()
    {
        Tool("xdotool", {"windowactivate", mainWindow});
        ASSERT_TRUE(Eventually(
            [this] { return Tool("xdotool", {"getactivewindow"}).trimmed() == mainWindow; },
            StepTimeoutMs))
            << "the main window did not get the focus";
        ASSERT_TRUE(Key({"alt+w"}));
        ASSERT_TRUE(Eventually([this] { return VisibleWindows() > 1; }, StepTimeoutMs))
            << "the View menu did not open";
    }

    // "Narrow Window" or "Wide Window" from the View menu.
    void SwitchLayout(bool wide)
    {
        ASSERT_NO_FATAL_FAILURE(OpenViewMenu());
        ASSERT_TRUE(Key(wide ? QStringList{"Down", "Return"} : QStringList{"Return"}));
        ASSERT_TRUE(Eventually([this] { return VisibleWindows() == 1; }, StepTimeoutMs))
            << "the View menu did not close";
    }

    // Opens and closes the menu, which the program can only show once it
    // has handled everything before.
    void Settle()
    {
        ASSERT_NO_FATAL_FAILURE(OpenViewMenu());
        ASSERT_TRUE(Key({"Escape"}));
        ASSERT_TRUE(Eventually([this] { return VisibleWindows() == 1; }, StepTimeoutMs));
        // Out of the menu bar too.
        ASSERT_TRUE(Key({"Escape"}));
    }

    // Waits until the window stands as expected, settles and looks again: a
    // size that the window manager takes back later does not pass.
    void ExpectPlace(const WindowPlace& expected)
    {
        WindowPlace seen;
        EXPECT_TRUE(Eventually(
            [&] {
                seen = Place();
                return seen == expected;
            },
            StepTimeoutMs))
            << "expected " << expected << ", seen " << seen;
        ASSERT_NO_FATAL_FAILURE(Settle());
        EXPECT_EQ(Place(), expected) << "after the menu";
    }

    void MoveTo(const QPoint& client)
    {
        Tool("xdotool",
             {"windowmove", mainWindow, QString::number(client.x()), QString::number(client.y())});
        ASSERT_TRUE(Eventually([&] { return Place().client == client; }, StepTimeoutMs))
            << "the window manager did not move the window";
    }

    // What the screen reports of itself; the fonts follow it unless the
    // desktop sets a density of its own.
    int screenDpi = 96;
    QString screenSize = QStringLiteral("1600x1000");
    QTemporaryDir home;
    QProcessEnvironment env;
    FakePsu psu;
    VirtualDisplay display;
    QProcess windowManager;
    QProcess program;
    QString mainWindow;
};

// Back and forth between the layouts, also right after a move: every switch
// gives the layout's size, and the window stays where it is.
TEST_F(WindowManagerTest, LayoutSwitchesKeepTheirSizeAndTheWindowsPlace)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_NO_FATAL_FAILURE(Settle());
    const WindowPlace start = Place();
    ASSERT_GT(start.size.width(), 0);
    const QPoint frameOffset = start.client - start.frame;

    // Narrow while narrow: the narrow size, from which the menu bar's height
    // follows (the same in both layouts).
    ASSERT_NO_FATAL_FAILURE(SwitchLayout(false));
    WindowPlace narrow = start;
    narrow.size.setWidth(520);
    EXPECT_TRUE(Eventually([&] { return Place().size.width() == 520; }, StepTimeoutMs));
    narrow.size.setHeight(Place().size.height());
    const int menuBarHeight = narrow.size.height() - NarrowClientHeight;
    ASSERT_GT(menuBarHeight, 0);
    ASSERT_NO_FATAL_FAILURE(ExpectPlace(narrow));
    EXPECT_FALSE(MaximizeButton());

    WindowPlace wide = narrow;
    wide.size = QSize(999, WideClientHeight + menuBarHeight);

    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        ASSERT_NO_FATAL_FAILURE(SwitchLayout(true));
        ASSERT_NO_FATAL_FAILURE(ExpectPlace(wide));
        EXPECT_TRUE(MaximizeButton());
        ASSERT_NO_FATAL_FAILURE(SwitchLayout(false));
        ASSERT_NO_FATAL_FAILURE(ExpectPlace(narrow));
        EXPECT_FALSE(MaximizeButton());
    }

    // Moved, and switched at once.
    for (const QPoint& to : {QPoint(300, 120), QPoint(240, 90)}) {
        SCOPED_TRACE(testing::Message() << "moved to " << to.x() << "," << to.y());
        ASSERT_NO_FATAL_FAILURE(MoveTo(to));
        ASSERT_NO_FATAL_FAILURE(SwitchLayout(true));
        wide.client = to;
        wide.frame = to - frameOffset;
        ASSERT_NO_FATAL_FAILURE(ExpectPlace(wide));
        ASSERT_NO_FATAL_FAILURE(MoveTo(to + QPoint(20, 10)));
        ASSERT_NO_FATAL_FAILURE(SwitchLayout(false));
        narrow.client = to + QPoint(20, 10);
        narrow.frame = narrow.client - frameOffset;
        ASSERT_NO_FATAL_FAILURE(ExpectPlace(narrow));
    }
}

// Maximised while wide (a double click on the title bar, as openbox does it),
// then narrow: the narrow layout is never maximised. It comes at its own
// size, and the wide layout comes back at the size it had before it was
// maximised.
TEST_F(WindowManagerTest, NarrowFromAMaximisedWideWindowRestoresItFirst)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_NO_FATAL_FAILURE(Settle());
    ASSERT_NO_FATAL_FAILURE(SwitchLayout(false));
    ASSERT_TRUE(Eventually([&] { return Place().size.width() == 520; }, StepTimeoutMs));
    ASSERT_NO_FATAL_FAILURE(Settle());
    const QSize narrow = Place().size;
    const QSize wide(999, WideClientHeight + narrow.height() - NarrowClientHeight);
    ASSERT_NO_FATAL_FAILURE(SwitchLayout(true));
    ASSERT_TRUE(Eventually([&] { return Place().size == wide; }, StepTimeoutMs));

    const auto maximized = [this] {
        return Tool("xprop", {"-id", mainWindow, "_NET_WM_STATE"})
            .contains("_NET_WM_STATE_MAXIMIZED_VERT");
    };
    const WindowPlace place = Place();
    const QPoint title((place.frame.x() + place.client.x()) / 2 + wide.width() / 2,
                       (place.frame.y() + place.client.y()) / 2);
    ASSERT_TRUE(Run("xdotool", {"mousemove", QString::number(title.x()),
                                QString::number(title.y()), "click", "--repeat", "2",
                                "--delay", "100", "1"}));
    ASSERT_TRUE(Eventually(maximized, StepTimeoutMs)) << "the window manager did not maximise";
    ASSERT_TRUE(Eventually([&] { return Place().size.width() == 1600; }, StepTimeoutMs));

    ASSERT_NO_FATAL_FAILURE(SwitchLayout(false));
    EXPECT_TRUE(Eventually([&] { return Place().size == narrow && !maximized(); }, StepTimeoutMs))
        << "narrow at " << Place() << (maximized() ? ", maximised" : "");
    ASSERT_NO_FATAL_FAILURE(Settle());
    EXPECT_EQ(Place().size, narrow);
    EXPECT_FALSE(maximized());
    EXPECT_FALSE(MaximizeButton());

    ASSERT_NO_FATAL_FAILURE(SwitchLayout(true));
    EXPECT_TRUE(Eventually([&] { return Place().size == wide; }, StepTimeoutMs))
        << "wide at " << Place();
    EXPECT_FALSE(maximized());
}

class DesktopDensityTest : public WindowManagerTest {
protected:
    // Tall enough for the narrow layout at one and a half times its size.
    DesktopDensityTest()
    {
        screenDpi = 144;
        screenSize = QStringLiteral("1600x1300");
    }

    bool SetDesktopDpi(int dpi)
    {
        return Run("xprop", {"-root", "-f", "RESOURCE_MANAGER", "8s", "-set", "RESOURCE_MANAGER",
                             QStringLiteral("Xft.dpi:\t%1\n").arg(dpi)});
    }

    void EndProgram()
    {
        program.terminate();
        ASSERT_TRUE(program.waitForFinished(StartTimeoutMs));
    }
};

// The window is scaled by the density the desktop sets (Xft.dpi), not by the
// one the screen reports of its size: that is seldom a round figure, and a
// factor such as 1.0008 would make the window a pixel larger and blur every
// picture in it. Unscaled, the fonts keep to the layout's 96 DPI too (the
// menu bar's height shows it).
TEST_F(DesktopDensityTest, TheWindowScalesWithTheDesktopsDensityOnly)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    EXPECT_TRUE(Eventually([&] { return Place().size.width() == 520; }, StepTimeoutMs))
        << "width " << Place().size.width() << " on a screen of " << screenDpi << " DPI";
    const int menuBarHeight = Place().size.height() - NarrowClientHeight;
    EXPECT_LT(menuBarHeight, 26) << "fonts of more than 96 DPI";
    ASSERT_NO_FATAL_FAILURE(EndProgram());

    ASSERT_TRUE(SetDesktopDpi(144));
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    EXPECT_TRUE(Eventually([&] { return Place().size.width() == 780; }, StepTimeoutMs))
        << "width " << Place().size.width() << " at Xft.dpi 144";
}

class FullHdDensityTest : public DesktopDensityTest {
protected:
    FullHdDensityTest() { screenSize = QStringLiteral("1920x1080"); }
};

// At one and a half times its size the narrow layout with its frame would
// need some 1260 lines. It takes the largest scale in eighths that fits,
// 1.25, and stands whole on the screen, every row of its pages and its
// status bar included.
TEST_F(FullHdDensityTest, TheWindowTakesAScaleThatFitsTheScreen)
{
    ASSERT_TRUE(SetDesktopDpi(144));
    ASSERT_NO_FATAL_FAILURE(StartProgram({}));
    WindowPlace place;
    EXPECT_TRUE(Eventually(
        [&] {
            place = Place();
            return place.size.width() == 650;
        },
        StepTimeoutMs))
        << "width " << place.size.width() << " on 1080 lines at Xft.dpi 144";
    ASSERT_NO_FATAL_FAILURE(Settle());
    place = Place();
    const QStringList extents =
        Tool("xprop", {"-id", mainWindow, "_NET_FRAME_EXTENTS"}).section('=', 1).split(',');
    ASSERT_EQ(extents.size(), 4);
    EXPECT_GE(place.frame.y(), 0);
    EXPECT_LE(place.client.y() + place.size.height() + extents[3].toInt(), 1080)
        << "the frame's bottom, with the window at " << place;
    // Not cut to the screen: the whole layout, 798 lines and the menu bar.
    EXPECT_GE(place.size.height(), qRound(1.25 * (NarrowClientHeight + 20)));
}

} // namespace
