// The set-value rules without a window: the limit of a typed value, the bar
// scales and the slow change.
#include "front/setvalues.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

using front::SetApplication;

TEST(SetValueRules, ATypedValueAboveOnePointOneTimesTheMaximumBecomesTheMaximum)
{
    struct Case {
        double typed, max, expect;
    };
    const Case cases[] = {
        {32, 30, 32},    // within 1.1 x 30 = 33
        {33, 30, 33},    // exactly 1.1 x: kept
        {34, 30, 30},    // above: the maximum itself
        {5, 0, 0},       // no model identified yet
        {-3, 30, 0},     // nothing below 0
        {-3, 0, 0},
        {12.345, 30, 12.345},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(front::LimitedSetValue(c.typed, c.max), c.expect);
    }
}

// What goes to the instrument: the typed values' rule once a model is known;
// before, there is no maximum to hold to (and no link to send to).
TEST(SetValueRules, ASentValueIsHeldToWhatTheModelTakes)
{
    struct Case {
        double value, max, expect;
    };
    const Case cases[] = {
        {100, 30, 30}, {33, 30, 33}, {-5, 30, 0}, {-0.001, 10, 0},
        {50, 10, 10},  {100, 0, 100}, {-1, 0, 0},  {0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " of " << c.max);
        EXPECT_EQ(front::HeldSetValue(c.value, c.max), c.expect);
    }
}

TEST(SetValueRules, BarPositionsTruncateTowardZero)
{
    EXPECT_EQ(front::BarPositionOf(12.345, front::VoltBarScale), 123);
    EXPECT_EQ(front::BarPositionOf(1.519, front::AmpBarScale), 151);
    EXPECT_EQ(front::BarPositionOf(-0.75, front::VoltBarScale), -7);
    EXPECT_EQ(front::BarPositionOf(1e300, front::VoltBarScale), std::numeric_limits<int>::max());
    EXPECT_EQ(front::BarPositionOf(-1e300, front::VoltBarScale), std::numeric_limits<int>::min());
}

// Runs slow applications until the change ends; the voltages of each step.
std::vector<double> StepsUntilIdle(front::SlowChange& change, double& volt, double& amp)
{
    std::vector<double> volts;
    while (front::ApplySlowChange(change, volt, amp, SetApplication::Slow, true)) {
        volts.push_back(volt);
        if (!change.active || volts.size() > 100)
            break;
    }
    return volts;
}

TEST(SlowChange, FromZeroToTenVoltsInFiftySteps)
{
    front::SlowChange change;
    double volt = 10;
    double amp = 0;
    const std::vector<double> volts = StepsUntilIdle(change, volt, amp);
    ASSERT_EQ(volts.size(), 50u);
    EXPECT_DOUBLE_EQ(volts.front(), 0.2);
    EXPECT_DOUBLE_EQ(volts[24], 5.0);
    EXPECT_DOUBLE_EQ(volts.back(), 10.0);
    for (size_t i = 1; i < volts.size(); ++i)
        EXPECT_NEAR(volts[i] - volts[i - 1], 0.2, 1e-9);
    EXPECT_FALSE(change.active);
    EXPECT_EQ(change.stepCount, 50);
    EXPECT_DOUBLE_EQ(change.baseVoltage, 10.0);
    EXPECT_EQ(change.baseCurrent, 0);
}

TEST(SlowChange, CurrentAndVoltageMoveTogether)
{
    front::SlowChange change;
    change.baseVoltage = 5;
    change.baseCurrent = 2;
    double volt = 0;
    double amp = 1;
    ASSERT_TRUE(front::ApplySlowChange(change, volt, amp, SetApplication::Slow, true));
    EXPECT_DOUBLE_EQ(volt, 4.9);
    EXPECT_DOUBLE_EQ(amp, 1.98);
    EXPECT_DOUBLE_EQ(change.stepVoltage, -0.1);
    EXPECT_DOUBLE_EQ(change.stepCurrent, -0.02);
}

TEST(SlowChange, ApplicationsThatMakeNoStep)
{
    struct Case {
        const char* what;
        bool slow, ticked;
        double volt, amp;
    };
    // From bases 10 V and 1 A.
    const Case cases[] = {
        {"within 0.0001 of the bases", true, true, 10.0001, 1.00005},
        {"option unticked", true, false, 20, 1},
        {"not slow", false, true, 20, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        front::SlowChange change;
        change.baseVoltage = 10;
        change.baseCurrent = 1;
        double volt = c.volt;
        double amp = c.amp;
        EXPECT_FALSE(front::ApplySlowChange(change, volt, amp,
                                            c.slow ? SetApplication::Slow : SetApplication::AtOnce,
                                            c.ticked));
        EXPECT_FALSE(change.active);
        EXPECT_EQ(volt, c.volt);
        EXPECT_EQ(amp, c.amp);
        // Applied at once: the values become the bases of the next change.
        EXPECT_EQ(change.baseVoltage, c.volt);
        EXPECT_EQ(change.baseCurrent, c.amp);
        EXPECT_EQ(change.stepVoltage, 0);
    }
}

TEST(SlowChange, AnApplicationAtOnceHoldsARunningChangeUntilItsFiftiethStep)
{
    // Shift+Enter (an application that is not slow) and the wheel (values
    // sent as they are) hold the change alike.
    for (const bool wheel : {false, true}) {
        SCOPED_TRACE(wheel ? "wheel" : "Shift+Enter");
        front::SlowChange change;
        double volt = 10;
        double amp = 0;
        for (int i = 0; i < 10; ++i)
            ASSERT_TRUE(front::ApplySlowChange(change, volt, amp, SetApplication::Slow, true));
        EXPECT_DOUBLE_EQ(volt, 2.0);

        volt = 7;
        if (wheel)
            front::HoldSlowChange(change, volt, amp);
        else
            EXPECT_FALSE(front::ApplySlowChange(change, volt, amp, SetApplication::AtOnce, true));
        EXPECT_TRUE(change.active);
        EXPECT_EQ(change.stepCount, 10);
        EXPECT_EQ(volt, 7);

        int steps = 0;
        while (change.active) {
            ASSERT_TRUE(front::ApplySlowChange(change, volt, amp, SetApplication::Slow, true));
            EXPECT_EQ(volt, 7);
            ++steps;
        }
        EXPECT_EQ(steps, 40);
        EXPECT_EQ(change.baseVoltage, 7);
    }
}

// A change from 0 V / 0 A towards 10 V / 1 A, ten steps made (2 V, 0.2 A).
front::SlowChange TenStepsOfARamp(double& volt, double& amp)
{
    front::SlowChange change;
    volt = 10;
    amp = 1;
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(front::ApplySlowChange(change, volt, amp, SetApplication::Slow, true));
    EXPECT_DOUBLE_EQ(volt, 2.0);
    EXPECT_DOUBLE_EQ(amp, 0.2);
    return change;
}

TEST(SlowChange, ANewValueDuringAChangeRetargetsIt)
{
    constexpr SetApplication User = SetApplication::Slow;
    constexpr SetApplication Step = SetApplication::SlowToStep;
    struct Case {
        const char* what;
        SetApplication how;
        double newVolt, newAmp; // given after ten steps
        double firstVolt, firstAmp; // the step made at once
        double endVolt, endAmp;
        int steps; // commands from the new value on
    };
    // Ten steps made: the output stands at 2 V / 0.2 A, heading for 10 V / 1 A.
    // Of the user's values, one that is where the output stands keeps its
    // target; a program step's values are both where the change ends.
    const Case cases[] = {
        {"lower voltage: down from where the output stands", User, 1, 0.2, 1.98, 0.216, 1, 1, 50},
        {"lower current", User, 2, 0.1, 2.16, 0.198, 10, 0.1, 50},
        {"higher voltage", User, 20, 0.2, 2.36, 0.216, 20, 1, 50},
        {"both", User, 0, 0, 1.96, 0.196, 0, 0, 50},
        {"the target itself: the change goes on", User, 10, 0.2, 2.2, 0.22, 10, 1, 40},
        {"a step elsewhere", Step, 1, 0.5, 1.98, 0.206, 1, 0.5, 50},
        {"a step whose current is where the output stands", Step, 5, 0.2, 2.06, 0.2, 5, 0.2, 50},
        {"a step where the output stands", Step, 2, 0.2, 2, 0.2, 2, 0.2, 50},
        {"a step at the change's own target: it goes on", Step, 10, 1, 2.2, 0.22, 10, 1, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        double volt;
        double amp;
        front::SlowChange change = TenStepsOfARamp(volt, amp);
        volt = c.newVolt;
        amp = c.newAmp;
        std::vector<double> volts;
        std::vector<double> amps;
        SetApplication how = c.how;
        while (change.active && volts.size() < 100) {
            ASSERT_TRUE(front::ApplySlowChange(change, volt, amp, how, true));
            volts.push_back(volt);
            amps.push_back(amp);
            // Later applications carry what the change made.
            how = User;
        }
        ASSERT_EQ(static_cast<int>(volts.size()), c.steps);
        EXPECT_NEAR(volts.front(), c.firstVolt, 1e-9);
        EXPECT_NEAR(amps.front(), c.firstAmp, 1e-9);
        EXPECT_NEAR(volts.back(), c.endVolt, 1e-9);
        EXPECT_NEAR(amps.back(), c.endAmp, 1e-9);
        EXPECT_EQ(change.baseVoltage, volt);
        EXPECT_EQ(change.baseCurrent, amp);
    }
}

TEST(SlowChange, TheOutputStateOfAProgramLeavesARunningChangeAlone)
{
    // Start, stop and restart send the output state after the activation
    // has sent the step's values: a running change goes on to its target,
    // sending its current step; without one the values go as they are.
    double volt;
    double amp;
    front::SlowChange change = TenStepsOfARamp(volt, amp);
    volt = 10; // the step's values, as the evaluation rewrites them
    amp = 1;
    EXPECT_TRUE(front::ApplySlowChange(change, volt, amp, SetApplication::OutputState, true));
    EXPECT_DOUBLE_EQ(volt, 2.0);
    EXPECT_DOUBLE_EQ(amp, 0.2);
    EXPECT_EQ(change.stepCount, 10);
    EXPECT_EQ(change.baseVoltage, 0);
    EXPECT_DOUBLE_EQ(change.stepVoltage, 0.2);
    const std::vector<double> volts = StepsUntilIdle(change, volt, amp);
    ASSERT_EQ(volts.size(), 40u);
    EXPECT_DOUBLE_EQ(volts.back(), 10.0);

    volt = 7;
    amp = 0.3;
    EXPECT_FALSE(front::ApplySlowChange(change, volt, amp, SetApplication::OutputState, true));
    EXPECT_EQ(volt, 7);
    EXPECT_EQ(change.baseVoltage, 7);
    EXPECT_EQ(change.baseCurrent, 0.3);
    EXPECT_FALSE(change.active);
}

TEST(SlowChange, TheStepOfAReadingTakesNoValue)
{
    // A program rewrites the set values at each evaluation without applying
    // them; the change goes on towards its own target.
    double volt;
    double amp;
    front::SlowChange change = TenStepsOfARamp(volt, amp);
    volt = 1;
    ASSERT_TRUE(front::ApplySlowChange(change, volt, amp, SetApplication::NextStep, true));
    EXPECT_DOUBLE_EQ(volt, 2.2);
    EXPECT_EQ(change.stepCount, 11);
}

TEST(SlowChange, ANewValueWithTheOptionUntickedIsAppliedAtOnce)
{
    double volt;
    double amp;
    front::SlowChange change = TenStepsOfARamp(volt, amp);
    volt = 1;
    EXPECT_FALSE(front::ApplySlowChange(change, volt, amp, SetApplication::Slow, false));
    EXPECT_EQ(volt, 1);
    EXPECT_DOUBLE_EQ(amp, 0.2);
    // The change holds it until its 50th step.
    change.stepCount = 49;
    ASSERT_TRUE(front::ApplySlowChange(change, volt, amp, SetApplication::Slow, false));
    EXPECT_FALSE(change.active);
    EXPECT_EQ(volt, 1);
}

TEST(SlowChange, ACountOfFortyNineMakesTheNextStepTheLast)
{
    front::SlowChange change;
    double volt = 10;
    double amp = 0;
    ASSERT_TRUE(front::ApplySlowChange(change, volt, amp, SetApplication::Slow, true));
    change.stepCount = 49;
    ASSERT_TRUE(front::ApplySlowChange(change, volt, amp, SetApplication::Slow, false));
    EXPECT_FALSE(change.active);
    EXPECT_DOUBLE_EQ(volt, 10.0);
}

} // namespace
