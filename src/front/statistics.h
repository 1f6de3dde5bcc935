#pragma once
// The arithmetic of the measurement display: what one reading gives, the
// running statistics it enters, and the texts of the statistics grid. The
// statistics live in the shared Stat* values (StatCount and the pause flags
// in qofront); these routines are the only code that changes them.

#include <QString>
#include <QtGlobal>

namespace front {

constexpr double StatResetMax = -1e14;
constexpr double StatResetMin = 1e14;

// The values one reading gives the display.
struct ReadingValues {
    double volt = 0;
    double amp = 0;  // the working current: filtered or not, as chosen
    double watt = 0;
    double ohm = 0;  // 0 when the reading gives no resistance
};

// V, the working current, P and R. R needs more than 5 mA and more than
// 50 mW (both strictly), so that noise around zero gives no resistance; with
// the output off it is kept only for a reverse current of 0.5 A or more.
ReadingValues WorkingValues(double measVolt, double measAmp, double filteredAmp,
                            bool currentFilter, qint32 statusWord);

bool OutputOn(qint32 statusWord);

// With the output off the resistance display shows the mean of the points
// counted so far (StatOhmLast := StatOhmSum / StatOhmCount).
void HoldMeanResistance(qint32 statusWord);

// One value into its maximum, minimum and sum.
void EnterValue(double value, double& max, double& min, double& sum);

// Counts one point: R (only above 0.0001 Ohm; otherwise StatOhmLast enters
// the sum, which keeps the mean, once a resistance has been measured since
// the last clear), then
// current, voltage and power, and the multimeter value when there is one.
// True when R was counted.
bool CountPoint(const ReadingValues& values, double dmmValue);

// Voltage, current, power and resistance back to their reset values and the
// run time restarted; StatOhmLast and the multimeter keep theirs.
void ClearMainStatistics(qint64 nowTick);
void ClearDmmStatistics();

// The point-count label: "7", "7 / 5" with a multimeter, "42 Points. Paused!".
QString PointsText(qint64 count, qint32 dmmCount, bool hasDmm, bool paused);

// The cells of one statistics row. The mean is there only with points
// counted and a sum other than exactly 0; without it the cell is empty, as it
// is after a clear, so that no mean from before a clear stays in it.
struct StatRowTexts {
    QString min;
    QString mean;
    QString max;
    QString pkpk;
};
// Rows 1 to 4 (FmtSI and a blank) and the multimeter row (FmtSI2).
StatRowTexts StatRow(double min, double max, double sum, qint64 count, bool multimeterRow);

// The energy row: its title and its one value.
struct EnergyRowTexts {
    QString title;
    QString max;
};
EnergyRowTexts EnergyRow(bool showAh, double energyWh, double chargeAh);

} // namespace front
