// FrontMsg handling: the link's start and end, the countdowns, the zero
// toggle and the small display messages.
#include "frontfixture.h"

#include "foundation/msgcodes.h"
#include "foundation/qocommon.h"
#include "front/qofront.h"
#include "front/widgetprops.h"
#include "graph/qograf.h"
#include "platform/numtext.h"
#include "support/testhelpers.h"

#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>

#include <functional>

namespace {

TEST_F(FrontTest, LinkStartShowsConnected)
{
    CreateWindow();
    LastStatusWord = 64;
    // LastStatusWord is set to 64 first, so the check below shows that fmConnected overwrites it
    // with 12345678.
    Post(fmConnected, 2);
    EXPECT_EQ(window->connectmi->text(), "&Disconnect !");
    // Tag 1 goes with the "&Disconnect !" caption; the link-end test shows the pair for the other
    // state, tag 2 and "&Connect !".
    EXPECT_EQ(Tag(window->connectmi), 1);
    EXPECT_TRUE(window->contrlm->menuAction()->isEnabled());
    EXPECT_EQ(window->timerinfMN->text(), "Connected");
    EXPECT_EQ(window->timerinfButton->text(), "Connected");
    EXPECT_EQ(window->statuslabel->text(), "Please wait...");
    EXPECT_EQ(LastStatusWord, 12345678);
}

struct DisconnectCase {
    int error;
    const char* description;
    const char* caption;
    bool permissionHelp;
};

TEST_F(FrontTest, LinkEndShowsTheResultOfTheAttempt)
{
    // Error 0 is a plain end, 5 an ordinary failure, and 13 the one that brings the permission
    // message box and the Info-tab hint.
    const DisconnectCase cases[] = {
        {0, "", "Not Connected", false},
        {5, "Input/output error", "Error: 5", false},
        {13, "Permission denied", "Error: 13", true},
    };
    for (const DisconnectCase& c : cases) {
        SCOPED_TRACE(c.error);
        // A fresh window for each case, destroyed at the end of the loop, so no state passes from
        // one case to the next.
        CreateWindow();
        window->setWindowTitle(QStringLiteral("Quolt Controller - Bench"));
        Post(fmConnected, 2);
        // The info text and the statistics tab are set first, so the cases without permission help
        // can show they leave both untouched.
        window->psuinfost->setPlainText(QStringLiteral("Connect to: /dev/ttyUSB0"));
        window->tabInfo->setCurrentWidget(window->Tabstatistic);
        OutputShownOn = true;
        LastStatusWord = 64;
        ConnError = c.error;
        ConnErrorDesc = QString::fromUtf8(c.description);

        // Answers the next message box with Ok and records whether one appeared, with its title
        // and text.
        ModalAnswer answer(QMessageBox::Ok);
        Post(fmDisconnected, 2);

        EXPECT_EQ(window->timerinfMN->text(), QString::fromUtf8(c.caption));
        if (c.error != 0) {
            // Only a failed attempt puts its description in the caption's tool tip.
            EXPECT_EQ(window->timerinfMN->toolTip(), ConnErrorDesc);
        }
        EXPECT_EQ(answer.seen, c.permissionHelp);
        if (c.permissionHelp) {
            EXPECT_EQ(window->psuinfost->toPlainText(), ConnectHint);
            EXPECT_EQ(window->tabInfo->currentWidget(), window->infisheet);
            // The box takes the window's own title, here the one with the "- Bench" suffix.
            EXPECT_EQ(answer.title, "Quolt Controller - Bench");
            EXPECT_EQ(answer.text, "Serial port permissions error!\n"
                                   "Please add user to the \"dialout\" group.\n"
                                   "\n"
                                   "See more in Info tab.");
        } else {
            EXPECT_EQ(window->psuinfost->toPlainText(), "Connect to: /dev/ttyUSB0");
            EXPECT_EQ(window->tabInfo->currentWidget(), window->Tabstatistic);
        }
        EXPECT_EQ(window->connectmi->text(), "&Connect !");
        EXPECT_EQ(Tag(window->connectmi), 2);
        EXPECT_FALSE(window->contrlm->menuAction()->isEnabled());
        EXPECT_EQ(window->statuslabel->text(), "");
        EXPECT_EQ(window->OutputMN->text(), "&output");
        // Matching cache keys shows OutputMN took disabledoutmn's very icon, not merely a similar
        // one.
        EXPECT_EQ(window->OutputMN->icon().cacheKey(), window->disabledoutmn->icon().cacheKey());
        EXPECT_FALSE(OutputShownOn);
        EXPECT_EQ(window->Output->frameShadow(), QFrame::Sunken);
        // LastStatusWord is set to 64 before the message, so this shows fmDisconnected also resets
        // it to 12345678.
        EXPECT_EQ(LastStatusWord, 12345678);
        window.reset();
    }
}

TEST_F(FrontTest, LinkEndedResetsBothCaptions)
{
    CreateWindow();
    window->setWindowTitle(QStringLiteral("Quolt Controller: SPM6103 SN1"));
    comm->setWindowTitle(QStringLiteral("PSU Communication: SPM6103 SN1"));
    // Both captions lose everything after their base name, in the main and the communication
    // window alike.
    Post(fmLinkEnded);
    EXPECT_EQ(window->windowTitle(), "Quolt Controller");
    EXPECT_EQ(comm->windowTitle(), "PSU Communication");
}

TEST_F(FrontTest, UnknownAndNegativeCodesChangeNothing)
{
    CreateWindow();
    sent.received.clear();
    // All visible states go into one list, so a single comparison covers every one of them.
    auto snapshot = [&] {
        return QStringList{window->windowTitle(), window->connectmi->text(),
                           QString::number(Tag(window->connectmi)), window->timerinfMN->text(),
                           window->statuslabel->text(), window->frontstb->currentMessage(),
                           window->psuinfost->toPlainText(), window->OutputMN->text(),
                           QString::number(window->freezel->isHidden()),
                           QString::number(window->tabInfo->currentIndex()),
                           QString::number(window->contrlm->menuAction()->isEnabled())};
    };
    const QStringList before = snapshot();
    // A code with no handler, two negative ones and one far past the known range, each posted with
    // argument 1.
    for (qint64 code : {qint64(3), qint64(-1), qint64(-4096), qint64(99999)})
        Post(code, 1);
    // Lets anything posted while handling them run before the comparison.
    QCoreApplication::processEvents();
    EXPECT_EQ(snapshot(), before);
    // Nothing may reach the communication side either.
    EXPECT_TRUE(sent.received.empty());
}

struct CountdownCase {
    int code;
    qint64 count;
    bool followUpToComm;
    int followUp;
};

// A countdown of n runs n + 1 passes (each a FrontMsg with the count left)
// and posts its follow-up once, after the last pass.
TEST_F(FrontTest, CountdownsPostTheirFollowUpAfterTheLastPass)
{
    // The measure countdown ends by sending cmMeasureNow to the communication side; the two
    // multimeter countdowns end by posting a FrontMsg to the main window.
    const CountdownCase cases[] = {
        {fmDelayedMeasure, 0, true, cmMeasureNow},
        {fmDelayedMeasure, 1, true, cmMeasureNow},
        {fmDelayedMeasure, 10, true, cmMeasureNow},
        {fmDelayedDmmRange, 20, false, fmRestoreDmmRange},
        {fmDelayedDmmStatClear, 20, false, fmClearDmmStatistics},
    };
    CreateWindow();
    for (const CountdownCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << " from " << c.count);
        sent.received.clear();
        // Records each FrontMsg code and argument that reaches the window, passes and follow-ups
        // alike.
        FrontMsgSpy spy(window.get());
        PostMessage(MainHandle, FrontMsg, c.code, c.count);
        auto followUps = [&] {
            return c.followUpToComm ? sent.count(c.followUp) : spy.count(c.followUp);
        };
        // The largest count here is 20, so 20 passes must fit in the wait of 20000.
        ASSERT_TRUE(WaitUntil([&] { return followUps() > 0; }, 20000));
        // After the first follow-up, more passes give a late extra pass or a second follow-up time
        // to show up, so a count of exactly 1 means something.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(followUps(), 1);

        std::vector<qint64> passes;
        for (const ReceivedMessage& m : spy.received) {
            if (m.code == c.code)
                passes.push_back(m.arg);
        }
        std::vector<qint64> expected;
        // A count of 1 expects {1, 0}; a count of 0 expects just {0}, a single pass.
        for (qint64 left = c.count; left >= 0; --left)
            expected.push_back(left);
        EXPECT_EQ(passes, expected);

        if (!c.followUpToComm) {
            ASSERT_FALSE(spy.received.empty());
            // The follow-up comes after the pass with 0 left and carries 0 itself.
            EXPECT_EQ(spy.received.back().code, c.followUp);
            EXPECT_EQ(spy.received.back().arg, 0);
        } else {
            EXPECT_EQ(sent.received.back().arg, 0);
        }
    }
}

struct ZeroCase {
    double zero;
    bool pressedBefore;
    bool pressedAfter;
};

TEST_F(FrontTest, ZeroToggleFollowsTheOffsetWithoutItsClickAction)
{
    CreateWindow();
    const ZeroCase cases[] = {
        {0.0, true, true},      // never released here
        {0.0, false, false},
        {-0.0031, false, true},
        {1e-50, false, false},  // zero in single precision
    };
    int tagWhenToggled = -1;
    // Records Tag at the moment the button changes state, to show the handler marks its own change
    // while it makes it.
    QObject::connect(window->dmmZeroTB, &QPushButton::toggled,
                     [&] { tagWhenToggled = Tag(window->dmmZeroTB); });
    for (const ZeroCase& c : cases) {
        SCOPED_TRACE(c.zero);
        // The starting state is set while Tag is 0, so setting it is not marked; tagWhenToggled is
        // cleared right after.
        window->dmmZeroTB->setChecked(c.pressedBefore);
        tagWhenToggled = -1;
        DmmZero = c.zero;
        Post(fmSyncDmmZero);
        EXPECT_EQ(window->dmmZeroTB->isChecked(), c.pressedAfter);
        // Tag is only seen when the state really changes; with no change the signal does not fire.
        if (c.pressedAfter != c.pressedBefore) {
            EXPECT_EQ(tagWhenToggled, 1);
        }
        // After the message Tag is back to 0, so later user clicks act as clicks again.
        EXPECT_EQ(Tag(window->dmmZeroTB), 0);
    }
    // DmmMathActive alone decides whether the "mX + B active" mark is shown.
    for (bool active : {true, false}) {
        DmmMathActive = active;
        Post(fmSyncDmmZero);
        EXPECT_EQ(window->dmmXpBL->isHidden(), !active);
    }
}

TEST_F(FrontTest, DecimalSeparatorIsForcedBackAndReported)
{
    CreateWindow();
    // A comma is set first so the message has a separator to set back to '.'.
    DecimalSeparator = ',';
    Post(fmFixDecimalSeparator);
    EXPECT_EQ(DecimalSeparator.load(), '.');
    // The status bar reports the change with a time as hh:mm:ss.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^ DecimalSeparator updated on \\d\\d:\\d\\d:\\d\\d$"))
                    .match(window->frontstb->currentMessage())
                    .hasMatch())
        << window->frontstb->currentMessage().toStdString();
}

// The windows share one event queue, and each takes only its own message
// number (1029, 1031 and 1035 by design): a code posted with another window's
// number does nothing, and none of them is taken by two windows.
TEST_F(FrontTest, EachWindowTakesOnlyItsOwnMessageNumber)
{
    CreateWindow();
    struct Effect {
        const char* window;
        WindowHandle handle;
        int own;
        qint64 code;
        std::function<void()> undo;
        std::function<bool()> seen;
    };
    // Each entry pairs a code with a way to clear its effect and a way to see it: the pause label,
    // the logging item unchecked, and LastIndex moved off -99 by a graph paint.
    const Effect effects[] = {
        {"main", MainHandle, 1029, fmGraphPaused, [&] { window->freezel->hide(); },
         [&] { return !window->freezel->isHidden(); }},
        {"communication", CommHandle, 1031, cmLoggingOff,
         [&] { comm->logingmi->setChecked(true); }, [&] { return !comm->logingmi->isChecked(); }},
        {"graph", GraphWindowHandle, 1035, gmRepaint, [] { LastIndex = -99; },
         [] { return LastIndex != -99; }},
    };
    for (const Effect& e : effects) {
        for (int number : {1029, 1031, 1035}) {
            SCOPED_TRACE(testing::Message() << e.window << " window, message " << number);
            // Clears the effect before each post, so a seen effect can only come from this post.
            e.undo();
            ASSERT_FALSE(e.seen());
            // The queue takes any number, so the post succeeds even when the window ignores it.
            EXPECT_TRUE(PostMessage(e.handle, number, e.code, 0));
            QCoreApplication::processEvents();
            // Each effect appears for its own number only, out of the three posted.
            EXPECT_EQ(e.seen(), number == e.own);
        }
    }
}

TEST_F(FrontTest, GraphPauseLabelAndShowingTheGraph)
{
    CreateWindow();
    EXPECT_TRUE(window->freezel->isHidden());
    // The text is cleared first, so the pause message must set it and not rely on the design text.
    window->freezel->setText(QString());
    Post(fmGraphPaused);
    EXPECT_FALSE(window->freezel->isHidden());
    EXPECT_EQ(window->freezel->text(), "Graph Paused!");
    Post(fmGraphResumed);
    EXPECT_TRUE(window->freezel->isHidden());

    // The graph window starts hidden; fmShowGraph alone shows it.
    EXPECT_FALSE(graph->isVisible());
    Post(fmShowGraph);
    EXPECT_TRUE(graph->isVisible());
}

} // namespace
