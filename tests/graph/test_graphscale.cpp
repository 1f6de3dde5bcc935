// The arithmetic of the plot: which points a view shows, the limits of each
// scale mode, the pixel rows, the label texts and the smoothed paint time.
#include "foundation/qocommon.h"
#include "graph/graphbuffer.h"
#include "graph/graphscale.h"
#include "graph/qograf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using graph::ChooseView;
using graph::ComputeFactors;
using graph::ComputeLimits;
using graph::PixelRow;
using graph::ScaleInputs;

struct ViewCase {
    qint64 count;
    qint32 width;
    qint32 position;
    qint32 lastIndex;
    qint32 historyOffset;
};

TEST(GraphView, PlotsTheNewestPointsOrAPageOfTheHistory)
{
    const ViewCase cases[] = {
        {0, 400, 0, -1, 0},       // nothing stored
        {5, 400, 0, 4, 0},        // grows from the left edge
        {5, 400, -50, 4, 0},      // the history does not matter yet
        {400, 400, 0, 399, 0},    // just full
        {10000, 400, 0, 399, 0},  // newest at the right edge
        {10000, 400, -10, 399, 10},
        {5000, 400, -9000, 399, 4600},   // limited to the stored points
        {10000, 400, -9000, 399, 7792},  // and to the buffer's reach
        {10000, 400, 30, 399, 0},        // a position right of 0
        {3, 0, 0, -1, 0},                // an image without width
    };
    for (const ViewCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " points, " << c.width << " px, position "
                                        << c.position);
        const graph::GraphView v = ChooseView(c.count, c.width, c.position);
        EXPECT_EQ(v.lastIndex, c.lastIndex);
        EXPECT_EQ(v.historyOffset, c.historyOffset);
        // Never a point past the stored ones or the buffer.
        if (v.lastIndex >= 0) {
            EXPECT_LT(v.historyOffset + v.lastIndex, std::min<qint64>(c.count, GraphBufferSize));
        }
    }
}

std::vector<GraphPoint> OhmPoints(std::initializer_list<double> ohms)
{
    std::vector<GraphPoint> points;
    for (double ohm : ohms) {
        GraphPoint p;
        p.Ohm = ohm;
        points.push_back(p);
    }
    return points;
}

struct Limits {
    double max[GraphChannels];
    double min[GraphChannels];
};

// Limits that no mode computes stay as they were: start from a marker.
Limits Marked()
{
    Limits l;
    for (int c = 0; c < GraphChannels; ++c) {
        l.max[c] = 777;
        l.min[c] = -777;
    }
    return l;
}

TEST(GraphLimits, DynamicModeEnclosesThePlottedValuesOfAllFiveChannels)
{
    std::vector<GraphPoint> points(3);
    for (int i = 0; i < 3; ++i) {
        points[i].Volt = 12;          // all equal
        points[i].Ampe = 0.5 * i;     // 0 .. 1
        points[i].Watt = -3 + i;      // -3 .. -1
        points[i].Ohm = 10;
        points[i].Dmm = 1.2345 + i;
    }
    Limits l = Marked();
    ScaleInputs in;
    in.fixed = false;
    in.adaptive = true; // ignored without the fixed scale
    ComputeLimits(points.data(), 2, in, l.max, l.min);
    EXPECT_EQ(l.max[chVolt], 12);
    EXPECT_EQ(l.min[chVolt], 12);
    EXPECT_EQ(l.max[chAmp], 1);
    EXPECT_EQ(l.min[chAmp], 0);
    EXPECT_EQ(l.max[chWatt], -1);
    EXPECT_EQ(l.min[chWatt], -3);
    EXPECT_DOUBLE_EQ(l.max[chDmm], 3.2345);
    EXPECT_DOUBLE_EQ(l.min[chDmm], 1.2345);

    // Nothing plotted: the start values.
    ComputeLimits(points.data(), -1, in, l.max, l.min);
    for (int c = 0; c < GraphChannels; ++c) {
        EXPECT_EQ(l.max[c], -1e24);
        EXPECT_EQ(l.min[c], 1e24);
    }
}

TEST(GraphLimits, AdaptiveModeFollowsTheStatistics)
{
    ScaleInputs in;
    in.fixed = true;
    in.adaptive = true;
    const double statMax[4] = {12.7, 0.3, -0.5, 10.2};
    const double statMin[4] = {0.3, -2.5, -7.9, 9.8};
    for (int c = 0; c < 4; ++c) {
        in.statMax[c] = statMax[c];
        in.statMin[c] = statMin[c];
    }
    Limits l = Marked();
    ComputeLimits(nullptr, -1, in, l.max, l.min);
    // Whole numbers enclosing the range, cut toward zero first.
    EXPECT_EQ(l.max[chVolt], 13);
    EXPECT_EQ(l.min[chVolt], -1);
    EXPECT_EQ(l.max[chAmp], 1);
    EXPECT_EQ(l.min[chAmp], -3);
    EXPECT_EQ(l.max[chWatt], 1);
    EXPECT_EQ(l.min[chWatt], -8);
    EXPECT_DOUBLE_EQ(l.max[chOhm], 10.21);
    EXPECT_DOUBLE_EQ(l.min[chOhm], 9.79);
    EXPECT_EQ(l.max[chDmm], 777);
    EXPECT_EQ(l.min[chDmm], -777);
}

TEST(GraphLimits, AdaptiveModeBeforeAnyStatistics)
{
    ScaleInputs in;
    in.fixed = true;
    in.adaptive = true;
    for (int c = 0; c < 4; ++c) {
        in.statMax[c] = -1e14;
        in.statMin[c] = 1e14;
    }
    Limits l = Marked();
    ComputeLimits(nullptr, -1, in, l.max, l.min);
    EXPECT_EQ(l.max[chOhm], 1.0);
    EXPECT_EQ(l.min[chOhm], 0.0);
    // Far outside any plotted value until the first sample.
    EXPECT_EQ(l.max[chVolt], -1e14 + 1);
    EXPECT_EQ(l.min[chVolt], 1e14 - 1);
}

struct FixedOhmCase {
    std::initializer_list<double> ohms;
    double max;
    double min;
};

TEST(GraphLimits, FixedModeUsesTheModelsMaximaAndWidensTheResistance)
{
    ScaleInputs in;
    in.fixed = true;
    in.adaptive = false;
    in.displayMax[chVolt] = 30;
    in.displayMax[chAmp] = 5;
    in.displayMax[chWatt] = 150;
    const FixedOhmCase cases[] = {
        {{0, 20, 50}, 50.5, 0},
        {{-2, 5, 1}, 5.05, -2.02},
        {{10, 20}, 20.2, 9.9},
    };
    for (const FixedOhmCase& c : cases) {
        const std::vector<GraphPoint> points = OhmPoints(c.ohms);
        Limits l = Marked();
        ComputeLimits(points.data(), qint32(points.size()) - 1, in, l.max, l.min);
        EXPECT_EQ(l.max[chVolt], 30);
        EXPECT_EQ(l.max[chAmp], 5);
        EXPECT_EQ(l.max[chWatt], 150);
        for (int ch = chVolt; ch <= chWatt; ++ch)
            EXPECT_EQ(l.min[ch], 0);
        EXPECT_DOUBLE_EQ(l.max[chOhm], c.max);
        EXPECT_DOUBLE_EQ(l.min[chOhm], c.min);
        EXPECT_EQ(l.max[chDmm], 777);
        EXPECT_EQ(l.min[chDmm], -777);
    }
}

TEST(GraphRows, FactorsAndRowsSpanTheImage)
{
    constexpr int H = 204;
    double max[GraphChannels] = {30, 5, 10, 10, 2};
    double min[GraphChannels] = {0, 5, 10, 10, 2};
    double factor[GraphChannels] = {-1, -1, -1, -1, -1};

    ComputeFactors(H, chOhm, false, max, min, factor);
    EXPECT_DOUBLE_EQ(factor[chVolt], (H - 3) / 30.0001);
    EXPECT_DOUBLE_EQ(factor[chAmp], (H - 3) / 0.0001);
    EXPECT_EQ(factor[chDmm], -1); // not drawn without a multimeter
    ComputeFactors(H, chDmm, true, max, min, factor);
    EXPECT_DOUBLE_EQ(factor[chDmm], (H - 3) / 1e-9);

    // The maximum near row 1, the minimum on row H - 2, equal values all
    // on the minimum's row.
    EXPECT_EQ(PixelRow(30, 0, factor[chVolt], H), 1);
    EXPECT_EQ(PixelRow(0, 0, factor[chVolt], H), H - 2);
    EXPECT_EQ(PixelRow(5, 5, factor[chAmp], H), H - 2);
}

TEST(GraphRows, HalvesRoundToEvenAndFarRowsStayIn32Bits)
{
    // H - (v - min) * factor = 10.5 and 11.5.
    EXPECT_EQ(PixelRow(9.5, 0, 1, 20), 10 - 2);
    EXPECT_EQ(PixelRow(8.5, 0, 1, 20), 12 - 2);
    EXPECT_EQ(PixelRow(-0.5, 0, 1, 20), 20 - 2); // 20.5 rounds to 20

    // Rows of either sign, near and beyond where a double holds no fraction
    // any more, round as nearbyint rounds them (with height 0 the row is -v).
    const double rows[] = {0.5,         1.5,          -1.5,         -2.5,     1e9 + 0.5,
                           -1e9 - 0.5,  0x1p51 - 0.5, 0x1p51 + 1,   -0x1p51 + 0.5,
                           -0x1p51 - 1, 0x1p51 + 0.5, -0x1p51 - 0.5, 0x1p52 + 1,
                           -0x1p52 - 2, 0.49999999999999994};
    for (const double row : rows) {
        const double expected = std::nearbyint(row) - 2;
        const qint32 clipped = expected > std::numeric_limits<qint32>::max()
                                   ? std::numeric_limits<qint32>::max()
                               : expected < std::numeric_limits<qint32>::min()
                                   ? std::numeric_limits<qint32>::min()
                                   : static_cast<qint32>(expected);
        EXPECT_EQ(PixelRow(-row, 0, 1, 0), clipped) << row;
    }
    // Rows inside 32 bits whose halves decide.
    for (int r = -5; r <= 5; ++r)
        EXPECT_EQ(PixelRow(-(r + 0.5), 0, 1, 0), qint32(std::nearbyint(r + 0.5)) - 2) << r;

    // A nearly equal pair of limits, as the multimeter can have in the fixed modes.
    const double factor = 201 / 1e-9;
    EXPECT_EQ(PixelRow(-1, 1.2345, factor, 204), std::numeric_limits<qint32>::max());
    EXPECT_EQ(PixelRow(5, 1.2345, factor, 204), std::numeric_limits<qint32>::min());
}

struct AxisCase {
    double x;
    bool math;
    const char* text;
};

TEST(FormatAxisValue, TwoDecimalsWithTheLargestPrefixThatApplies)
{
    const AxisCase cases[] = {
        {1.5, false, "1.50"},
        {0.05, false, "50.00m"},
        {-0.05, false, "-50.00m"},
        {0, false, "0.00m"},
        {0, true, "0.00n"},
        {0.0005, false, "0.50m"},
        {0.0005, true, "500.00\u03bc"},
        {5e-7, true, "500.00n"},
        {0.1, false, "0.10"},
        {1999, false, "1999.00"},
        {2000, false, "2.00k"},
        {2500, false, "2.50k"},
        {999999, false, "1000.00k"},
        {1e6, false, "1.00M"},
        {-2.5e9, false, "-2.50G"},
        {-1e24, false, "-1000000000000000.00G"},
        {1e24, false, "1000000000000000.00G"},
    };
    for (const AxisCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << (c.math ? " with math" : ""));
        DmmMathActive = c.math;
        EXPECT_EQ(FormatAxisValue(c.x).toStdString(), c.text);
    }
    DmmMathActive = false;
}

TEST(PaintTime, FirstPaintIsTakenAsItIsThenSmoothed)
{
    const double first = SmoothedPaintTime(-1.0, 8);
    EXPECT_EQ(first, 8);
    EXPECT_DOUBLE_EQ(SmoothedPaintTime(first, 28), 9.0);
    EXPECT_EQ(SmoothedPaintTime(-1.0, 0), 0);
}

} // namespace
