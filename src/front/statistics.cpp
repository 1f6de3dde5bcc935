#include "front/statistics.h"

#include "foundation/qocommon.h"
#include "front/qofront.h"
#include "platform/numtext.h"

#include <cmath>

namespace front {

namespace {

constexpr qint32 OutputBit = 64;
constexpr double MinCurrentForR = 0.005;
constexpr double MinPowerForR = 0.05;
// A reverse current of at least this much keeps R while the output is off
// (a battery on the terminals).
constexpr double ReverseCurrentKeepsR = -0.5;
constexpr double MinCountedOhm = 0.0001;

QString StatText(double value, bool multimeterRow)
{
    return multimeterRow ? FmtSI2(value) : FmtSI(value) + QLatin1Char(' ');
}

} // namespace

bool OutputOn(qint32 statusWord)
{
    return (statusWord & OutputBit) != 0;
}

ReadingValues WorkingValues(double measVolt, double measAmp, double filteredAmp,
                            bool currentFilter, qint32 statusWord)
{
    ReadingValues v;
    v.volt = measVolt;
    v.amp = currentFilter ? filteredAmp : measAmp;
    v.watt = v.volt * v.amp;
    if (std::fabs(v.amp) > MinCurrentForR && std::fabs(v.watt) > MinPowerForR)
        v.ohm = std::fabs(v.volt / v.amp);
    if (!OutputOn(statusWord) && v.amp > ReverseCurrentKeepsR)
        v.ohm = 0;
    return v;
}

void HoldMeanResistance(qint32 statusWord)
{
    if (!OutputOn(statusWord) && StatOhmCount > 0)
        StatOhmLast = StatOhmSum / static_cast<double>(StatOhmCount);
}

void EnterValue(double value, double& max, double& min, double& sum)
{
    if (value > max)
        max = value;
    if (value < min)
        min = value;
    sum += value;
}

bool CountPoint(const ReadingValues& values, double dmmValue)
{
    StatCount += 1;
    // A minimum of exactly 0 is the value before any clear; as a minimum it
    // would never be undercut by a resistance.
    if (StatOhmMin == 0)
        StatOhmMin = StatResetMin;

    const bool ohmCounted = values.ohm > MinCountedOhm;
    if (ohmCounted) {
        EnterValue(values.ohm, StatOhmMax, StatOhmMin, StatOhmSum);
        StatOhmLast = values.ohm;
        StatOhmCount += 1;
    } else if (StatOhmCount > 0) {
        // The last resistance carries on, which keeps the mean; before one
        // was measured since the clear there is no mean to keep, and the
        // resistance of before the clear must not make one.
        StatOhmSum += StatOhmLast;
        StatOhmCount += 1;
    }

    EnterValue(values.amp, StatAmpMax, StatAmpMin, StatAmpSum);
    EnterValue(values.volt, StatVoltMax, StatVoltMin, StatVoltSum);
    EnterValue(values.watt, StatWattMax, StatWattMin, StatWattSum);

    if (dmmValue > NoReading) {
        EnterValue(dmmValue, StatDmmMax, StatDmmMin, StatDmmSum);
        StatDmmCount += 1;
    }
    return ohmCounted;
}

void ClearMainStatistics(qint64 nowTick)
{
    for (double* sum : {&StatVoltSum, &StatAmpSum, &StatWattSum, &StatOhmSum})
        *sum = 0;
    for (double* max : {&StatVoltMax, &StatAmpMax, &StatWattMax, &StatOhmMax})
        *max = StatResetMax;
    for (double* min : {&StatVoltMin, &StatAmpMin, &StatWattMin, &StatOhmMin})
        *min = StatResetMin;
    StatCount = 0;
    StatOhmCount = 0;
    StatStartTick = nowTick;
}

void ClearDmmStatistics()
{
    StatDmmMax = StatResetMax;
    StatDmmMin = StatResetMin;
    StatDmmSum = 0;
    StatDmmCount = 0;
}

QString PointsText(qint64 count, qint32 dmmCount, bool hasDmm, bool paused)
{
    if (paused)
        return Format(QStringLiteral("%d Points. Paused!"), {count});
    if (hasDmm)
        return Format(QStringLiteral("%d / %d"), {count, dmmCount});
    return Format(QStringLiteral("%d"), {count});
}

StatRowTexts StatRow(double min, double max, double sum, qint64 count, bool multimeterRow)
{
    StatRowTexts row;
    row.min = StatText(min, multimeterRow);
    row.max = StatText(max, multimeterRow);
    row.pkpk = StatText(max - min, multimeterRow);
    if (count > 0 && sum != 0)
        row.mean = StatText(sum / static_cast<double>(count), multimeterRow);
    return row;
}

EnergyRowTexts EnergyRow(bool showAh, double energyWh, double chargeAh)
{
    if (showAh)
        return {QStringLiteral("Energy Ah"), StatText(chargeAh, false)};
    return {QStringLiteral("Energy Wh"), StatText(energyWh, false)};
}

} // namespace front
