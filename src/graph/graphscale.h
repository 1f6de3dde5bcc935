#pragma once
// The arithmetic of the plot: the limits of each channel in the three scale
// modes, pixels per unit, and the pixel row of a value.

#include "foundation/qocommon.h"
#include "graph/qograf.h"

#include <QtGlobal>

namespace graph {

double ChannelValue(const GraphPoint& point, int channel);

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
// halves round to even, and rows beyond 32 bits are limited to them.
qint32 PixelRow(double v, double min, double factor, int height);

} // namespace graph
