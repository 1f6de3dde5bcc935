// The start-up sequence run in-process, with the windows it creates.
#include "comm/psucomf.h"
#include "fakepsu/fakepsu.h"
#include "foundation/msgcodes.h"
#include "foundation/msgwu.h"
#include "foundation/qocommon.h"
#include "front/psufrontpf.h"
#include "front/startup.h"
#include "graph/ngraff.h"
#include "link/qonet.h"
#include "platform/cmdline.h"
#include "support/testhelpers.h"

#include <QApplication>
#include <QPair>
#include <QTimer>
#include <QVector>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

// A code the communication window ignores; once it arrives, everything posted
// before it has arrived too.
constexpr qint64 Sentinel = 9999;

// Records every CommMsg that reaches the communication window.
class CommRecorder : public QObject {
public:
    QVector<QPair<qint64, qint64>> received;

protected:
    bool eventFilter(QObject* target, QEvent* event) override
    {
        if (event->type() == static_cast<QEvent::Type>(CommMsg) && CommHandle != 0
            && target == WindowFromHandle(CommHandle)) {
            auto* message = static_cast<WindowMessage*>(event);
            received.append({message->wparam(), message->lparam()});
        }
        return false;
    }
};

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitializeSharedState();
        CmdLineTitle.clear();
        MainCaption.clear();
        DarkTheme = false;
        ShiftHeld = false;
        qApp->installEventFilter(&recorder);
    }

    void TearDown() override
    {
        // A connect request starts a real link (to whatever device the
        // window names); it must be gone before the next test begins.
        EXPECT_TRUE(WaitForLinkThreadsToEnd(15000));
        DestroyStartupWindows();
        qApp->removeEventFilter(&recorder);
        SetCommandLine({});
        CmdLineTitle.clear();
        DarkTheme = false;
        ShiftHeld = false;
    }

    // Runs start-up with these parameters; asLoaded stands in for the stored
    // settings that take effect before the command line is applied.
    void start(const QStringList& params, const std::function<void()>& asLoaded = {})
    {
        SetCommandLine(params);
        CreateStartupWindows();
        // The loading evaluated the timed program, which applied its first
        // step; what the tests look at comes after it.
        recorder.received.clear();
        if (asLoaded)
            asLoaded();
        FinishStartup();
    }

    // Codes that reached the communication window, once all posted ones did.
    // A link started by the connect request goes on posting (its failure to
    // open the device asks for cmDisconnect), so the sentinel need not stay
    // the last code received: it only marks where start-up's codes end.
    QVector<qint64> commCodes()
    {
        PostMessage(CommHandle, CommMsg, Sentinel, 0);
        EXPECT_TRUE(WaitUntil([&] {
            return std::any_of(recorder.received.begin(), recorder.received.end(),
                               [](const QPair<qint64, qint64>& m) { return m.first == Sentinel; });
        }, 30000));
        QVector<qint64> codes;
        for (const auto& m : recorder.received) {
            if (m.first == Sentinel)
                break;
            EXPECT_EQ(m.second, 0) << "argument of code " << m.first;
            codes << m.first;
        }
        return codes;
    }

    CommRecorder recorder;
};

TEST_F(StartupTest, CreatesTheWindowsInOrderAndKeepsAllButTheMainOneHidden)
{
    MeasurePaused = true;
    start({"-n"});
    ASSERT_TRUE(PsuFrontpF && psucomf && NgrafF && WTevraMsg);
    // Handles are handed out in increasing order.
    EXPECT_GT(MainHandle, 0);
    EXPECT_GT(CommHandle, MainHandle);
    EXPECT_GT(GraphWindowHandle, CommHandle);
    EXPECT_GT(WTevraMsg->Handle, GraphWindowHandle);

    EXPECT_TRUE(PsuFrontpF->isVisible());
    EXPECT_FALSE(psucomf->isVisible());
    EXPECT_FALSE(NgrafF->isVisible());
    EXPECT_FALSE(WTevraMsg->isVisible());
    EXPECT_EQ(WTevraMsg->geometry(), QRect(-3, -3, 1, 1));
    EXPECT_FALSE(MeasurePaused); // the communication window's creation clears it

    EXPECT_EQ(QCoreApplication::applicationName(),
              QStringLiteral("Quolt PSU Control for USB/Serial unit"));
    EXPECT_EQ(PsuFrontpF->windowTitle(), QStringLiteral("Quolt Controller"));
    EXPECT_EQ(MainCaption, QStringLiteral("Quolt Controller"));
    EXPECT_EQ(psucomf->windowTitle(), QStringLiteral("PSU  Communication"));
    EXPECT_EQ(CmdLineTitle, QString());
}

TEST_F(StartupTest, TitleOptionNamesBothWindows)
{
    start({"-n", "-t", "Lab"});
    EXPECT_EQ(PsuFrontpF->windowTitle(), QStringLiteral("Quolt Controller - Lab"));
    EXPECT_EQ(MainCaption, QStringLiteral("Quolt Controller - Lab"));
    EXPECT_EQ(psucomf->windowTitle(), QStringLiteral("PSU  Communication - Lab"));
    EXPECT_EQ(CmdLineTitle, QStringLiteral("Lab"));
    EXPECT_EQ(QCoreApplication::applicationName(),
              QStringLiteral("Quolt PSU Control for USB/Serial unit"));
}

struct PlaceCase {
    QStringList params;
    QPoint expected;
};

void PrintTo(const PlaceCase& c, std::ostream* os)
{
    *os << '"' << c.params.join(QLatin1Char(' ')).toStdString() << '"';
}

class WindowPlaceTest : public StartupTest, public ::testing::WithParamInterface<PlaceCase> {};

// Where the window system put the window before the options apply.
const QPoint Placed(333, 444);

TEST_P(WindowPlaceTest, LeftAndUpperOptions)
{
    start(GetParam().params, [] { PsuFrontpF->move(Placed); });
    EXPECT_EQ(PsuFrontpF->pos(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Options, WindowPlaceTest,
    ::testing::Values(PlaceCase{{"-n"}, Placed},
                      PlaceCase{{"-l", "100", "-l", "200"}, {200, 444}},
                      PlaceCase{{"-l", "abc"}, {10, 444}},
                      PlaceCase{{"-l", "100 "}, {10, 444}},
                      PlaceCase{{"-L", "100"}, Placed},
                      PlaceCase{{"--left"}, Placed},
                      PlaceCase{{"--left=7", "-u", "50"}, {7, 50}},
                      PlaceCase{{"--upper=x"}, {333, 10}}));

TEST_F(StartupTest, AddressAndPortOptionsOverrideTheStoredOnes)
{
    start({"-n", "-a", "/dev/ttyACM0", "-p", "9600"}, [] {
        psucomf->hoste->setText(QStringLiteral("/dev/ttyUSB3"));
        psucomf->porte->setText(QStringLiteral("115200"));
    });
    EXPECT_EQ(psucomf->hoste->text(), QStringLiteral("/dev/ttyACM0"));
    EXPECT_EQ(psucomf->porte->text(), QStringLiteral("9600"));
    EXPECT_EQ(PsuFrontpF->psuinfost->toPlainText(), QStringLiteral("Connect to: /dev/ttyACM0"));
}

// Started with a device and -c, the program connects by itself, and the
// windows follow the identification: captions, the information page, the
// multimeter page and the link state in the menu bar; the link's end puts the
// captions back.
TEST_F(StartupTest, ConnectOptionIdentifiesTheInstrumentAtTheAddress)
{
    FakePsuOptions options;
    options.model = QStringLiteral("SPM3103");
    options.serial = QStringLiteral("SPM0042");
    FakePsu psu(options);
    ASSERT_TRUE(psu.start());
    const QString device = psu.devicePath();
    start({"-a", device, "-c"});

    ASSERT_TRUE(WaitUntil([] { return LinkRunning.load(); }, 15000)) << "never identified";
    ASSERT_TRUE(WaitUntil([] {
        return PsuFrontpF->windowTitle() == QStringLiteral("Quolt Controller: SPM3103 SPM0042");
    }, 15000));
    EXPECT_EQ(psucomf->windowTitle(), QStringLiteral("PSU Communication: SPM3103 SPM0042"));
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("Quolt SPM3103"));
    EXPECT_EQ(PsuFrontpF->timerinfMN->text(), QStringLiteral("Connected"));
    EXPECT_EQ(PsuFrontpF->connectmi->text(), QStringLiteral("&Disconnect !"));
    EXPECT_TRUE(PsuFrontpF->psuinfost->toPlainText().startsWith(
        QStringLiteral("Port: ") + device + QStringLiteral(" @ 115200\n\nIDN:   OWON,SPM3103,SPM0042,")))
        << PsuFrontpF->psuinfost->toPlainText().toStdString();
    EXPECT_EQ(PsuFrontpF->tabInfo->currentWidget(), PsuFrontpF->tabdmm);

    SendMessage(CommHandle, CommMsg, cmDisconnect, 0);
    ASSERT_TRUE(psu.waitForLine(QStringLiteral("SYST:LOC"), 15000));
    EXPECT_TRUE(WaitUntil([] {
        return PsuFrontpF->windowTitle() == QStringLiteral("Quolt Controller");
    }, 15000));
    EXPECT_EQ(psucomf->windowTitle(), QStringLiteral("PSU Communication"));
    EXPECT_EQ(PsuFrontpF->timerinfMN->text(), QStringLiteral("Not Connected"));
}

TEST_F(StartupTest, StoredAddressIsShownWithoutOptions)
{
    start({"-n"}, [] { psucomf->hoste->setText(QStringLiteral("/dev/ttyUSB3")); });
    EXPECT_EQ(psucomf->hoste->text(), QStringLiteral("/dev/ttyUSB3"));
    EXPECT_EQ(PsuFrontpF->psuinfost->toPlainText(), QStringLiteral("Connect to: /dev/ttyUSB3"));
}

class EmptyAddressTest : public StartupTest, public ::testing::WithParamInterface<bool> {};

TEST_P(EmptyAddressTest, ShowsTheConnectHintAndSuggestsAUsbPort)
{
    const bool dark = GetParam();
    start({"-n"}, [dark] {
        psucomf->hoste->clear();
        DarkTheme = dark;
    });
    EXPECT_EQ(PsuFrontpF->psuinfost->toPlainText(), ConnectHint);
    EXPECT_EQ(PsuFrontpF->psuinfost->palette().color(QPalette::Text),
              ToQColor(dark ? 0x80A0FF : 0x000050));
    EXPECT_EQ(PsuFrontpF->tabInfo->currentWidget(), PsuFrontpF->infisheet);
    EXPECT_EQ(psucomf->hoste->text(), QStringLiteral("/dev/ttyUSB0"));
}

INSTANTIATE_TEST_SUITE_P(Theme, EmptyAddressTest, ::testing::Values(false, true));

struct ConnectCase {
    QStringList params;
    bool autoConnect;
    bool shiftHeld;
    bool connects;
};

void PrintTo(const ConnectCase& c, std::ostream* os)
{
    *os << '"' << c.params.join(QLatin1Char(' ')).toStdString() << "\" auto=" << c.autoConnect
        << " shift=" << c.shiftHeld;
}

class ConnectDecisionTest : public StartupTest,
                            public ::testing::WithParamInterface<ConnectCase> {};

TEST_P(ConnectDecisionTest, PostsLoggingOffThenConnectOrNothing)
{
    const ConnectCase& c = GetParam();
    start(c.params, [&c] {
        psucomf->autoconnectmn->setChecked(c.autoConnect);
        ShiftHeld = c.shiftHeld;
    });
    const QVector<qint64> expected =
        c.connects ? QVector<qint64>{cmLoggingOff, cmConnect} : QVector<qint64>{};
    EXPECT_EQ(commCodes(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Options, ConnectDecisionTest,
    ::testing::Values(ConnectCase{{"-c"}, false, false, true},
                      ConnectCase{{"--connect"}, false, false, true},
                      ConnectCase{{"-c"}, false, true, true},
                      ConnectCase{{"-n", "-c"}, false, false, false},
                      ConnectCase{{"-c", "-n"}, true, false, false},
                      ConnectCase{{}, true, false, true},
                      ConnectCase{{}, true, true, false},
                      ConnectCase{{}, false, false, false},
                      ConnectCase{{"-n"}, true, false, false}));

// Closing the main window ends the loop even while the communication window
// is shown; messages still queued when it returns die with their windows.
TEST_F(StartupTest, ClosingTheMainWindowEndsTheLoopAndTeardownDropsQueuedMessages)
{
    start({"-n"});
    psucomf->show();
    QTimer::singleShot(0, [] { PsuFrontpF->close(); });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    guard.start(30000);
    EXPECT_EQ(QApplication::exec(), 0);
    guard.stop();
    // Besides the request of its own show, the communication window got only
    // the disconnection that closing asked for.
    EXPECT_EQ(recorder.received,
              (QVector<QPair<qint64, qint64>>{{cmShowDmmMath, 0}, {cmDisconnect, 0}}));
    recorder.received.clear();

    const WindowHandle main = MainHandle;
    const WindowHandle comm = CommHandle;
    const WindowHandle graph = GraphWindowHandle;
    EXPECT_TRUE(PostMessage(main, FrontMsg, fmShowReading, 0));
    EXPECT_TRUE(PostMessage(comm, CommMsg, cmConnect, 0));
    EXPECT_TRUE(PostMessage(graph, GraphMsg, gmRepaint, 0));
    DestroyStartupWindows();
    QCoreApplication::processEvents();
    EXPECT_TRUE(recorder.received.isEmpty());

    EXPECT_EQ(MainHandle, 0);
    EXPECT_EQ(CommHandle, 0);
    EXPECT_EQ(GraphWindowHandle, 0);
    EXPECT_EQ(PsuFrontpF, nullptr);
    EXPECT_EQ(psucomf, nullptr);
    EXPECT_EQ(NgrafF, nullptr);
    EXPECT_EQ(WTevraMsg, nullptr);
    EXPECT_FALSE(PostMessage(comm, CommMsg, cmConnect, 0));
}

TEST_F(StartupTest, RunStartupReturnsWhenTheMainWindowCloses)
{
    SetCommandLine({"-n", "-t", "Lab"});
    QTimer::singleShot(0, [] {
        psucomf->show();
        PsuFrontpF->close();
    });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    guard.start(30000);
    EXPECT_EQ(RunStartup(), 0);
    EXPECT_EQ(PsuFrontpF, nullptr);
    EXPECT_EQ(MainHandle, 0);
}

TEST(InfoRequest, OnlyTheFirstParameterCounts)
{
    EXPECT_FALSE(InfoRequestText(QString()).has_value());
    EXPECT_FALSE(InfoRequestText(QStringLiteral("-n")).has_value());
    EXPECT_FALSE(InfoRequestText(QStringLiteral("-vv")).has_value());
    EXPECT_FALSE(InfoRequestText(QStringLiteral("--v")).has_value());
    EXPECT_TRUE(InfoRequestText(QStringLiteral("-v")).has_value());
    EXPECT_TRUE(InfoRequestText(QStringLiteral("a?")).has_value());
}

} // namespace
