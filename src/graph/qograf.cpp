/*
 * Defines the graph's shared state with its start values, and two helpers: the unit-prefixed text
 * of a value and the smoothed paint time measured from PaintStartTick.
 */
#include "graph/qograf.h"

#include "foundation/qocommon.h"
#include "platform/numtext.h"
#include "platform/tickclock.h"

#include <cmath>

bool GraphShowVolt = true;
bool GraphShowAmp = true;
bool GraphShowWatt = true;
bool GraphShowOhm = true;
bool GraphShowDmm = true;
bool GraphFixedScale = false;
bool GraphAdaptiveScale = false;
qint32 CursorX = -1;
bool SizeChanged = true; // the first paint sizes the bitmap
qint32 LineHeight = 28;
double ScaleMax[GraphChannels] = {};
double ScaleMin[GraphChannels] = {};
double ScaleFactor[GraphChannels] = {};
qint32 LastIndex = -1;
qint32 HistoryOffset = 0;
quint64 PaintStartTick = 0;
double GraphPaintTime = -1.0;
QString GraphCursorText;

QString FormatAxisValue(double x)
{
    // Each later condition that holds overrides the earlier choice.
    const double a = std::fabs(x);
    const bool math = DmmMathActive;
    const char* format = "%4f";
    double value = x;
    // With the multimeter math on, 5e-7 meets all three small-value tests and the last wins: the n
    // suffix with value 500. With it off, 0.05 gives m with value 50.
    if (a < 0.1) {
        format = "%3fm";
        value = x * 1000;
    }
    if (math && a < 0.001) {
        format = "%3f\u03bc";
        value = x * 1e6;
    }
    if (math && a < 1e-6) {
        format = "%3fn";
        value = x * 1e9;
    }
    if (a > 1999) {
        format = "%3fk";
        value = x * 0.001;
    }
    if (a > 999999) {
        format = "%3fM";
        value = x * 1e-6;
    }
    if (a > 999999999) {
        format = "%3fG";
        value = x * 1e-9;
    }
    return Format(QString::fromUtf8(format), {value});
}

double SmoothedPaintTime(double previous, qint64 elapsedMs)
{
    const double e = static_cast<double>(elapsedMs);
    if (previous < 0)
        return e;
    // A moving average that gives each new paint a twentieth: a previous 20 ms and a paint of 40
    // ms give 21 ms.
    return 0.95 * previous + 0.05 * e;
}

void UpdatePaintTime()
{
    // PaintStartTick must be set when the paint starts, or the elapsed time is wrong.
    const qint64 elapsed = TickCount64() - static_cast<qint64>(PaintStartTick);
    GraphPaintTime = SmoothedPaintTime(GraphPaintTime, elapsed);
}
