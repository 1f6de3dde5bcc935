// The picture PaintGraph draws from a known buffer, read back at a few
// pixels: where the points lie, which trace is on top, the cursor with its
// markers and readout, the labels, and the scale modes.
#include "graphfixture.h"

#include "foundation/msgcodes.h"
#include "graph/graphpaint.h"
#include "graph/graphscale.h"
#include "graph/qograf.h"
#include "platform/datetime.h"

#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>

namespace {

QColor Color(TColor c)
{
    return ToQColor(c);
}

int Distance(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green())
           + std::abs(a.blue() - b.blue());
}

// The voltage on the given value, the current on the same row (a tenth of it
// on a tenth of the scale) and the other channels flat.
GraphPoint Point(double volt)
{
    GraphPoint p;
    p.Volt = volt;
    p.Ampe = volt / 10;
    p.Watt = 7;
    p.Ohm = 10;
    p.Dmm = 1.5;
    return p;
}

class PaintTest : public GraphTest {
protected:
    void Paint() { PaintGraph(window.get()); }

    // Row of a value of a channel in the picture just painted.
    int Row(int channel, double v) const
    {
        return graph::PixelRow(v, ScaleMin[channel], ScaleFactor[channel], ImageHeight());
    }

    // The colour of the strongest ink in a box: the pixel furthest from the
    // background (text is smoothed at its edges).
    QColor Ink(const QRect& box) const
    {
        const QColor bg = Background();
        QColor best = bg;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x) {
                const QColor c = Pixel(x, y);
                if (Distance(c, bg) > Distance(best, bg))
                    best = c;
            }
        return best;
    }

    QRect TopLabel(int channel) const { return QRect(channel * 70 + 10, 10, 60, 12); }
    QRect SpanLabel() const { return QRect(370, ImageHeight() - LineHeight, Width - 370, 12); }
};

TEST_F(PaintTest, FewPointsGrowFromTheLeftEdgeNewestRightmost)
{
    Store(5, [](int i) { return Point(i + 1); }); // newest 1 V, oldest 5 V
    Paint();
    EXPECT_EQ(LastIndex, 4);
    EXPECT_EQ(HistoryOffset, 0);
    const int h = ImageHeight();
    EXPECT_EQ(Pixel(4, h - 2), Color(VoltColor)); // newest, the minimum
    EXPECT_EQ(Pixel(0, 1), Color(VoltColor));     // oldest, the maximum
    EXPECT_EQ(Pixel(5, h - 2), Background());
    EXPECT_EQ(Pixel(Width - 1, 1), Background());
}

TEST_F(PaintTest, TheNewestStoredPointLiesAtTheRightEdge)
{
    // Only the newest point and the one ten places older stand out.
    Store(1000, [](int i) { return Point(i == 0 || i == 10 ? 10 : 0); });
    Paint();
    EXPECT_EQ(Pixel(Width - 1, 1), Color(VoltColor));
    EXPECT_EQ(Pixel(Width - 11, 1), Color(VoltColor));
    EXPECT_EQ(Pixel(Width - 6, 1), Background());

    Click(); // pause, so the scroll bar can move the view
    window->RefreshGraph();
    window->GrafHistScB->setValue(-10);
    EXPECT_EQ(HistoryOffset, 10);
    EXPECT_EQ(Pixel(Width - 1, 1), Color(VoltColor));   // point 10
    EXPECT_EQ(Pixel(Width - 11, 1), Background());       // point 20
}

TEST_F(PaintTest, AHistoryLeftOverFromBeforeAClearShowsTheOldestAllowedView)
{
    Store(10000, [](int i) { return Point(i % 7); });
    window->RefreshGraph();
    Click();
    window->GrafHistScB->setValue(-7000);
    Store(5000, [](int i) { return Point(i % 7); });
    Paint();
    EXPECT_EQ(HistoryOffset, 5000 - Width);
    EXPECT_EQ(LastIndex, Width - 1);
}

TEST_F(PaintTest, TheVoltageTraceLiesOnTopAndHiddenTracesAreNotDrawn)
{
    Store(Width, [](int i) { return Point(i % 2 ? 3 : 12); });
    Paint();
    const int x = Width - 1; // point 0: 12 V and 1.2 A on the same row
    const int y = Row(chVolt, 12);
    ASSERT_EQ(y, Row(chAmp, 1.2));
    EXPECT_EQ(Pixel(x, y), Color(VoltColor));

    GraphShowVolt = false;
    Paint();
    EXPECT_EQ(Pixel(x, y), Color(AmpColor));
    GraphShowAmp = false;
    Paint();
    EXPECT_EQ(Pixel(x, y), Background());
}

TEST_F(PaintTest, LabelsTakeTheColoursOfTheirTraces)
{
    // Flat values: every trace on the bottom row, clear of the labels.
    Store(Width, [](int) { return Point(5); });
    Paint();
    const TColor colors[] = {VoltColor, AmpColor, WattColor, OhmColor};
    for (int c = chVolt; c <= chOhm; ++c) {
        SCOPED_TRACE(c);
        EXPECT_LT(Distance(Ink(TopLabel(c)), Color(colors[c])), 60);
    }
    EXPECT_EQ(Ink(TopLabel(chDmm)), Background()); // no multimeter
    EXPECT_LT(Distance(Ink(SpanLabel()), Color(SpanColor)), 60);

    GraphShowOhm = false;
    Paint();
    EXPECT_EQ(Ink(TopLabel(chOhm)), Background());
}

TEST_F(PaintTest, TheCursorShowsItsLineMarkersAndReadout)
{
    const TDateTime t = DateTimeFromQt(QDateTime(QDate(2026, 3, 4), QTime(13, 14, 15, 678)));
    Store(100, [t](int i) {
        GraphPoint p = Point(5);
        p.Time = t - i / 86400.0;
        return p;
    });
    GraphShowVolt = false; // hidden: no trace, but its marker and readout
    CursorX = 2;
    Paint();
    const int h = ImageHeight();
    const int row = Row(chVolt, 5); // all values flat: every trace on the minimum's row
    EXPECT_EQ(row, h - 2);
    EXPECT_EQ(Pixel(2, 100), Color(0xC0C0C0));
    EXPECT_EQ(Pixel(3, 100), Background());
    EXPECT_EQ(Pixel(0, row - 2), Color(VoltColor)); // the voltage marker is drawn last
    EXPECT_EQ(Pixel(4, row - 2), Color(VoltColor));

    // The cursor is on point LastIndex - 2 = 97, 97 s older than the newest.
    EXPECT_EQ(GraphCursorText, QString::fromUtf8("5.00V  0.50A  7.00W  10.00\u03a9  13:12:38.678"));
    Settle();
    EXPECT_EQ(std::count(main->codes.begin(), main->codes.end(), fmShowCursorText), 1);
}

TEST_F(PaintTest, ACursorRightOfThePointsDrawsAndTellsNothing)
{
    Store(10, [](int) { return Point(5); });
    GraphCursorText = QStringLiteral("before");
    CursorX = 10;
    Paint();
    EXPECT_EQ(Pixel(10, 100), Background());
    EXPECT_EQ(GraphCursorText, "before");
    Settle();
    EXPECT_TRUE(main->codes.empty());
}

TEST_F(PaintTest, TheMultimeterTakesPartOnlyOnMultimeterModels)
{
    {
        std::lock_guard<std::mutex> lock(CommandLock);
        DmmUnitShown = QStringLiteral("V=");
    }
    Store(10, [](int) { return Point(5); });
    CursorX = 0;
    HasDmm = true;
    Paint();
    EXPECT_TRUE(GraphCursorText.contains(FmtSI2(1.5) + QStringLiteral("V=  ")));
    EXPECT_LT(Distance(Ink(TopLabel(chDmm)), Color(DmmColor)), 60);

    HasDmm = false;
    Paint();
    EXPECT_FALSE(GraphCursorText.contains(QStringLiteral("V=")));
    EXPECT_EQ(Ink(TopLabel(chDmm)), Background());
}

TEST_F(PaintTest, FixedModesKeepTheMultimeterLimitsOfTheLastDynamicPaint)
{
    HasDmm = true;
    DmmMathActive = true;
    Store(10, [](int i) {
        GraphPoint p = Point(5);
        p.Dmm = 1.2 + 0.1 * i;
        return p;
    });
    Paint();
    EXPECT_DOUBLE_EQ(ScaleMax[chDmm], 2.1);
    EXPECT_DOUBLE_EQ(ScaleMin[chDmm], 1.2);

    // Readings far outside those limits give rows beyond 32 bits.
    Store(10, [](int) {
        GraphPoint p = Point(5);
        p.Dmm = 1e9;
        return p;
    });
    DisplayMaxVolt = 30;
    GraphFixedScale = true;
    for (bool adaptive : {false, true}) {
        GraphAdaptiveScale = adaptive;
        Paint();
        EXPECT_DOUBLE_EQ(ScaleMax[chDmm], 2.1);
        EXPECT_DOUBLE_EQ(ScaleMin[chDmm], 1.2);
    }
    DmmMathActive = false;
}

TEST_F(PaintTest, AnEmptyBufferStillShowsTheLimitLabels)
{
    Paint();
    EXPECT_EQ(LastIndex, -1);
    EXPECT_EQ(ScaleMax[chVolt], -1e24);
    EXPECT_LT(Distance(Ink(TopLabel(chVolt)), Color(VoltColor)), 60);

    // One point: a polyline of one point and a span of zero.
    Store(1, [](int) { return Point(5); });
    Paint();
    EXPECT_EQ(LastIndex, 0);
    EXPECT_LT(Distance(Ink(SpanLabel()), Color(SpanColor)), 60);
}

TEST_F(PaintTest, AWideImageIsNotPaintedButTheTimeIsStillMeasured)
{
    Store(10, [](int) { return Point(5); });
    Paint();
    const QImage before = window->GrafIM->Picture.copy();
    window->setGeometry(10, 10, 3600, Height);
    Settle();
    ASSERT_EQ(window->GrafIM->width(), 3600);
    GraphPaintTime = -1.0;
    Paint();
    EXPECT_EQ(window->GrafIM->Picture, before);
    EXPECT_GE(GraphPaintTime, 0);
    EXPECT_FALSE(PaintBusy);
}

// A paint clears only what the one before drew; whatever moved, appeared or
// went in between, the picture is the one a paint on a fresh bitmap makes.
TEST_F(PaintTest, APictureDrawnOverTheLastIsTheOneDrawnAfresh)
{
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"a full buffer of rising values", [] { Store(Width + 50, [](int i) { return Point(i % 37); }); }},
        {"every trace moves", [] { Store(Width + 50, [](int i) { return Point((i * 3) % 11); }); }},
        {"a cursor", [] { CursorX = 50; }},
        {"the cursor moves, the current trace goes",
         [] {
             CursorX = 120;
             GraphShowAmp = false;
         }},
        {"a few small values: shorter labels", [] { Store(20, [](int i) { return Point(0.001 * i); }); }},
        {"the multimeter joins, the cursor leaves the points",
         [] {
             HasDmm = true;
             CursorX = 300;
         }},
        {"nothing stored: the widest labels", [] { Store(0, [](int) { return Point(0); }); }},
        {"steps far beyond the scale", [] { Store(Width, [](int i) { return Point(i % 2 ? 1e6 : -1e6); }); }},
        {"the current trace is back", [] { GraphShowAmp = true; }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        Paint();
        const QImage drawnOver = window->GrafIM->Picture.copy();
        SizeChanged = true;
        Paint();
        EXPECT_EQ(drawnOver, window->GrafIM->Picture);
    }
    CursorX = -1;
    GraphShowAmp = true;
}

TEST_F(PaintTest, TheBitmapFollowsTheImageSize)
{
    Store(10, [](int) { return Point(5); });
    Paint();
    EXPECT_EQ(window->GrafIM->Picture.size(), QSize(Width, Height));
    Click(); // the scroll bar takes its 13 pixels
    EXPECT_EQ(window->GrafIM->Picture.size(), QSize(Width, Height - 13));
    window->setGeometry(10, 10, 300, 150);
    Settle();
    Paint();
    EXPECT_EQ(window->GrafIM->Picture.size(), QSize(300, 150 - 13));
}

} // namespace
