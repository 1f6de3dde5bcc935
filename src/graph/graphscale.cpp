/*
 * Computes the plot's limits and pixels per unit for each channel. ComputeLimits picks one of
 * three modes: the dynamic mode takes every channel's range from the shown points; the adaptive
 * fixed mode takes it from the statistics; the plain fixed mode uses zero up to the model's maxima
 * for V, A and W, and the points for Ohm. ComputeFactors then turns the limits into the factors
 * that PixelRow uses.
 */
#include "graph/graphscale.h"

#include <cmath>
#include <limits>

namespace graph {

namespace {

// Seeds that any real value passes; if lastIndex is below 0 the loop is skipped and max stays
// below min.
constexpr double FarMax = -1e24;
constexpr double FarMin = 1e24;

void LimitsFromPoints(const GraphPoint* points, qint32 lastIndex, int channel, double& max,
                      double& min)
{
    max = FarMax;
    min = FarMin;
    for (qint32 i = 0; i <= lastIndex; ++i) {
        const double v = ChannelValue(points[i], channel);
        if (v > max)
            max = v;
        if (v < min)
            min = v;
    }
}

} // namespace

double GraphPoint::*ChannelField(int channel)
{
    switch (channel) {
    case chVolt:
        return &GraphPoint::Volt;
    case chAmp:
        return &GraphPoint::Ampe;
    case chWatt:
        return &GraphPoint::Watt;
    case chOhm:
        return &GraphPoint::Ohm;
    default:
        // Every channel other than the four named ones, chDmm included, reads Dmm.
        return &GraphPoint::Dmm;
    }
}

double ChannelValue(const GraphPoint& point, int channel)
{
    return point.*ChannelField(channel);
}

ScaleInputs CurrentScaleInputs()
{
    ScaleInputs in;
    in.fixed = GraphFixedScale;
    in.adaptive = GraphAdaptiveScale;
    in.statMax[chVolt] = StatVoltMax;
    in.statMin[chVolt] = StatVoltMin;
    in.statMax[chAmp] = StatAmpMax;
    in.statMin[chAmp] = StatAmpMin;
    in.statMax[chWatt] = StatWattMax;
    in.statMin[chWatt] = StatWattMin;
    in.statMax[chOhm] = StatOhmMax;
    in.statMin[chOhm] = StatOhmMin;
    in.displayMax[chVolt] = DisplayMaxVolt;
    in.displayMax[chAmp] = DisplayMaxAmp;
    in.displayMax[chWatt] = DisplayMaxPower;
    return in;
}

void ComputeLimits(const GraphPoint* points, qint32 lastIndex, const ScaleInputs& in,
                   double max[GraphChannels], double min[GraphChannels])
{
    // Dynamic mode: every channel up to GraphChannels, the multimeter too, spans just the shown
    // points.
    if (!in.fixed) {
        for (int c = 0; c < GraphChannels; ++c)
            LimitsFromPoints(points, lastIndex, c, max[c], min[c]);
        return;
    }
    // The multimeter channel keeps the limits of the last dynamic paint.
    if (in.adaptive) {
        for (int c = chVolt; c <= chWatt; ++c) {
            // Whole units outward, e.g. statMax 12.7 gives 13, statMin -2.5 gives -3.
            max[c] = std::trunc(in.statMax[c]) + 1;
            min[c] = std::trunc(in.statMin[c]) - 1;
        }
        if (in.statMin[chOhm] > in.statMax[chOhm]) {
            // No resistance counted since the last reset.
            max[chOhm] = 1.0;
            min[chOhm] = 0.0;
        } else {
            max[chOhm] = in.statMax[chOhm] + 0.01;
            min[chOhm] = in.statMin[chOhm] - 0.01;
        }
        return;
    }
    for (int c = chVolt; c <= chWatt; ++c) {
        max[c] = in.displayMax[c];
        min[c] = 0;
    }
    LimitsFromPoints(points, lastIndex, chOhm, max[chOhm], min[chOhm]);
    max[chOhm] *= 1.01;
    // The margin always lies below: 100 becomes 99, -100 becomes -101, and 0 stays 0.
    min[chOhm] *= min[chOhm] > 0 ? 0.99 : 1.01;
}

void ComputeFactors(int height, int highest, bool dmmMath, const double max[GraphChannels],
                    const double min[GraphChannels], double factor[GraphChannels])
{
    for (int c = 0; c <= highest; ++c) {
        // Keeps the divisor above zero for a flat trace, e.g. height 203 at a constant value gives
        // 200 / 0.0001 = 2,000,000 pixels per unit.
        const double guard = c == chDmm && dmmMath ? 1e-9 : 0.0001;
        factor[c] = (height - 3) / (max[c] - min[c] + guard);
    }
}

} // namespace graph
