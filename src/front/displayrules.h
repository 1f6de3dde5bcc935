#pragma once
// The display rules of a reading that need no widget: the geometry of the
// load bars and of the multimeter bar, the limit flags and status text from
// the status word, the status line and the taskbar title.

#include <QString>
#include <QtGlobal>

namespace front {

// Left edge and width of a bar inside its panel.
struct BarPlace {
    int left = 0;
    int width = 0;
    bool operator==(const BarPlace& o) const { return left == o.left && width == o.width; }
};

// The load bars span 207 pixels from their left edge at 6; a negative value
// draws its bar leftward from the right edge at 215. A zero reading (the
// output off, or nothing read yet) empties the bar where it stands.
BarPlace VoltBarPlace(double volt, double maxVolt, BarPlace now);
BarPlace AmpBarPlace(double amp, double maxAmp, BarPlace now);
BarPlace WattBarPlace(double watt, double maxPower, BarPlace now);

// The multimeter bar under the display `display`: 319 pixels for the range
// (or, in thermistor mode, 100 degrees below and 300 above zero); negative
// values grow leftward from the display's right edge. A value of exactly 0
// or a range that is not positive leaves the bar as it is.
BarPlace DmmBarPlace(double value, double range, bool thermistorMode, BarPlace display,
                     BarPlace now);

// What the status word shows: CV, CC, the red values and the status text
// (" TEMP" for the power flag, " ERROR" when CV and CC are both set).
struct LimitFlags {
    bool cv = false;
    bool cc = false;
    bool voltRed = false;
    bool ampRed = false;
    bool wattRed = false;
    QString statusText;
};
LimitFlags LimitFlagsOf(qint32 statusWord);

// "%x HEX;  %4d %5f ms ": the status word, the communication time and the
// graph's paint time.
QString StatusLineText(qint32 statusWord, qint32 commTime, double graphPaintTime);

// "%0.1fW %0.1fV %0.1fA".
QString TaskbarTitle(double watt, double volt, double amp);

// Truncation toward zero, limited to lo..hi before the conversion, so that
// any double (huge, infinite, not a number) gives a defined int.
int TruncLimited(double value, int lo, int hi);

} // namespace front
