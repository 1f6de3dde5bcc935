// When the main window shows a new frame: readings wait for the next shown
// reading, input and other messages do not, and the embedded graph draws its
// picture for the frames that show it.
#include "frontfixture.h"

#include "foundation/msgcodes.h"
#include "foundation/qocommon.h"
#include "front/qofront.h"
#include "graph/qograf.h"
#include "support/testhelpers.h"

#include <QCoreApplication>
#include <QLabel>
#include <QStatusBar>
#include <QTest>

#include <functional>
#include <mutex>

namespace {

// Counts the paints of one widget.
class PaintCounter : public QObject {
public:
    // Installing the counter as the widget's event filter routes every event the widget gets
    // through eventFilter first; the counter lives on the test's stack, and Qt drops a filter when
    // its object is destroyed.
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Returning false lets the paint go on to the widget, so counting never changes what is
        // drawn.
        return false;
    }
};

class FrameTest : public FrontTest {
protected:
    void SetUp() override
    {
        FrontTest::SetUp();
        CreateWindow();
        // The bar widths checked below come from these full-scale values, so each test starts from
        // the same scale.
        DisplayMaxVolt = 30;
        DisplayMaxAmp = 5;
        DisplayMaxPower = 150;
        Settle();
    }

    // Everything queued is handled, frames included.
    static void Settle()
    {
        // Several passes let messages posted while earlier ones were handled run too, such as a
        // frame that a reading asks for.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    static void Reading(double volt)
    {
        MeasVoltShown = volt;
        MeasAmpShown = 0.5;
        FilteredAmpShown = 0.5;
        // 64 is the status word that the theme test marks as output on; every reading here uses
        // it, so only the voltage changes between frames.
        StatusWordShown = 64;
    }

    void ShowGraph()
    {
        Post(fmShowGraph);
        Settle();
    }

    static void StorePoints(int count)
    {
        // The points and their count are written together under CommandLock, so anything that
        // reads them under the same lock sees a count that matches the stored points.
        std::lock_guard<std::mutex> lock(CommandLock);
        for (int i = 0; i < count; ++i) {
            GraphBuffer[i] = GraphPoint{};
            GraphBuffer[i].Volt = i;
            // Each point is 1/86400 later than the one before; that is one second apart if Time
            // counts days.
            GraphBuffer[i].Time = 45000.0 + i / 86400.0;
        }
        GraphCount = count;
    }
};

TEST_F(FrameTest, ReadingsShowWithTheNextShownReading)
{
    // The counter starts at zero here, so only paints caused by the readings below are counted.
    PaintCounter counter(window->voltbarp);
    Reading(5);
    Post(fmProcessReading, 81);
    Settle();
    Reading(10);
    Post(fmProcessReading, 81);
    Settle();
    // Counted and placed, not yet shown.
    EXPECT_EQ(StatCount, 2);
    EXPECT_EQ(window->voltbarp->width(), 70);
    EXPECT_EQ(counter.paints, 0);

    Reading(15);
    Post(fmShowReading, 81);
    Settle();
    // At least one, since showing a frame can paint the bar more than once.
    EXPECT_GE(counter.paints, 1);
    // The shown reading's own value (15 V) decides the width, not the held 10 V.
    EXPECT_EQ(window->voltbarp->width(), 104);
}

struct ReleaseCase {
    const char* what;
    std::function<void(TPsuFrontpF*)> act;
};

TEST_F(FrameTest, InputAndOtherMessagesShowAHeldFrameAtOnce)
{
    const ReleaseCase cases[] = {
        {"a key", [](TPsuFrontpF* w) { QTest::keyClick(w, Qt::Key_Shift); }},
        {"the mouse", [](TPsuFrontpF* w) { QTest::mouseMove(w->statv, QPoint(5, 5)); }},
        {"a message", [](TPsuFrontpF*) { PostMessage(MainHandle, FrontMsg, fmGraphResumed, 0); }},
    };
    double volt = 5;
    for (const ReleaseCase& c : cases) {
        // Names the case in any failure, since all three run in one test.
        SCOPED_TRACE(c.what);
        PaintCounter counter(window->voltbarp);
        // volt += 5 gives 10, 15 and 20 V, so each case changes the bar and needs a new frame.
        Reading(volt += 5);
        Post(fmProcessReading, 81);
        Settle();
        // The frame must be held before the action; otherwise the check after it would prove
        // nothing.
        ASSERT_EQ(counter.paints, 0);
        c.act(window.get());
        Settle();
        EXPECT_GE(counter.paints, 1);
    }
}

TEST_F(FrameTest, AHeldFrameIsShownWhenNoShownReadingFollows)
{
    PaintCounter counter(window->voltbarp);
    Reading(5);
    Post(fmProcessReading, 81);
    // No fmShowReading follows, so only the held frame's own release can paint; WaitUntil polls
    // for up to 5000.
    EXPECT_TRUE(WaitUntil([&] { return counter.paints > 0; }, 5000));
}

TEST_F(FrameTest, TheGraphIsDrawnForTheFrameWithAllItsPoints)
{
    ShowGraph();
    StorePoints(3);
    LastIndex = -99; // every paint sets it to -1 or more
    Post(fmNewGraphPoint);
    StorePoints(4);
    Post(fmNewGraphPoint);
    Settle();
    // Two point messages and still -99: no graph paint has happened yet.
    EXPECT_EQ(LastIndex, -99);

    Post(fmShowReading, 81);
    Settle();
    // 3 is the last index of the four points stored second, so the paint drew the final set and
    // not the three-point one.
    EXPECT_EQ(LastIndex, 3);
}

TEST_F(FrameTest, TheCursorReadoutFollowsTheMouseAtOnceWhileRunning)
{
    ShowGraph();
    StorePoints(40);
    Post(fmNewGraphPoint);
    // This shown reading draws the 40 points, so the later point message leaves a frame waiting.
    Post(fmShowReading, 81);
    Settle();
    // A reading has asked for a frame that waits.
    Post(fmNewGraphPoint);
    Settle();
    // Kept only for the failure message below.
    const QString before = window->frontstb->currentMessage();

    // x = 30 in the graph's image; with 40 points the readout should name point 9.
    QTest::mouseMove(graph->GrafIM, QPoint(30, 50));
    Settle();
    EXPECT_EQ(CursorX, 30);
    // Point 39 - 30 = 9 lies under the cursor.
    EXPECT_TRUE(window->frontstb->currentMessage().startsWith(QStringLiteral(" 9.00V")))
        << window->frontstb->currentMessage().toStdString() << " (before: "
        << before.toStdString() << ")";
}

} // namespace
