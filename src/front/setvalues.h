#pragma once
// The rules of the set values that need no widget: the limit of a typed
// value, the scroll-bar scales and the slow change in 50 steps.

#include <QtGlobal>

namespace front {

// A scroll-bar position counts tenths of a volt or hundredths of an ampere.
constexpr double VoltBarScale = 10;
constexpr double AmpBarScale = 100;

// A typed value above 1.1 times the model's maximum becomes the maximum
// itself, and one below 0 becomes 0: a supply takes no negative set value.
double LimitedSetValue(double typed, double displayMax);

// A set value as it may go to the instrument: held by the rule of the typed
// values to the model's maximum, and to 0 from below. A maximum of 0 means no
// model has been identified yet; there is nothing to hold to above then (and
// nothing is sent before identification), only the lower bound holds.
double HeldSetValue(double value, double displayMax);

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

// What an application of the set values is to the slow change.
enum class SetApplication {
    // The values go as they are; a running change holds them (HoldSlowChange).
    AtOnce,
    // A slow application of values the user gave. A value that differs from
    // what the change last sent and from where it is heading retargets the
    // change; the other value keeps heading for its own target.
    Slow,
    // A slow application of a program step's values: both are where the
    // change is to end.
    SlowToStep,
    // The step each displayed reading makes. It gives no value: it moves the
    // change on whatever the set values hold meanwhile.
    NextStep,
    // The output key, and start, stop and restart of a program, send the
    // output state they decided with the values the output stands at. A
    // running change goes on untouched towards where it is heading (the
    // value in the edit, or the active step's values that the program's
    // activation has just given it), and its current step is what is sent:
    // a rebase here would hold it between two steps. Without a running
    // change the values go as they are.
    OutputState,
};

// One application of the set values. A slow application with the option
// ticked and a change of more than 0.0001 from the bases starts a change of
// 50 steps of 0.02 of the difference each; while a change runs, every slow
// application makes its next step (setVoltage and setCurrent move) and the
// 50th returns to idle with the bases at the final values.
//
// A value given while a change runs (Slow, SlowToStep) starts it afresh: 50
// steps from the values last sent towards the new target. With the option
// unticked such a value is applied at once instead.
//
// True when the set values are now the running change's current step.
bool ApplySlowChange(SlowChange& change, double& setVoltage, double& setCurrent,
                     SetApplication how, bool optionTicked);

// The set values were sent as they are: they become the bases, and a running
// change holds them (zero increments) until its 50th step.
void HoldSlowChange(SlowChange& change, double setVoltage, double setCurrent);

} // namespace front
