#include "front/setvalues.h"

#include "front/displayrules.h"

#include <cmath>
#include <limits>

namespace front {

namespace {

constexpr double MaxOvershoot = 1.1;
constexpr double StepFraction = 0.02;
constexpr double ChangeThreshold = 0.0001;

} // namespace

double LimitedSetValue(double typed, double displayMax)
{
    return typed > displayMax * MaxOvershoot ? displayMax : typed;
}

int BarPositionOf(double value, double scale)
{
    return TruncLimited(value * scale, std::numeric_limits<int>::min(),
                        std::numeric_limits<int>::max());
}

bool ApplySlowChange(SlowChange& change, double& setVoltage, double& setCurrent, bool slow,
                     bool optionTicked)
{
    if (slow) {
        if (optionTicked && !change.active) {
            const double currentChange = std::fabs(setCurrent - change.baseCurrent);
            const double voltageChange = std::fabs(setVoltage - change.baseVoltage);
            if (currentChange > ChangeThreshold || voltageChange > ChangeThreshold) {
                change.active = true;
                change.stepCount = 0;
                change.stepCurrent = (setCurrent - change.baseCurrent) * StepFraction;
                change.stepVoltage = (setVoltage - change.baseVoltage) * StepFraction;
            }
        }
        if (change.active) {
            change.stepCount += 1;
            setCurrent = change.baseCurrent + change.stepCurrent * change.stepCount;
            setVoltage = change.baseVoltage + change.stepVoltage * change.stepCount;
            if (change.stepCount >= SlowChangeSteps) {
                change.active = false;
                change.baseCurrent = setCurrent;
                change.baseVoltage = setVoltage;
            }
            return true;
        }
    }
    change.baseCurrent = setCurrent;
    change.baseVoltage = setVoltage;
    change.stepCurrent = 0;
    change.stepVoltage = 0;
    return false;
}

} // namespace front
