#pragma once
// The arithmetic of the plot: the limits of each channel in the three scale
// modes, pixels per unit, and the pixel row of a value.

#include "foundation/qocommon.h"
#include "graph/qograf.h"

#include <QtGlobal>

#include <cmath>
#include <limits>

namespace graph {

double ChannelValue(const GraphPoint& point, int channel);
// The field of a point that holds the channel's value.
double GraphPoint::*ChannelField(int channel);

// What the fixed modes read besides the plotted points.
struct ScaleInputs {
    bool fixed = false;
    bool adaptive = false;
    // Statistics maxima and minima of V, A, W and Ohm.
    double statMax[4] = {};
    double statMin[4] = {};
    // The model's maxima of V, A and W.
    double displayMax[3] = {};
};
// The inputs as the program holds them now.
ScaleInputs CurrentScaleInputs();

// New limits of every channel that the mode computes; the others keep what
// max and min hold.
void ComputeLimits(const GraphPoint* points, qint32 lastIndex, const ScaleInputs& in,
                   double max[GraphChannels], double min[GraphChannels]);

// Pixels per unit of channels 0 .. highest for an image `height` pixels high.
void ComputeFactors(int height, int highest, bool dmmMath, const double max[GraphChannels],
                    const double min[GraphChannels], double factor[GraphChannels]);

// The row of value v: the minimum near height - 2, the maximum near row 1;
// halves round to even, and rows beyond 32 bits are limited to them. Inline,
// as a trace asks it for every point.
inline qint32 PixelRow(double v, double min, double factor, int height)
{
    double row = height - (v - min) * factor;
    // Rounded as nearbyint rounds in the default mode, without its call:
    // below 2^51 the sum leaves no fraction, and what it drops rounds to
    // even. Larger rows are whole already, or no number.
    constexpr double Whole = 6755399441055744.0; // 1.5 * 2^52
    if (std::fabs(row) < 2251799813685248.0)     // 2^51
        row = (row + Whole) - Whole;
    row -= 2;
    constexpr double lo = std::numeric_limits<qint32>::min();
    constexpr double hi = std::numeric_limits<qint32>::max();
    if (!(row >= lo)) // also a row that is no number
        return std::numeric_limits<qint32>::min();
    if (row > hi)
        return std::numeric_limits<qint32>::max();
    return static_cast<qint32>(row);
}

} // namespace graph
