// The multimeter panel's command texts, range lists and range matching.
#include "front/dmmpanel.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace front;

namespace {

// Items 0 to 7 of the function group map to one command text each, in the group's order. Any index
// outside that range gives an empty text, as the checks at -1 and 8 require.
TEST(DmmFunctionCommandTest, EachItemHasItsCommand)
{
    const char* const expected[] = {
        "func:volt:dc", "func:volt:ac", "func:curr:dc", "func:curr:ac",
        "func:res",     "func:cap",     "func:diod",    "func:cont",
    };
    // The item number is also the position in expected, so the array must keep the group's item
    // order.
    for (int item = 0; item < 8; ++item)
        EXPECT_EQ(DmmFunctionCommand(item), QString::fromLatin1(expected[item])) << item;
    EXPECT_EQ(DmmFunctionCommand(-1), QString());
    EXPECT_EQ(DmmFunctionCommand(8), QString());
}

// One row of the range-command table: the function the instrument reports, the item clicked in
// that function's range list, the highest-range option for voltage auto, and the expected text
// with its line feeds.
struct RangeCommandCase {
    int function;
    int item;
    bool voltAutoHighest;
    const char* command;
};

// Prints only the inputs of a failing row, without the expected text and its line feeds.
void PrintTo(const RangeCommandCase& c, std::ostream* os)
{
    *os << "function " << c.function << " item " << c.item << " highest " << c.voltAutoHighest;
}

class DmmRangeCommandTest : public ::testing::TestWithParam<RangeCommandCase> {};

TEST_P(DmmRangeCommandTest, ItemGivesTheCommandLines)
{
    const RangeCommandCase& c = GetParam();
    EXPECT_EQ(DmmRangeCommand(c.function, c.item, c.voltAutoHighest),
              QString::fromLatin1(c.command));
}

// Item numbers follow the lists that DmmRangeListOf gives. The voltage and resistance lists have
// Auto at 0, so their 200m or 200 is item 1. The current lists have no Auto, so 200m is item 0
// there. Voltage auto with the option on is three lines: the highest range (1000 for DC, 750 for
// AC), auto on, an empty line, and a closing line feed. An item past Max or below 0, capacitance,
// diode, continuity, and the unknown functions -1 and 8 all give an empty text.
INSTANTIATE_TEST_SUITE_P(
    Table, DmmRangeCommandTest,
    ::testing::Values(
        // Voltage auto: with the option through the highest range first.
        RangeCommandCase{0, 0, true, "volt:dc:rang 1000\nvolt:dc:rang:auto on\n\n"},
        RangeCommandCase{0, 0, false, "volt:dc:rang:auto on"},
        RangeCommandCase{1, 0, true, "volt:ac:rang 750\nvolt:ac:rang:auto on\n\n"},
        RangeCommandCase{1, 0, false, "volt:ac:rang:auto on"},
        RangeCommandCase{0, 1, true, "volt:dc:rang 200e-3"},
        RangeCommandCase{0, 2, true, "volt:dc:rang 2"},
        RangeCommandCase{0, 3, true, "volt:dc:rang 20"},
        RangeCommandCase{0, 4, true, "volt:dc:rang 200"},
        RangeCommandCase{0, 5, true, "volt:dc:rang 1000"},
        RangeCommandCase{0, 6, true, "volt:dc:rang min"},
        RangeCommandCase{0, 7, true, "volt:dc:rang max"},
        RangeCommandCase{0, 8, true, ""},
        RangeCommandCase{1, 1, false, "volt:ac:rang 200e-3"},
        RangeCommandCase{1, 2, false, "volt:ac:rang 2"},
        RangeCommandCase{1, 3, false, "volt:ac:rang 20"},
        RangeCommandCase{1, 4, false, "volt:ac:rang 200"},
        RangeCommandCase{1, 5, false, "volt:ac:rang 750"},
        RangeCommandCase{1, 6, false, "volt:ac:rang min"},
        RangeCommandCase{1, 7, false, "volt:ac:rang max"},
        // The current lists have no Auto item.
        RangeCommandCase{2, 0, true, "curr:dc:rang 200e-3"},
        RangeCommandCase{2, 1, true, "curr:dc:rang 10"},
        RangeCommandCase{2, 2, true, "curr:dc:rang min"},
        RangeCommandCase{2, 3, true, "curr:dc:rang max"},
        RangeCommandCase{2, 4, true, ""},
        RangeCommandCase{3, 0, false, "curr:ac:rang 200e-3"},
        RangeCommandCase{3, 1, false, "curr:ac:rang 10"},
        RangeCommandCase{3, 2, false, "curr:ac:rang min"},
        RangeCommandCase{3, 3, false, "curr:ac:rang max"},
        // Resistance auto is one line and two empty ones, whatever the option.
        RangeCommandCase{4, 0, true, "res:rang:auto on\n\n"},
        RangeCommandCase{4, 0, false, "res:rang:auto on\n\n"},
        RangeCommandCase{4, 1, true, "res:rang 200"},
        RangeCommandCase{4, 2, true, "res:rang 2e3"},
        RangeCommandCase{4, 3, true, "res:rang 20e3"},
        RangeCommandCase{4, 4, true, "res:rang 200e3"},
        RangeCommandCase{4, 5, true, "res:rang 2e6"},
        RangeCommandCase{4, 6, true, "res:rang 20e6"},
        RangeCommandCase{4, 7, true, "res:rang 100e6"},
        RangeCommandCase{4, 8, true, "res:rang min"},
        RangeCommandCase{4, 9, true, "res:rang max"},
        RangeCommandCase{4, 10, true, ""},
        RangeCommandCase{4, -1, true, ""},
        // No range commands.
        RangeCommandCase{5, 0, true, ""}, RangeCommandCase{5, 3, true, ""},
        RangeCommandCase{6, 0, true, ""}, RangeCommandCase{7, 0, true, ""},
        RangeCommandCase{-1, 1, true, ""}, RangeCommandCase{8, 1, true, ""}));

// Every function from 0 to 7 replaces the list. The enable state comes in three values: 0 to 4
// Enabled, capacitance Disabled (its items show but cannot be picked), and diode and continuity
// Unchanged.
TEST(DmmRangeListTest, EachFunctionHasItsList)
{
    const struct {
        int function;
        const char* items;
        // A three-way value, not a bool: Unchanged leaves the group's enabled state as it was.
        DmmRangeList::Enable enable;
    } cases[] = {
        {0, "Auto,200m,2,20,200,1000,Min,Max", DmmRangeList::Enabled},
        {1, "Auto,200m,2,20,200,750,Min,Max", DmmRangeList::Enabled},
        {2, "200m,10,Min,Max", DmmRangeList::Enabled},
        {3, "200m,10,Min,Max", DmmRangeList::Enabled},
        {4, "Auto,200,2k,20k,200k,2M,20M,100M,Min,Max", DmmRangeList::Enabled},
        {5, "Auto,2n,20n,200n,2\u00b5,20\u00b5,200\u00b5,2m,10m,Min,Max", DmmRangeList::Disabled},
        {6, "Fixed 2V", DmmRangeList::Unchanged},
        {7, "Fixed 200\u03a9 / Beep < 50\u03a9", DmmRangeList::Unchanged},
    };
    for (const auto& c : cases) {
        const DmmRangeList list = DmmRangeListOf(c.function);
        EXPECT_TRUE(list.replace) << c.function;
        EXPECT_EQ(list.items.join(QLatin1Char(',')), QString::fromUtf8(c.items)) << c.function;
        EXPECT_EQ(list.enable, c.enable) << c.function;
    }
    // Auto, eight ranges from 2n to 10m, Min and Max make 11 items, one more than the resistance
    // list.
    EXPECT_EQ(DmmRangeListOf(5).items.size(), 11);
    // Functions outside 0 to 7, including ones far out, give replace false, so the caller keeps
    // its present list.
    for (int function : {-1, 8, 100})
        EXPECT_FALSE(DmmRangeListOf(function).replace) << function;
}

// One row: the reported range in base units, the reported function, the expected item, whether the
// group is disabled, and whether the thermistor item is allowed.
struct RangeMatchCase {
    double range;
    int function;
    int item;
    bool disable;
    bool thermistor;
};

void PrintTo(const RangeMatchCase& c, std::ostream* os)
{
    *os << "range " << c.range << " function " << c.function;
}

class DmmRangeMatchTest : public ::testing::TestWithParam<RangeMatchCase> {};

TEST_P(DmmRangeMatchTest, ReportedRangeSelectsItsItem)
{
    const RangeMatchCase& c = GetParam();
    // One call gives all three results from the range and the function.
    const DmmRangeMatch match = DmmRangeMatchOf(c.range, c.function);
    EXPECT_EQ(match.item, c.item);
    EXPECT_EQ(match.disable, c.disable);
    EXPECT_EQ(match.thermistorAllowed, c.thermistor);
}

// A row's item counts within the list of its function. 0.2 is item 1 in the voltage lists (and for
// the unknown function -1) but item 0 in the current lists, which lack Auto. Matching has a small
// tolerance: 0.200005 is still 200m, while 0.20002 is no item. A reported 2.9 still selects the 2
// item, and 201 selects the resistance 200 item. Only resistance at 2000, 20000 or 200000 allows
// the thermistor. Diode and continuity select their fixed item 0 with the group disabled, whatever
// the range, even 20000. The ranges -1, 0 and 500 match nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, DmmRangeMatchTest,
    ::testing::Values(
        // 200m: item 1 of the voltage lists (also for an unknown function),
        // item 0 of the current list.
        RangeMatchCase{0.2, 0, 1, false, false}, RangeMatchCase{0.2, 1, 1, false, false},
        RangeMatchCase{0.2, -1, 1, false, false}, RangeMatchCase{0.2, 2, 0, false, false},
        RangeMatchCase{0.2, 3, 0, false, false}, RangeMatchCase{0.200005, 0, 1, false, false},
        RangeMatchCase{0.20002, 0, -1, false, false},
        // Whole-number ranges; only 2k, 20k and 200k allow the thermistor.
        RangeMatchCase{2, 0, 2, false, false}, RangeMatchCase{2.9, 0, 2, false, false},
        RangeMatchCase{10, 2, 1, false, false}, RangeMatchCase{20, 0, 3, false, false},
        RangeMatchCase{200, 0, 4, false, false}, RangeMatchCase{750, 1, 5, false, false},
        RangeMatchCase{1000, 0, 5, false, false}, RangeMatchCase{201, 4, 1, false, false},
        RangeMatchCase{2000, 4, 2, false, true}, RangeMatchCase{20000, 4, 3, false, true},
        RangeMatchCase{200000, 4, 4, false, true}, RangeMatchCase{2000000, 4, 5, false, false},
        RangeMatchCase{20000000, 4, 6, false, false},
        RangeMatchCase{100000000, 4, 7, false, false},
        // The capacitance list.
        RangeMatchCase{2e-9, 5, 1, false, false}, RangeMatchCase{2e-8, 5, 2, false, false},
        RangeMatchCase{2e-7, 5, 3, false, false}, RangeMatchCase{2e-6, 5, 4, false, false},
        RangeMatchCase{2e-5, 5, 5, false, false}, RangeMatchCase{0.0002, 5, 6, false, false},
        RangeMatchCase{0.002, 5, 7, false, false}, RangeMatchCase{0.01, 5, 8, false, false},
        RangeMatchCase{2.2e-9, 5, -1, false, false},
        // Diode and continuity: their one fixed item, group disabled.
        RangeMatchCase{2.01, 6, 0, true, false}, RangeMatchCase{200.1, 7, 0, true, false},
        RangeMatchCase{20000, 7, 0, true, false},
        // No range found, or one that no item has.
        RangeMatchCase{-1, 0, -1, false, false}, RangeMatchCase{0, 4, -1, false, false},
        RangeMatchCase{500, 4, -1, false, false}));

// A range is followed when it differs from the last one followed. A reported -1 counts as a change
// only when a reading came with it. For example, an overload gives -1 with no reading, so the
// 20000 list and selection stay. A capacitance 2e-7 without a reading is still followed.
TEST(DmmFollowRangeTest, AChangedRangeIsFollowedAlsoWithoutAReadingUnlessNoneIsReported)
{
    const struct {
        double range, last;
        bool reading, follows;
    } cases[] = {
        {20000, 20000, true, false},
        {2e-7, 20000, true, true},
        {-1, 20000, true, true}, // a reading without a range token
        // No reading: a thermistor outside its window, a fixed range...
        {2e-7, 20000, false, true},
        {2.01, 20000, false, true},
        {20000, 20000, false, false},
        // ...and an overload, for which no range is decoded.
        {-1, 20000, false, false},
    };
    for (const auto& c : cases) {
        // Each row is traced by its three inputs, so a failure names the row.
        SCOPED_TRACE(testing::Message() << c.range << " after " << c.last << " reading "
                                        << c.reading);
        EXPECT_EQ(FollowsReportedRange(c.range, c.last, c.reading), c.follows);
    }
}

// DmmZeroFor(shown, multiplier) gives the offset that, added to the raw value before the
// multiplier, brings the shown value to zero.
TEST(DmmZeroTest, ZeroBringsTheShownValueToZero)
{
    // With a multiplier of 1 the zero is simply the shown value negated, in either sign.
    EXPECT_DOUBLE_EQ(DmmZeroFor(1.234, 1.0), -1.234);
    EXPECT_DOUBLE_EQ(DmmZeroFor(-0.5, 1.0), 0.5);
    // Shown = (raw + zero) * m + b; the zero is taken before the multiplier.
    const double raw = 3, m = 2, b = 1;
    // Traced: shown = 3 * 2 + 1 = 7, zero = -3.5, and then (3 - 3.5) * 2 + 1 = -1 + 1 = 0.
    const double zero = DmmZeroFor(raw * m + b, m);
    EXPECT_DOUBLE_EQ((raw + zero) * m + b, 0.0);
    // A multiplier of 0 shows b whatever the zero; it is taken as it stands.
    EXPECT_DOUBLE_EQ(DmmZeroFor(4.0, 0.0), -4.0);
}

} // namespace
