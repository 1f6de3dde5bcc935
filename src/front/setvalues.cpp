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

namespace {

bool Differs(double value, double from)
{
    return std::fabs(value - from) > ChangeThreshold;
}

// Where the running change arrives at its 50th step.
double TargetOf(double base, double step)
{
    return base + step * SlowChangeSteps;
}

bool NewValueGiven(const SlowChange& change, double setVoltage, double setCurrent)
{
    auto given = [](double set, double made, double target) {
        return Differs(set, made) && Differs(set, target);
    };
    return given(setVoltage, change.madeVoltage,
                 TargetOf(change.baseVoltage, change.stepVoltage))
           || given(setCurrent, change.madeCurrent,
                    TargetOf(change.baseCurrent, change.stepCurrent));
}

// From where the output stands (what was last sent) towards the new value;
// the value that was not given again keeps heading for its old target.
void Retarget(SlowChange& change, double setVoltage, double setCurrent)
{
    const double toVoltage = Differs(setVoltage, change.madeVoltage)
                                 ? setVoltage
                                 : TargetOf(change.baseVoltage, change.stepVoltage);
    const double toCurrent = Differs(setCurrent, change.madeCurrent)
                                 ? setCurrent
                                 : TargetOf(change.baseCurrent, change.stepCurrent);
    change.baseVoltage = change.madeVoltage;
    change.baseCurrent = change.madeCurrent;
    change.stepCount = 0;
    change.stepVoltage = (toVoltage - change.baseVoltage) * StepFraction;
    change.stepCurrent = (toCurrent - change.baseCurrent) * StepFraction;
}

} // namespace

bool ApplySlowChange(SlowChange& change, double& setVoltage, double& setCurrent, bool slow,
                     bool optionTicked, bool nextStepOnly)
{
    if (slow) {
        if (change.active && !nextStepOnly && NewValueGiven(change, setVoltage, setCurrent)) {
            if (!optionTicked) {
                HoldSlowChange(change, setVoltage, setCurrent);
                return false;
            }
            Retarget(change, setVoltage, setCurrent);
        }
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
            change.madeCurrent = setCurrent;
            change.madeVoltage = setVoltage;
            if (change.stepCount >= SlowChangeSteps) {
                change.active = false;
                change.baseCurrent = setCurrent;
                change.baseVoltage = setVoltage;
            }
            return true;
        }
    }
    HoldSlowChange(change, setVoltage, setCurrent);
    return false;
}

void HoldSlowChange(SlowChange& change, double setVoltage, double setCurrent)
{
    change.baseCurrent = setCurrent;
    change.baseVoltage = setVoltage;
    change.stepCurrent = 0;
    change.stepVoltage = 0;
    change.madeCurrent = setCurrent;
    change.madeVoltage = setVoltage;
}

} // namespace front
