// The graph window's events: pause and resume, the history scroll bar and
// the wheel, new points, the repaint message, clearing and the cursor.
#include "graphfixture.h"

#include "foundation/msgcodes.h"
#include "graph/graphbuffer.h"
#include "graph/qograf.h"

#include <QScrollBar>

namespace {

// Only the voltage is set; every other field keeps the default that GraphPoint gives it.
GraphPoint Volts(double v)
{
    GraphPoint p;
    p.Volt = v;
    return p;
}

// Point i carries i volts, so every stored point differs from its neighbours. As a plain function
// it can be passed straight to Store.
GraphPoint Counting(int i)
{
    return Volts(i);
}

TEST_F(GraphTest, ClicksPauseAndResumeAndTellTheMainWindow)
{
    Store(50, Counting);
    // The first click pauses and shows the history scroll bar, the second resumes and hides it.
    // The main window receives both codes, paused then resumed, once the queue settles.
    EXPECT_TRUE(Paints([this] { Click(); }));
    EXPECT_TRUE(GraphFrozen);
    EXPECT_TRUE(window->GrafHistScB->isVisible());
    EXPECT_TRUE(Paints([this] { Click(); }));
    EXPECT_FALSE(GraphFrozen);
    EXPECT_FALSE(window->GrafHistScB->isVisible());
    Settle();
    EXPECT_EQ(main->codes, (std::vector<qint64>{fmGraphPaused, fmGraphResumed}));
}

TEST_F(GraphTest, TheWheelPagesTheHistoryOnlyWhilePaused)
{
    Store(5000, Counting);
    window->RefreshGraph();
    // The scroll range reaches one step back for each stored point beyond the picture's width:
    // with 5000 points it reaches 5000 - Width steps.
    ASSERT_EQ(window->GrafHistScB->minimum(), Width - 5000);

    // While the graph runs, the wheel leaves the scroll bar at 0 and paints nothing.
    EXPECT_FALSE(Paints([this] { Wheel(-1); }));
    EXPECT_EQ(window->GrafHistScB->value(), 0);

    Click();
    EXPECT_TRUE(Paints([this] { Wheel(-1); }));
    EXPECT_EQ(window->GrafHistScB->value(), -1);
    EXPECT_EQ(HistoryOffset, 1);
    EXPECT_EQ(LastIndex, Width - 1);
    // The offset back into the history is the scroll value negated: -1, then two more steps gives
    // 3, then one step forward gives 2.
    Wheel(-2);
    EXPECT_EQ(HistoryOffset, 3);
    Wheel(1);
    EXPECT_EQ(HistoryOffset, 2);
    // Steps past the ends are absorbed by the scroll bar.
    Wheel(5);
    EXPECT_EQ(window->GrafHistScB->value(), 0);
}

struct ReachCase {
    qint64 count;
    int minimum;
};

TEST_F(GraphTest, NewPointsSetHowFarTheHistoryReaches)
{
    // With 10000 points the reach stops at 8192 points back, the same limit the view arithmetic
    // shows for 10000 points at 400 pixels (8192 - 400 = 7792).
    const ReachCase cases[] = {
        {300, -100}, // fewer points than pixels: the layout's range stays
        {1000, Width - 1000},
        {10000, Width - 8192},
    };
    for (const ReachCase& c : cases) {
        SCOPED_TRACE(c.count);
        // Each case starts again from -100, so a case that leaves the range untouched is seen to
        // keep it.
        window->GrafHistScB->setMinimum(-100);
        Store(c.count, Counting);
        // The point is drawn for the next frame.
        EXPECT_TRUE(Paints([this] {
            window->RefreshGraph();
            Settle();
        }));
        EXPECT_EQ(window->GrafHistScB->minimum(), c.minimum);
        EXPECT_EQ(window->GrafHistScB->maximum(), 0);
    }
}

TEST_F(GraphTest, AHiddenWindowTakesNoNewPoints)
{
    Store(1000, Counting);
    window->hide();
    EXPECT_FALSE(Paints([this] {
        window->RefreshGraph();
        Settle();
    }));
    // The range keeps its layout value of -100.
    EXPECT_EQ(window->GrafHistScB->minimum(), -100);
}

TEST_F(GraphTest, WhilePausedNewPointsOnlyWidenTheHistory)
{
    Store(1000, Counting);
    Click();
    EXPECT_FALSE(Paints([this] {
        window->RefreshGraph();
        Settle();
    }));
    // Paused, the new points paint nothing but still set the scroll range.
    EXPECT_EQ(window->GrafHistScB->minimum(), Width - 1000);
}

TEST_F(GraphTest, TheRepaintMessageRepaintsEvenWhilePaused)
{
    Store(10, Counting);
    Click();
    EXPECT_TRUE(Paints([] {
        PostMessage(GraphWindowHandle, GraphMsg, gmRepaint, 0);
        Settle();
    }));
    // Codes other than gmRepaint, here 2 and -1, paint nothing.
    EXPECT_FALSE(Paints([] {
        PostMessage(GraphWindowHandle, GraphMsg, 2, 0);
        PostMessage(GraphWindowHandle, GraphMsg, -1, 0);
        Settle();
    }));
}

TEST_F(GraphTest, ResumingKeepsTheDistanceChosenWhilePaused)
{
    Store(10000, Counting);
    window->RefreshGraph();
    Click();
    window->GrafHistScB->setValue(-500);
    EXPECT_EQ(HistoryOffset, 500);
    Click();
    // A stale LastIndex shows that the refresh recomputes the view while the 500-point offset
    // chosen while paused is kept.
    LastIndex = -99;
    window->RefreshGraph();
    Settle();
    EXPECT_EQ(HistoryOffset, 500);
    EXPECT_EQ(LastIndex, Width - 1);
}

TEST_F(GraphTest, PausedWithFewPointsTheScrollBarMovesNothing)
{
    Store(50, Counting);
    Click();
    // With 50 points, fewer than the width, the range stays -100 and any value leaves the view on
    // all 50 points.
    EXPECT_EQ(window->GrafHistScB->minimum(), -100);
    window->GrafHistScB->setValue(-60);
    EXPECT_EQ(HistoryOffset, 0);
    EXPECT_EQ(LastIndex, 49);
}

TEST_F(GraphTest, ClearingWhilePausedKeepsThePictureUntilTheNextPaint)
{
    Store(100, [](int) { return Volts(5); });
    Click();
    // Clearing by itself redraws nothing; only the repaint message empties the picture.
    const QImage before = window->GrafIM->Picture.copy();
    graph::ClearGraphBuffer();
    EXPECT_EQ(graph::GraphPointCount(), 0);
    Settle();
    EXPECT_EQ(window->GrafIM->Picture, before);
    EXPECT_TRUE(Paints([] { PostMessage(GraphWindowHandle, GraphMsg, gmRepaint, 0); Settle(); }));
    EXPECT_EQ(LastIndex, -1);
}

TEST_F(GraphTest, ShowingHidesTheScrollBarAndMeasuresTheLabelLine)
{
    Click();
    ASSERT_TRUE(window->GrafHistScB->isVisible());
    window->hide();
    window->show();
    EXPECT_FALSE(window->GrafHistScB->isVisible());
    EXPECT_TRUE(GraphFrozen);
    // LineHeight is the font height times 1.81, cut to a whole number: a height of 16 gives 28.
    const int h = QFontMetrics(window->font()).height();
    EXPECT_EQ(LineHeight, int(h * 1.81));
}

// Paused, the move paints at once; running, the next frame draws it.
TEST_F(GraphTest, TheMouseSetsTheCursorAndHasItPainted)
{
    Store(100, Counting);
    // Running, the move only sets CursorX; the paint waits for the next frame.
    EXPECT_FALSE(Paints([this] { MoveMouse(30); }));
    EXPECT_EQ(CursorX, 30);
    EXPECT_TRUE(Paints([] { Settle(); }));
    Click();
    EXPECT_TRUE(Paints([this] { MoveMouse(40); }));
    EXPECT_EQ(CursorX, 40);

    // Leaving the image sets CursorX to -1 without painting.
    QEvent leave(QEvent::Leave);
    EXPECT_FALSE(Paints([this, &leave] {
        QCoreApplication::sendEvent(window->GrafIM, &leave);
        Settle();
    }));
    EXPECT_EQ(CursorX, -1);

    // While a paint runs, moves are not looked at.
    PaintBusy = true;
    // The move made while PaintBusy is set leaves CursorX at -1.
    MoveMouse(60);
    PaintBusy = false;
    EXPECT_EQ(CursorX, -1);
}

} // namespace
