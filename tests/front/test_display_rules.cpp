// The display's arithmetic without a window: the values of one reading, the
// statistics, the grid texts, the bar geometry, the limit flags and the
// status texts.
#include "foundation/qocommon.h"
#include "front/displayrules.h"
#include "front/qofront.h"
#include "front/statistics.h"

#include <QString>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

// GoogleTest finds this printer for QString through argument-dependent lookup in the global
// namespace. A failed comparison of texts then prints the text in quotes instead of raw bytes.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace front {
// Declared in namespace front so that argument-dependent lookup finds it for BarPlace. A failed
// bar comparison then shows both the left and the width.
inline void PrintTo(const BarPlace& p, std::ostream* os)
{
    *os << "{left " << p.left << ", width " << p.width << "}";
}
} // namespace front

namespace {

using front::BarPlace;

// The status value the cases use for the output switched on; 0 stands for the output off.
// LimitFlags shows that bit 64 sets none of the limit flags.
constexpr qint32 OutputOnWord = 64;

// Every statistic at the values of a clear, as after the window's creation.
class StatisticsTest : public ::testing::Test {
protected:
    // The statistics are globals shared by every test in the process, so each test starts from a
    // clear. Without it, the counts and extremes of the previous test would leak in.
    void SetUp() override
    {
        front::ClearMainStatistics(0);
        front::ClearDmmStatistics();
        // Zeroed by hand because a main clear keeps the last resistance, as
        // ClearingKeepsTheShownResistanceAndTheMultimeter shows.
        StatOhmLast = 0;
    }
};

// One reading for WorkingValues, with the working current and resistance expected back. The power
// is checked as volt times the expected current, so it follows whichever current was chosen.
struct WorkingCase {
    const char* what;
    double volt, amp, filtered;
    bool filter;
    qint32 status;
    double expectAmp, expectOhm;
};

TEST(WorkingValues, ResistanceNeedsCurrentAndPowerAndTheOutputOn)
{
    // The 5 mA and 50 mW limits are exclusive. 20 V at 0.005 A gives no resistance, while 0.0051 A
    // gives 20 / 0.0051. 0.5 V at 0.1 A is exactly 0.05 W and gives none. With the filter on, 10 V
    // over the filtered 1 A gives 10 Ohm; without it, 10 V over 2 A gives 5. With the output off,
    // a reverse 0.6 A keeps R (6 / 0.6 = 10), while a reverse 0.4 A or any forward current drops
    // it.
    const WorkingCase cases[] = {
        {"ordinary load", 12, 1.5, 0, false, OutputOnWord, 1.5, 8},
        {"current exactly 5 mA", 20, 0.005, 0, false, OutputOnWord, 0.005, 0},
        {"current just above 5 mA", 20, 0.0051, 0, false, OutputOnWord, 0.0051, 20 / 0.0051},
        {"power exactly 50 mW", 0.5, 0.1, 0, false, OutputOnWord, 0.1, 0},
        {"negative current counts by its size", 5, -0.5, 0, false, OutputOnWord, -0.5, 10},
        {"filtered current when chosen", 10, 2, 1, true, OutputOnWord, 1, 10},
        {"unfiltered current otherwise", 10, 2, 1, false, OutputOnWord, 2, 5},
        {"output off, reverse 0.6 A keeps R", 6, -0.6, 0, false, 0, -0.6, 10},
        {"output off, reverse 0.4 A drops R", 6, -0.4, 0, false, 0, -0.4, 0},
        {"output off, forward current drops R", 6, 1, 0, false, 0, 1, 0},
    };
    for (const WorkingCase& c : cases) {
        SCOPED_TRACE(c.what);
        const front::ReadingValues v =
            front::WorkingValues(c.volt, c.amp, c.filtered, c.filter, c.status);
        EXPECT_EQ(v.volt, c.volt);
        EXPECT_EQ(v.amp, c.expectAmp);
        // Compared with a tolerance, because this product may differ from the function's own in
        // the last bit.
        EXPECT_DOUBLE_EQ(v.watt, c.volt * c.expectAmp);
        EXPECT_DOUBLE_EQ(v.ohm, c.expectOhm);
    }
}

TEST_F(StatisticsTest, PointsEnterMaximaMinimaAndSums)
{
    // The four values are volt, amp, watt and ohm, and the second argument is the multimeter
    // value. Traced: voltages 10 and 12 give max 12, min 10 and sum 22. Powers 20 and 12 sum to
    // 32. Resistances 5 and 12 give min 5 and max 12.
    front::CountPoint({10, 2, 20, 5}, 1.5);
    front::CountPoint({12, 1, 12, 12}, NoReading);
    EXPECT_EQ(StatCount, 2);
    EXPECT_EQ(StatVoltMax, 12);
    EXPECT_EQ(StatVoltMin, 10);
    EXPECT_EQ(StatVoltSum, 22);
    EXPECT_EQ(StatAmpMax, 2);
    EXPECT_EQ(StatAmpMin, 1);
    EXPECT_EQ(StatWattSum, 32);
    EXPECT_EQ(StatOhmMax, 12);
    EXPECT_EQ(StatOhmMin, 5);
    EXPECT_EQ(StatOhmLast, 12);
    // A missing multimeter reading is not counted.
    EXPECT_EQ(StatDmmCount, 1);
    EXPECT_EQ(StatDmmSum, 1.5);
    EXPECT_EQ(StatDmmMax, 1.5);
}

TEST_F(StatisticsTest, APointWithoutResistanceKeepsTheMean)
{
    // CountPoint returns whether the point brought a resistance of its own. The two points without
    // one still add the last resistance, 4, to the sum and the count. So 12 over 3 keeps the mean
    // at 4, and the 0.0001 never reaches the minimum.
    EXPECT_TRUE(front::CountPoint({10, 2, 20, 4}, 0));
    // 0.0001 Ohm is no resistance yet.
    EXPECT_FALSE(front::CountPoint({10, 0.005, 0.05, 0.0001}, 0));
    EXPECT_FALSE(front::CountPoint({0, 0, 0, 0}, 0));
    EXPECT_EQ(StatOhmSum, 12);
    EXPECT_EQ(StatOhmCount, 3);
    EXPECT_EQ(StatOhmMin, 4);
    EXPECT_EQ(StatOhmLast, 4);
}

TEST_F(StatisticsTest, PointsBeforeTheFirstResistanceDoNotCountInIt)
{
    // The output switched on into a 10 Ohm load: a few readings at 0 A first.
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(front::CountPoint({0, 0, 0, 0}, 0));
    // With no resistance measured yet there is nothing to carry, so the zero points add neither to
    // the count nor to the sum.
    EXPECT_EQ(StatOhmCount, 0);
    EXPECT_EQ(StatOhmSum, 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(front::CountPoint({10, 1, 10, 10}, 0));
    // The point count takes all eight readings, while the resistance row holds only the three
    // loaded ones: 30 over 3 gives the mean of 10.
    EXPECT_EQ(StatCount, 8);
    EXPECT_EQ(StatOhmCount, 3);
    const front::StatRowTexts row =
        front::StatRow(StatOhmMin, StatOhmMax, StatOhmSum, StatOhmCount, false);
    EXPECT_EQ(row.min, "10.000 ");
    EXPECT_EQ(row.mean, "10.000 ");
    EXPECT_EQ(row.max, "10.000 ");
}

// The resistance shown before a clear stays shown, but it makes no mean of
// the points after the clear until a resistance is measured again.
TEST_F(StatisticsTest, AfterAClearTheLastResistanceCarriesOnlyOnceOneIsMeasured)
{
    EXPECT_TRUE(front::CountPoint({10, 1, 10, 10}, 0));
    // The clear keeps StatOhmLast at 10 but must not let it carry into the new statistics. So the
    // next zero point leaves the count at 0 and the Mean cell empty.
    front::ClearMainStatistics(0);
    EXPECT_FALSE(front::CountPoint({0, 0, 0, 0}, 0));
    EXPECT_EQ(StatOhmLast, 10);
    EXPECT_EQ(StatOhmCount, 0);
    EXPECT_EQ(StatOhmSum, 0);
    EXPECT_EQ(front::StatRow(StatOhmMin, StatOhmMax, StatOhmSum, StatOhmCount, false).mean, "");

    // The measured 8 Ohm starts the carrying again. It counts once itself, and the zero point
    // after it adds 8 a second time, giving 16 over 2.
    EXPECT_TRUE(front::CountPoint({8, 1, 8, 8}, 0));
    EXPECT_FALSE(front::CountPoint({0, 0, 0, 0}, 0));
    EXPECT_EQ(StatOhmCount, 2);
    EXPECT_EQ(StatOhmSum, 16);
}

TEST_F(StatisticsTest, AResistanceMinimumOfZeroIsNoMinimum)
{
    // A minimum of 0 is put in by hand. A point without resistance turns it back into the reset
    // value 1e14, and a point at 10 Ohm replaces it, so 0 never survives as a minimum.
    StatOhmMin = 0;
    front::CountPoint({0, 0, 0, 0}, 0);
    EXPECT_EQ(StatOhmMin, 1e14);
    StatOhmMin = 0;
    front::CountPoint({10, 1, 10, 10}, 0);
    EXPECT_EQ(StatOhmMin, 10);
}

TEST_F(StatisticsTest, WithTheOutputOffTheMeanResistanceIsShown)
{
    StatCount = 10;
    StatOhmCount = 10;
    StatOhmSum = 50;
    StatOhmLast = 8;
    // With the output-on status, the shown resistance stays the last one. With status 0 it becomes
    // the mean, 50 / 10 = 5.
    front::HoldMeanResistance(OutputOnWord);
    EXPECT_EQ(StatOhmLast, 8);
    front::HoldMeanResistance(0);
    EXPECT_EQ(StatOhmLast, 5);
    // Further points without R leave the mean where it is.
    for (int i = 0; i < 5; ++i) {
        // 3 V at a forward 0.2 A with the output off gives no resistance. Each CountPoint
        // therefore carries the held 5: 75 over 15 points keeps the mean at 5.
        const front::ReadingValues off = front::WorkingValues(3, 0.2, 0, false, 0);
        front::HoldMeanResistance(0);
        front::CountPoint(off, 0);
    }
    EXPECT_EQ(StatCount, 15);
    EXPECT_EQ(StatOhmSum / StatOhmCount, 5);

    StatCount = 0;
    StatOhmCount = 0;
    StatOhmLast = 7;
    // With no counted resistance there is no mean to hold, so the last value 7 stays and no
    // division by a zero count takes place.
    front::HoldMeanResistance(0);
    EXPECT_EQ(StatOhmLast, 7);
}

TEST_F(StatisticsTest, ClearingKeepsTheShownResistanceAndTheMultimeter)
{
    front::CountPoint({10, 2, 20, 5}, 1.5);
    // The argument becomes the start tick of the run time.
    front::ClearMainStatistics(12345);
    EXPECT_EQ(StatCount, 0);
    EXPECT_EQ(StatOhmCount, 0);
    EXPECT_EQ(StatStartTick, 12345);
    for (double max : {StatVoltMax, StatAmpMax, StatWattMax, StatOhmMax})
        EXPECT_EQ(max, -1e14);
    for (double min : {StatVoltMin, StatAmpMin, StatWattMin, StatOhmMin})
        EXPECT_EQ(min, 1e14);
    for (double sum : {StatVoltSum, StatAmpSum, StatWattSum, StatOhmSum})
        EXPECT_EQ(sum, 0);
    // The shown resistance survives the main clear, and the multimeter statistics are left alone.
    // Only ClearDmmStatistics resets those, to the same extremes.
    EXPECT_EQ(StatOhmLast, 5);
    EXPECT_EQ(StatDmmCount, 1);
    EXPECT_EQ(StatDmmSum, 1.5);

    front::ClearDmmStatistics();
    EXPECT_EQ(StatDmmCount, 0);
    EXPECT_EQ(StatDmmSum, 0);
    EXPECT_EQ(StatDmmMax, -1e14);
    EXPECT_EQ(StatDmmMin, 1e14);
}

TEST(PointsText, CountsWithMultimeterAndPause)
{
    struct Case {
        qint64 count;
        qint32 dmm;
        bool hasDmm, paused;
        const char* text;
    };
    // The multimeter count is appended only when a multimeter is present, and the pause text
    // replaces both counts. 5000000000 checks that counts beyond the 32-bit range print whole.
    const Case cases[] = {
        {7, 5, true, false, "7 / 5"},
        {7, 5, false, false, "7"},
        {42, 5, true, true, "42 Points. Paused!"},
        {0, 0, false, true, "0 Points. Paused!"},
        {5000000000LL, 0, false, false, "5000000000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(front::PointsText(c.count, c.dmm, c.hasDmm, c.paused), c.text);
}

TEST(StatRow, CellTextsAndTheMeanRule)
{
    struct Case {
        const char* what;
        double min, max, sum;
        qint64 count;
        bool dmm;
        const char *minText, *meanText, *maxText, *pkpkText;
    };
    // Peak-to-peak is max minus min, so the reset extremes give -1e14 - 1e14, shown as "-200.0T ".
    // The mean is empty when there are no points or when the sum is exactly 0. Multimeter cells
    // use their own format: 1.3 - 1.2 shows as "100.000 m", and the mean 2.5 / 2 as "1.2500  ".
    const Case cases[] = {
        {"voltage", 1, 3, 10, 5, false, " 1.000 ", " 2.000 ", " 3.000 ", " 2.000 "},
        {"sum of exactly 0 has no mean", 0, 0, 0, 5, false, " 0.000 ", "", " 0.000 ",
         " 0.000 "},
        {"no points, no mean", 1e14, -1e14, 3, 0, false, "100.0T ", "", "-100.0T ",
         "-200.0T "},
        {"multimeter before any reading", 1e14, -1e14, 0, 0, true, "100000.000 G", "",
         "-100000.000 G", "-200000.000 G"},
        {"multimeter", 1.2, 1.3, 2.5, 2, true, "1.2000  ", "1.2500  ", "1.3000  ", "100.000 m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const front::StatRowTexts row = front::StatRow(c.min, c.max, c.sum, c.count, c.dmm);
        EXPECT_EQ(row.min, c.minText);
        EXPECT_EQ(row.max, c.maxText);
        EXPECT_EQ(row.pkpk, c.pkpkText);
        EXPECT_EQ(row.mean, c.meanText);
    }
}

TEST(EnergyRow, WattHoursOrAmpereHours)
{
    // The first argument picks ampere-hours, and only the chosen one of the two totals reaches the
    // Max cell.
    const front::EnergyRowTexts wh = front::EnergyRow(false, 1.5, 0.25);
    EXPECT_EQ(wh.title, "Energy Wh");
    EXPECT_EQ(wh.max, " 1.500 ");
    const front::EnergyRowTexts ah = front::EnergyRow(true, 1.5, 0.25);
    EXPECT_EQ(ah.title, "Energy Ah");
    EXPECT_EQ(ah.max, " 0.250 ");
}

// One bar input: the value, its full scale, the place the bar has now and the place expected.
struct BarCase {
    const char* what;
    double value, max;
    BarPlace now, expect;
};

TEST(LoadBars, WidthsAndLefts)
{
    const BarPlace start{6, 100};
    // Full scale gives 208 pixels from left 6, and half scale gives 104. Voltage is not capped, so
    // 60 of 30 gives 415. A tiny negative still shows a 1-pixel bar, while -1 V shows none.
    const BarCase volt[] = {
        {"zero", 0, 30, start, {6, 0}},
        {"full scale", 30, 30, start, {6, 208}},
        {"half", 15, 30, start, {6, 104}},
        {"beyond full scale is not limited", 60, 30, start, {6, 415}},
        {"small negative", -0.001, 30, start, {6, 1}},
        {"negative below 0 counts as 0", -1, 30, start, {6, 0}},
    };
    for (const BarCase& c : volt) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(front::VoltBarPlace(c.value, c.max, c.now), c.expect);
    }
    // A positive current grows right from left 6, and a negative one grows leftward from a right
    // edge at 215. So -5 A gives left 7 and width 208, and -0.001 A gives left 214 and width 1. A
    // zero current empties the bar but keeps its left.
    const BarCase amp[] = {
        {"zero empties the bar", 0, 5, {40, 33}, {40, 0}},
        {"positive from the left", 2.5, 5, {40, 33}, {6, 104}},
        {"minus full scale", -5, 5, start, {7, 208}},
        {"small negative at the right edge", -0.001, 5, start, {214, 1}},
        {"beyond full scale", 10, 5, start, {6, 415}},
    };
    for (const BarCase& c : amp) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(front::AmpBarPlace(c.value, c.max, c.now), c.expect);
    }
    // Unlike voltage, power is capped at full scale in both directions: 900 of 300 W and -3000 W
    // both give 208 pixels.
    const BarCase watt[] = {
        {"zero empties the bar", 0, 300, {40, 33}, {40, 0}},
        {"full scale", 300, 300, start, {6, 208}},
        {"beyond full scale is limited", 900, 300, start, {6, 208}},
        {"tiny positive", 0.001, 300, start, {6, 1}},
        {"minus full scale", -300, 300, start, {7, 208}},
        {"a thousandth below zero", -0.3, 300, start, {208, 1}},
        {"far below zero", -3000, 300, start, {7, 208}},
    };
    for (const BarCase& c : watt) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(front::WattBarPlace(c.value, c.max, c.now), c.expect);
    }
}

TEST(LoadBars, NoMaximumYetGivesDefinedWidths)
{
    // Before identification the maxima are 0; the bars must still be sized
    // without undefined conversions.
    EXPECT_GT(front::VoltBarPlace(1, 0, {6, 0}).width, 208);
    // With a maximum of 0 the power bar shows full, and a NaN value leaves the bar where it was.
    // TruncLimited truncates toward zero before clamping, so -2.7 becomes -2 and infinity clamps
    // to 9.
    EXPECT_EQ(front::WattBarPlace(1, 0, {6, 0}), (BarPlace{6, 208}));
    EXPECT_EQ(front::WattBarPlace(std::nan(""), 300, {6, 5}), (BarPlace{6, 5}));
    EXPECT_EQ(front::TruncLimited(std::numeric_limits<double>::infinity(), 0, 9), 9);
    EXPECT_EQ(front::TruncLimited(-2.7, -5, 5), -2);
}

struct DmmBarCase {
    const char* what;
    double value, range;
    bool thermistor;
    BarPlace expect;
};

TEST(DmmBar, ScaleOfTheRangeOrOfTheThermistor)
{
    const BarPlace display{4, 321};
    const BarPlace now{50, 60};
    // Bars use the display's 321 pixels from left 4. A value of 1 on range 2 gives 160, a value of
    // 2 gives 320, and anything beyond stops at 321. Negative values grow from the right edge, so
    // -1 gives left 165. A value of exactly 0, or a range of 0, returns the bar unchanged. For a
    // thermistor the range is ignored: by the case names, 150 on a 300-degree scale and -50 on a
    // 100-degree scale both make half a bar.
    const DmmBarCase cases[] = {
        {"half the range", 1, 2, false, {4, 160}},
        {"full range", 2, 2, false, {4, 320}},
        {"beyond the range stops at the display", 4, 2, false, {4, 321}},
        {"negative half from the right edge", -1, 2, false, {165, 160}},
        {"negative beyond the range", -4, 2, false, {4, 321}},
        {"tiny negative", -0.0001, 2, false, {321, 1}},
        {"exactly 0 keeps the bar", 0, 2, false, now},
        {"no range keeps the bar", 1, 0, false, now},
        {"thermistor above zero: 300 degrees", 150, 2, true, {4, 160}},
        {"thermistor below zero: 100 degrees", -50, 2, true, {165, 160}},
    };
    for (const DmmBarCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(front::DmmBarPlace(c.value, c.range, c.thermistor, display, now), c.expect);
    }
}

TEST(LimitFlags, FromTheStatusWord)
{
    struct Case {
        qint32 status;
        bool cv, cc, voltRed, ampRed, wattRed;
        const char* text;
    };
    // Bit 1 alone is cv and bit 2 alone is cc; both together read " ERROR". 512 reddens the power
    // and adds " TEMP", 1024 reddens the current and 2048 the voltage. Adding the output bit 64
    // changes nothing.
    const Case cases[] = {
        {0, false, false, false, false, false, ""},
        {1, true, false, false, false, false, ""},
        {2, false, true, false, false, false, ""},
        {3, true, true, false, false, false, " ERROR"},
        {512, false, false, false, false, true, " TEMP"},
        {1024, false, false, false, true, false, ""},
        {2048, false, false, true, false, false, ""},
        {512 + 3 + 64, true, true, false, false, true, " TEMP ERROR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        const front::LimitFlags f = front::LimitFlagsOf(c.status);
        EXPECT_EQ(f.cv, c.cv);
        EXPECT_EQ(f.cc, c.cc);
        EXPECT_EQ(f.voltRed, c.voltRed);
        EXPECT_EQ(f.ampRed, c.ampRed);
        EXPECT_EQ(f.wattRed, c.wattRed);
        EXPECT_EQ(f.statusText, c.text);
    }
}

TEST(StatusTexts, StatusLineAndTaskbarTitle)
{
    // The status prints in upper-case hexadecimal, so -1 shows as FFFFFFFF. The communication time
    // is right-aligned, and the milliseconds take two decimals, so 3.456 becomes 3.46.
    EXPECT_EQ(front::StatusLineText(0, 0, -1), "0 HEX;     0 -1.00 ms ");
    EXPECT_EQ(front::StatusLineText(0xE43, 85, 3.456), "E43 HEX;    85  3.46 ms ");
    EXPECT_EQ(front::StatusLineText(-1, 12345, 123.4), "FFFFFFFF HEX;  12345 123.40 ms ");
    // Power, voltage and current each take one decimal: 12.34 W shows as 12.3 and 2.468 A as 2.5.
    EXPECT_EQ(front::TaskbarTitle(12.34, 5.0, 2.468), "12.3W 5.0V 2.5A");
}

} // namespace
