#pragma once
// The rules of the set values that need no widget: the limit of a typed
// value, the scroll-bar scales and the slow change in 50 steps.

#include <QtGlobal>

namespace front {

// A scroll-bar position counts tenths of a volt or hundredths of an ampere.
constexpr double VoltBarScale = 10;
constexpr double AmpBarScale = 100;

// A typed value above 1.1 times the model's maximum becomes the maximum
// itself; there is no lower limit.
double LimitedSetValue(double typed, double displayMax);

// The bar position of a set value: value x scale truncated toward zero (the
// bar itself keeps the position within its range).
int BarPositionOf(double value, double scale);

// The state of the slow change and the set values it moves. The window
// keeps it in the shared SlowChange* / SlowBase* / SlowStep* / SlowMade*
// values.
struct SlowChange {
    bool active = false;
    qint32 stepCount = 0;
    double baseVoltage = 0;
    double baseCurrent = 0;
    double stepVoltage = 0;
    double stepCurrent = 0;
    // What the running change last sent; a set value that differs from it
    // was given meanwhile.
    double madeVoltage = 0;
    double madeCurrent = 0;
};

constexpr qint32 SlowChangeSteps = 50;

// One application of the set values. With `slow` and the option ticked a
// change of more than 0.0001 from the bases starts a change of 50 steps of
// 0.02 of the difference each; while a change runs, every slow application
// makes its next step (setVoltage and setCurrent move) and the 50th returns
// to idle with the bases at the final values.
//
// A set value given with a slow application while a change runs (it differs
// from what the change last sent and from where the change is heading)
// retargets it: the change starts afresh, 50 steps from the values last sent
// towards the new value, the other value keeping its own target. With the
// option unticked the new value is applied at once instead. The step each
// displayed reading makes (`nextStepOnly`) gives no value: it moves the
// change on whatever the set values hold meanwhile.
//
// Any other application rebases (HoldSlowChange), so a running change holds
// the values just applied until its 50th step. True when a step was made.
bool ApplySlowChange(SlowChange& change, double& setVoltage, double& setCurrent, bool slow,
                     bool optionTicked, bool nextStepOnly = false);

// The set values were sent as they are: they become the bases, and a running
// change holds them (zero increments) until its 50th step.
void HoldSlowChange(SlowChange& change, double setVoltage, double setCurrent);

} // namespace front
