// The display texts of measured values and the thermistor conversion.
#include "foundation/qocommon.h"

#include "platform/numtext.h"

#include <cmath>

namespace {

struct SiStep {
    double threshold; // applies when |x| strictly exceeds it
    const char* format;
    double scale;
};

// Checked from the top down; the last row that applies wins. The thresholds
// are 9999 and 999999, not 10000 and 1000000: the k suffix starts only above
// 9999, so 1000 to 9999 still print in full with one decimal.
constexpr SiStep SiSteps[] = {
    {100, "%6.2f", 1},
    {1000, "%6.1f", 1},
    {9999, "%.2fk", 0.001},
    {99999, "%.1fk", 0.001},
    {999999, "%.3fM", 0.000001},
    {9999999, "%.2fM", 0.000001},
    {99999999, "%.1fM", 0.000001},
    {999999999, "%.3fG", 1e-9},
    {9999999999, "%.2fG", 1e-9},
    {99999999999, "%.1fG", 1e-9},
    {999999999999, "%.3fT", 1e-12},
    {9999999999999, "%.2fT", 1e-12},
    {99999999999999, "%.1fT", 1e-12},
};

constexpr int CapacitanceFunction = 5;

constexpr double DefaultThermCoefA = 0.001125308852122;
constexpr double DefaultThermCoefB = 0.000234711863267;
constexpr double DefaultThermCoefC = 0.0000000856635160;

} // namespace

QString FmtSI(double value)
{
    const double magnitude = std::fabs(value);
    const char* format = "%6.3f";
    double scale = 1;
    for (const SiStep& step : SiSteps) {
        if (magnitude > step.threshold) {
            format = step.format;
            scale = step.scale;
        }
    }
    return Format(QString::fromLatin1(format), {value * scale});
}

QString FmtSI2(double value)
{
    // A value that is not a number or infinite has no prefix to choose; it
    // shows as the failure text instead of "NAN" with a made-up prefix.
    if (!std::isfinite(value))
        return Format(QStringLiteral("%.3f -"), {0.0});

    QString prefix = QStringLiteral(" ");
    QString format = QStringLiteral("%.3f ");
    double v = value;
    const double a = std::fabs(value);
    if (a > 200000000) {
        prefix = QStringLiteral("G");
        v = value * 1e-9;
    } else if (a > 199999) {
        prefix = QStringLiteral("M");
        v = value * 0.000001;
    } else if (a > 999) {
        prefix = QStringLiteral("K");
        v = value * 0.001;
    } else if (a < 1e-27) {
        // zero and values indistinguishable from it keep the blank prefix
    } else {
        bool chosen = false;
        if (DmmMathActive.load() || DmmFunctionShown.load() == CapacitanceFunction) {
            if (a < 0.0000009) {
                prefix = QStringLiteral("n");
                v = value * 1000000000;
                chosen = true;
            } else if (a < 0.0009) {
                prefix = QString::fromUtf8("\xC2\xB5");
                v = value * 1000000;
                chosen = true;
            }
        }
        if (!chosen) {
            if (a < 0.2) {
                prefix = QStringLiteral("m");
                v = value * 1000;
            } else if (a < 2) {
                format = QStringLiteral("%.4f ");
            }
        }
    }
    return Format(format, {v}) + prefix;
}

double ThermistorToCelsius(double resistance, double a, double b, double c)
{
    if (a == 0)
        a = DefaultThermCoefA;
    if (b == 0)
        b = DefaultThermCoefB;
    if (c == 0)
        c = DefaultThermCoefC;
    const double l = std::log(resistance);
    return 1.0 / (a + b * l + c * l * l * l) - 273.15;
}
