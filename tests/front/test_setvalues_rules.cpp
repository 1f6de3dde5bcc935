// The set-value rules without a window: the limit of a typed value, the bar
// scales and the slow change.
#include "front/setvalues.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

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
        {-3, 0, -3},     // no lower limit
        {12.345, 30, 12.345},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(front::LimitedSetValue(c.typed, c.max), c.expect);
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
    while (front::ApplySlowChange(change, volt, amp, true, true)) {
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
    ASSERT_TRUE(front::ApplySlowChange(change, volt, amp, true, true));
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
        EXPECT_FALSE(front::ApplySlowChange(change, volt, amp, c.slow, c.ticked));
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
    front::SlowChange change;
    double volt = 10;
    double amp = 0;
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(front::ApplySlowChange(change, volt, amp, true, true));
    EXPECT_DOUBLE_EQ(volt, 2.0);

    // Shift+Enter with 7 V: applied as it is, the change keeps counting.
    volt = 7;
    EXPECT_FALSE(front::ApplySlowChange(change, volt, amp, false, true));
    EXPECT_TRUE(change.active);
    EXPECT_EQ(change.stepCount, 10);
    EXPECT_EQ(volt, 7);

    int steps = 0;
    while (change.active) {
        ASSERT_TRUE(front::ApplySlowChange(change, volt, amp, true, true));
        EXPECT_EQ(volt, 7);
        ++steps;
    }
    EXPECT_EQ(steps, 40);
    EXPECT_EQ(change.baseVoltage, 7);
}

TEST(SlowChange, ACountOfFortyNineMakesTheNextStepTheLast)
{
    front::SlowChange change;
    double volt = 10;
    double amp = 0;
    ASSERT_TRUE(front::ApplySlowChange(change, volt, amp, true, true));
    change.stepCount = 49;
    ASSERT_TRUE(front::ApplySlowChange(change, volt, amp, true, false));
    EXPECT_FALSE(change.active);
    EXPECT_DOUBLE_EQ(volt, 10.0);
}

} // namespace
