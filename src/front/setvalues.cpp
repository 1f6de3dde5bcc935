/*
 * Works out the limits of typed set values, their scroll-bar positions, and the slow change that
 * moves voltage and current to new values in 50 equal steps. ApplySlowChange picks the path by
 * SetApplication. In a slow application, NewValueGiven decides whether a running change must be
 * retargeted by Retarget, and MakeStep then starts or advances the change. Values that go as they
 * are end in HoldSlowChange. The SlowChange record carries bases, increments, step count and the
 * values last sent from one call to the next.
 */
#include "front/setvalues.h"

#include "front/displayrules.h"

#include <cmath>
#include <limits>

namespace front {

namespace {

constexpr double MaxOvershoot = 1.1;
// 0.02 of the difference per step times SlowChangeSteps (50) covers the whole difference: from 10
// V towards 12 V each step adds 0.04 V.
constexpr double StepFraction = 0.02;
// Differences of at most 0.0001 count as no change, so rounding noise neither starts nor retargets
// a change.
constexpr double ChangeThreshold = 0.0001;

} // namespace

double LimitedSetValue(double typed, double displayMax)
{
    // With displayMax 30, a typed 32 stays 32 (below 33), while 34 becomes 30.
    const double limited = typed > displayMax * MaxOvershoot ? displayMax : typed;
    return limited < 0 ? 0.0 : limited;
}

double HeldSetValue(double value, double displayMax)
{
    if (displayMax > 0)
        return LimitedSetValue(value, displayMax);
    return value < 0 ? 0.0 : value;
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
    // With base 10 and step 0.04 the target is 10 + 0.04 × 50 = 12.
    return base + step * SlowChangeSteps;
}

// A value counts as given when it differs from where the change is heading
// and, for a value the user gave, also from what the change last sent.
bool NewValueGiven(const SlowChange& change, double setVoltage, double setCurrent, bool toStep)
{
    // A user's value that still equals madeX is only the last step read back, not a new value; a
    // step's values need only differ from the target.
    auto given = [toStep](double set, double made, double target) {
        return (toStep || Differs(set, made)) && Differs(set, target);
    };
    return given(setVoltage, change.madeVoltage,
                 TargetOf(change.baseVoltage, change.stepVoltage))
           || given(setCurrent, change.madeCurrent,
                    TargetOf(change.baseCurrent, change.stepCurrent));
}

// From where the output stands (what was last sent) towards the new values.
// A step's values are both the target; of the user's, the value that was
// not given again keeps heading for its old target.
void Retarget(SlowChange& change, double setVoltage, double setCurrent, bool toStep)
{
    const double toVoltage = toStep || Differs(setVoltage, change.madeVoltage)
                                 ? setVoltage
                                 : TargetOf(change.baseVoltage, change.stepVoltage);
    const double toCurrent = toStep || Differs(setCurrent, change.madeCurrent)
                                 ? setCurrent
                                 : TargetOf(change.baseCurrent, change.stepCurrent);
    // Rebasing at what was last sent keeps the output from jumping back to the old base; stepCount
    // 0 makes the next MakeStep the first of a fresh 50.
    change.baseVoltage = change.madeVoltage;
    change.baseCurrent = change.madeCurrent;
    change.stepCount = 0;
    change.stepVoltage = (toVoltage - change.baseVoltage) * StepFraction;
    change.stepCurrent = (toCurrent - change.baseCurrent) * StepFraction;
}

bool MakeStep(SlowChange& change, double& setVoltage, double& setCurrent, bool optionTicked)
{
    // A change starts only from idle, with the option ticked and a value more than 0.0001 away
    // from its base.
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
    if (!change.active) {
        HoldSlowChange(change, setVoltage, setCurrent);
        return false;
    }
    change.stepCount += 1;
    // Each step is computed from the base times the count rather than added up, so rounding does
    // not drift and step 50 lands exactly on base + 50 × step.
    setCurrent = change.baseCurrent + change.stepCurrent * change.stepCount;
    setVoltage = change.baseVoltage + change.stepVoltage * change.stepCount;
    change.madeCurrent = setCurrent;
    change.madeVoltage = setVoltage;
    // The final values become the bases, so the next slow application measures its difference from
    // them.
    if (change.stepCount >= SlowChangeSteps) {
        change.active = false;
        change.baseCurrent = setCurrent;
        change.baseVoltage = setVoltage;
    }
    return true;
}

} // namespace

bool ApplySlowChange(SlowChange& change, double& setVoltage, double& setCurrent,
                     SetApplication how, bool optionTicked)
{
    switch (how) {
    case SetApplication::AtOnce:
        break;
    case SetApplication::OutputState:
        // The running change's current step is sent again unchanged, without advancing it.
        if (!change.active)
            break;
        setVoltage = change.madeVoltage;
        setCurrent = change.madeCurrent;
        return true;
    case SetApplication::Slow:
    case SetApplication::SlowToStep: {
        const bool toStep = how == SetApplication::SlowToStep;
        if (change.active && NewValueGiven(change, setVoltage, setCurrent, toStep)) {
            // With the option unticked the new value falls through to HoldSlowChange and goes at
            // once; the change stays active, with zero increments, until its 50th step.
            if (!optionTicked)
                break;
            Retarget(change, setVoltage, setCurrent, toStep);
        }
        return MakeStep(change, setVoltage, setCurrent, optionTicked);
    }
    case SetApplication::NextStep:
        return MakeStep(change, setVoltage, setCurrent, optionTicked);
    }
    HoldSlowChange(change, setVoltage, setCurrent);
    return false;
}

void HoldSlowChange(SlowChange& change, double setVoltage, double setCurrent)
{
    // active and stepCount are left as they are, so a running change keeps counting and holds
    // these values.
    change.baseCurrent = setCurrent;
    change.baseVoltage = setVoltage;
    change.stepCurrent = 0;
    change.stepVoltage = 0;
    change.madeCurrent = setCurrent;
    change.madeVoltage = setVoltage;
}

} // namespace front
