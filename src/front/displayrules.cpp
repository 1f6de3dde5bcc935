/*
 * Turns readings into pixel geometry for the load bars and the multimeter bar, decodes the status
 * word into limit flags, and formats the status line and taskbar title. Every bar width goes
 * through TruncLimited. It clamps the scaled double before converting it, so infinite or
 * not-a-number ratios still give an int. The functions are pure: each takes the bar's current
 * place and returns the new one.
 */
#include "front/displayrules.h"

#include "platform/numtext.h"

#include <cmath>

namespace front {

namespace {

constexpr int BarLeft = 6;
constexpr int BarRight = 215;
// Full scale gives a width of 207 + 1 = 208 pixels.
constexpr double BarSpan = 207;
// The voltage and current bars have no upper limit of their own (the panel
// clips them); this only keeps the conversion defined.
constexpr int Unlimited = 1 << 20;
constexpr int WattBarMax = 208;

constexpr double DmmBarSpan = 319;
constexpr double ThermistorBelowZero = 100;
constexpr double ThermistorAboveZero = 300;

// Bit masks of the status word that LimitFlagsOf tests.
constexpr qint32 CvBit = 1;
constexpr qint32 CcBit = 2;
constexpr qint32 PowerRedBit = 512;
constexpr qint32 CurrentRedBit = 1024;
constexpr qint32 VoltageRedBit = 2048;

int Limited(int value, int lo, int hi)
{
    return value < lo ? lo : (value > hi ? hi : value);
}

} // namespace

int TruncLimited(double value, int lo, int hi)
{
    // A NaN is treated as 0 and then clamped like any other value.
    if (std::isnan(value))
        value = 0;
    // Clamping happens before the cast because converting an out-of-range double to int is
    // undefined.
    if (value <= lo)
        return lo;
    if (value >= hi)
        return hi;
    return static_cast<int>(std::trunc(value));
}

BarPlace VoltBarPlace(double volt, double maxVolt, BarPlace now)
{
    if (volt == 0)
        return {now.left, 0};
    // Example: 6 V of 30 V gives 0.2 x 207 = 41.4, which truncates to 41, so the width is 42. A
    // negative volt gives a negative width, which becomes 0.
    const int width = TruncLimited(volt / maxVolt * BarSpan, -Unlimited, Unlimited) + 1;
    return {now.left, width < 0 ? 0 : width};
}

BarPlace AmpBarPlace(double amp, double maxAmp, BarPlace now)
{
    // Positive current grows rightward from the fixed left edge at 6.
    if (amp > 0)
        return {BarLeft, TruncLimited(amp / maxAmp * BarSpan, -Unlimited, Unlimited) + 1};
    if (amp < 0) {
        // Example: -1 A of 5 A gives 41.4, so the width is 42 and the left edge is 215 - 42 = 173.
        const int width = TruncLimited(amp / maxAmp * -BarSpan, -Unlimited, Unlimited) + 1;
        return {BarRight - width, width};
    }
    // A NaN is neither above, below nor equal to zero, so the bar keeps its current place.
    return amp == 0 ? BarPlace{now.left, 0} : now;
}

BarPlace WattBarPlace(double watt, double maxPower, BarPlace now)
{
    if (watt > 0) {
        // Example: a watt value above maxPower gives 207+ pixels, clamped to 208, plus 1 is 209,
        // which is then held to 208.
        const int width = TruncLimited(watt / maxPower * BarSpan, 0, WattBarMax) + 1;
        return {BarLeft, Limited(width, 1, WattBarMax)};
    }
    if (watt < 0) {
        const int width =
            Limited(TruncLimited(watt / maxPower * -BarSpan, 0, WattBarMax) + 1, 1, WattBarMax);
        // With the widest bar, 215 - 208 gives a left edge of 7.
        return {Limited(BarRight - width, 1, WattBarMax), width};
    }
    return watt == 0 ? BarPlace{now.left, 0} : now;
}

BarPlace DmmBarPlace(double value, double range, bool thermistorMode, BarPlace display,
                     BarPlace now)
{
    // Example: a range of 0 or -1, or a value of exactly 0, returns `now` unchanged.
    if (range <= 0 || value == 0)
        return now;
    double scale = range;
    if (thermistorMode)
        scale = value < 0 ? ThermistorBelowZero : ThermistorAboveZero;
    const int maxWidth = display.width;
    if (value < 0) {
        // The width is at least 1 pixel and at most the display's width.
        const int width =
            Limited(TruncLimited(value / scale * -DmmBarSpan, 0, maxWidth) + 1, 1, maxWidth);
        const int left =
            Limited(display.left + display.width - width, display.left, display.width);
        return {left, width};
    }
    const int width =
        Limited(TruncLimited(value / scale * DmmBarSpan, 0, maxWidth) + 1, 1, maxWidth);
    return {display.left, width};
}

LimitFlags LimitFlagsOf(qint32 statusWord)
{
    LimitFlags f;
    f.cv = (statusWord & CvBit) != 0;
    f.cc = (statusWord & CcBit) != 0;
    f.voltRed = (statusWord & VoltageRedBit) != 0;
    f.ampRed = (statusWord & CurrentRedBit) != 0;
    f.wattRed = (statusWord & PowerRedBit) != 0;
    // " TEMP" is added before " ERROR", so both flags give " TEMP ERROR".
    if (f.wattRed)
        f.statusText += QStringLiteral(" TEMP");
    if (f.cv && f.cc)
        f.statusText += QStringLiteral(" ERROR");
    return f;
}

QString StatusLineText(qint32 statusWord, qint32 commTime, double graphPaintTime)
{
    // The three values fill the format's placeholders in order.
    return Format(QStringLiteral("%x HEX;  %4d %5f ms "), {statusWord, commTime, graphPaintTime});
}

QString TaskbarTitle(double watt, double volt, double amp)
{
    // Each value is shown with one decimal, in the order watt, volt, amp.
    return Format(QStringLiteral("%0.1fW %0.1fV %0.1fA"), {watt, volt, amp});
}

} // namespace front
