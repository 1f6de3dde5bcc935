// The measurement reply, the status word and the arithmetic of one reading.
#include "foundation/qocommon.h"
#include "link/psureply.h"

#include <gtest/gtest.h>

#include <cfloat>

#include <cmath>
#include <limits>

using namespace qonet;

// Per the cases, the expected status word adds 2048, 1024 and 512 when fields four, five and six
// are exactly "ON", then adds the mode value, then adds 64 for modes 1 and 2. For example
// "ON,OFF,OFF,2" gives 2048 + 2 + 64 = 2114. A mode that is not a number, or no mode at all, gives
// 128 as both mode and status word, and a trailing comma changes nothing.
TEST(ParsePsuReply, FieldsAndStatusWord)
{
    struct Case {
        QString reply;
        double volt, amp, power;
        qint32 mode, status;
    } cases[] = {
        {"12.000,1.500,18.000,OFF,OFF,OFF,1", 12, 1.5, 18, 1, 65},
        {"12.000,1.500,18.000,OFF,OFF,OFF,1,", 12, 1.5, 18, 1, 65},
        {"5.0,0.5,2.5,ON,OFF,OFF,2", 5, 0.5, 2.5, 2, 2048 + 2 + 64},
        {"5.0,0.5,2.5,on,OFF,OFF,2", 5, 0.5, 2.5, 2, 2 + 64},       // only "ON" counts
        {"5.0,0.5,2.5,OFF,ON,ON,3", 5, 0.5, 2.5, 3, 1024 + 512 + 3}, // 3: no output bit
        {"5.0,0.5,2.5,OFF,OFF,OFF,CV", 5, 0.5, 2.5, 128, 128},
        {"5.0,0.5,2.5,OFF,OFF,OFF,0", 5, 0.5, 2.5, 0, 0},
        {"5.0,0.5,2.5", 5, 0.5, 2.5, 128, 128},                      // no mode field
    };
    // The trace is set before the checks, so each failing expectation names its reply;
    // ReadingError must stay false for all of these replies.
    for (const Case& c : cases) {
        const PsuReading r = ParsePsuReply(c.reply);
        SCOPED_TRACE(c.reply.toStdString());
        EXPECT_DOUBLE_EQ(r.Volt, c.volt);
        EXPECT_DOUBLE_EQ(r.Amp, c.amp);
        EXPECT_DOUBLE_EQ(r.PowerField, c.power);
        EXPECT_EQ(r.ModeValue, c.mode);
        EXPECT_EQ(r.StatusWord, c.status);
        EXPECT_FALSE(r.ReadingError);
    }
}

TEST(ParsePsuReply, AnEmptyFieldShiftsTheFollowingOnesLeft)
{
    // Empty fields are skipped, so each later value is read one comma further right than its
    // written place.
    const PsuReading r = ParsePsuReply("12.000,,1.500,18.000,ON,OFF,OFF,1");
    EXPECT_DOUBLE_EQ(r.Volt, 12.0);
    EXPECT_DOUBLE_EQ(r.Amp, 1.5);          // from the place of the power
    EXPECT_DOUBLE_EQ(r.PowerField, 18.0);
    // After the shift "ON" sits in field four and the mode reads 1, giving 2048 + 1 + 64 = 2113.
    EXPECT_EQ(r.StatusWord, 2048 + 1 + 64); // field 7 is now "1"
    EXPECT_TRUE(r.Work.startsWith("1,"));
}

TEST(ParsePsuReply, WorkStartsAtTheModeFieldForTheMultimeterPart)
{
    // Work is the text from the mode field onward with a trailing comma appended, so the fields
    // after the mode stay together for later parsing.
    const PsuReading r = ParsePsuReply("1,2,3,OFF,OFF,OFF,1,VOLT:DC,+1.2V,AUTO,2V");
    EXPECT_EQ(r.Work, "1,VOLT:DC,+1.2V,AUTO,2V,");
}

// A voltage or current that does not parse sets ReadingError. Volt holds NoReading only when the
// voltage itself is bad or missing; in the "x" case the current fails and Volt keeps its value.
TEST(ParsePsuReply, MissingVoltageOrCurrentIsAReadingError)
{
    struct Case {
        QString reply;
        bool error, voltMissing;
    } cases[] = {
        {"12,000,1.500,18.000,OFF,OFF,OFF,1", false, false}, // a comma as separator: 12 V, 0 A
        {"abc,1.500,18.000,OFF,OFF,OFF,1", true, true},
        {"12.0,x,18.000,OFF,OFF,OFF,1", true, false},
        {"", true, true},
    };
    for (const Case& c : cases) {
        const PsuReading r = ParsePsuReply(c.reply);
        EXPECT_EQ(r.ReadingError, c.error) << c.reply.toStdString();
        // Volt is compared with NoReading itself, so a missing voltage shows as that value and not
        // as zero.
        EXPECT_EQ(r.Volt == NoReading, c.voltMissing) << c.reply.toStdString();
    }
}

TEST(StatusWordOf, AnyModeValueIsAddedWithoutOverflow)
{
    // The three "ON" bits add 3584. The expected value is summed as unsigned and then cast to
    // qint32, so adding them to the largest mode wraps to a negative word instead of overflowing.
    EXPECT_EQ(StatusWordOf("ON", "ON", "ON", 2147483647), qint32(quint32(2147483647) + 3584u));
    // Mode -1 gets no 64, so with every field off the word is the mode alone.
    EXPECT_EQ(StatusWordOf("OFF", "OFF", "OFF", -1), -1);
}

namespace {
// The two weights sum to one; alpha weights the new reading, since one step from zero gives
// FilteredAmp = 0.03 × amp.
double alpha()
{
    return 0.03;
}
double beta()
{
    return 1.0 - 0.03;
}
} // namespace

// At 3600000 ms, 3600000 × 2.778e-7 = 1.00008, so 10 V at 2 A adds 20.0016 Wh and 2.00016 Ah; zero
// or negative current adds neither.
TEST(ApplyReading, EnergyAndChargeOnlyWhileCurrentIsAboveZero)
{
    struct Case {
        double amp;
        double wh, ah;
    } cases[] = {
        {2.0, 10 * 2.0 * 3600000 * 2.778e-7, 2.0 * 3600000 * 2.778e-7},
        {0.0, 0, 0},
        {-1.0, 0, 0},
    };
    for (const Case& c : cases) {
        ReadingState s;
        ApplyReading(s, 10.0, c.amp, 3600000, false, alpha(), beta());
        EXPECT_DOUBLE_EQ(s.EnergyWh, c.wh) << c.amp;
        EXPECT_DOUBLE_EQ(s.ChargeAh, c.ah) << c.amp;
    }
}

TEST(ApplyReading, NegativeCurrentStillEntersFilterPowerAndResistance)
{
    ReadingState s;
    // With the filter off, Power and Resistance use the raw current: 5 × -0.5 = -2.5 and 5 / -0.5
    // = -10. FilteredAmp still steps to -0.015.
    ApplyReading(s, 5.0, -0.5, 100, false, alpha(), beta());
    EXPECT_DOUBLE_EQ(s.FilteredAmp, 0.03 * -0.5);
    EXPECT_DOUBLE_EQ(s.Power, -2.5);
    EXPECT_DOUBLE_EQ(s.AbsPower, 2.5);
    EXPECT_DOUBLE_EQ(s.Resistance, -10.0);
}

TEST(ApplyReading, NoPowerMeansNoResistance)
{
    // Zero current, then zero voltage, each give zero power, and Resistance stays 0 instead of
    // dividing by zero.
    ReadingState s;
    ApplyReading(s, 5.0, 0.0, 100, false, alpha(), beta());
    EXPECT_EQ(s.Resistance, 0);
    ApplyReading(s, 0.0, 1.0, 100, false, alpha(), beta());
    EXPECT_EQ(s.Resistance, 0);
}

TEST(ApplyReading, FilteredPowerReaches63PercentAfterAbout33Steps)
{
    ReadingState s;
    int steps = 0;
    // With the filter on, Power follows 10 × (1 - 0.97^n): 6.23 after 32 steps and 6.34 after 33,
    // so the loop stops at 33. The 1000-step cap ends it if Power never rises.
    while (s.Power < 0.632 * 10.0 && steps < 1000) {
        ApplyReading(s, 10.0, 1.0, 80, true, alpha(), beta());
        ++steps;
    }
    EXPECT_GE(steps, 32);
    EXPECT_LE(steps, 34);
    // With the filter on, resistance divides by the filtered current, not by the raw 1 A.
    EXPECT_DOUBLE_EQ(s.Resistance, 10.0 / s.FilteredAmp);
}

TEST(ApplyReading, PeakJumpsUpAtOnceAndFallsByATenthOfTheDifference)
{
    ReadingState s;
    // The peak follows the absolute power. It is 20 at once, then 20 - (20 - 10) / 10 = 19, then
    // 19 - 0.9 = 18.1, then jumps to |-10 × 3| = 30.
    ApplyReading(s, 10.0, 2.0, 80, false, alpha(), beta());
    EXPECT_DOUBLE_EQ(s.PeakPower, 20.0);
    ApplyReading(s, 10.0, 1.0, 80, false, alpha(), beta());
    EXPECT_DOUBLE_EQ(s.PeakPower, 19.0);
    ApplyReading(s, 10.0, 1.0, 80, false, alpha(), beta());
    EXPECT_DOUBLE_EQ(s.PeakPower, 0.9 * 19.0 + 1.0);
    ApplyReading(s, -10.0, 3.0, 80, false, alpha(), beta()); // absolute power counts
    EXPECT_DOUBLE_EQ(s.PeakPower, 30.0);
}

// Numbers near the end of the double range are well-formed, but their
// products and sums are not: such a reading moves nothing.
TEST(ApplyReading, AResultBeyondTheDoubleRangeLeavesEverythingAsItWas)
{
    // Each case overflows one result: 1e308 × 1e308 for power, 1e300 / 1e-10 for resistance, and
    // an increment added to DBL_MAX for the energy or charge sum.
    struct Case {
        const char* name;
        ReadingState before;
        double volt, amp;
        bool filter;
    } cases[] = {
        {"power", {}, 1e308, 1e308, false},
        {"power with the filter on", {}, 1e308, 1e308, true},
        {"negative power", {}, -1e308, 1e308, false},
        {"resistance", {}, 1e300, 1e-10, false},
        {"energy sum", {DBL_MAX, 0, 0, 0, 0, 0, 0}, 1e300, 1e7, false},
        {"charge sum", {0, DBL_MAX, 0, 0, 0, 0, 0}, 1e-300, DBL_MAX / 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReadingState s = c.before;
        // PeakPower and FilteredAmp start away from their defaults, so any partial update before
        // the overflow check would show.
        s.PeakPower = 7;
        s.FilteredAmp = 0.5;
        EXPECT_FALSE(ApplyReading(s, c.volt, c.amp, 100, c.filter, alpha(), beta()));
        EXPECT_EQ(s.EnergyWh, c.before.EnergyWh);
        EXPECT_EQ(s.ChargeAh, c.before.ChargeAh);
        EXPECT_EQ(s.FilteredAmp, 0.5);
        EXPECT_EQ(s.PeakPower, 7);
        EXPECT_EQ(s.Power, 0);
        EXPECT_EQ(s.Resistance, 0);
    }

    ReadingState s;
    // With zero current nothing overflows, even at 1e308. 1e150 × 1e150 = 1e300 is still finite
    // and becomes the peak at once.
    EXPECT_TRUE(ApplyReading(s, 1e308, 0.0, 100, false, alpha(), beta())); // no power at all
    EXPECT_TRUE(ApplyReading(s, 1e150, 1e150, 100, false, alpha(), beta()));
    EXPECT_DOUBLE_EQ(s.PeakPower, 1e300);
}

// Per the cases, a point is due once now - last reaches the interval, counting equality: 999 ms of
// a 1000 ms interval is not due and 1000 ms is. A frozen graph is never due.
TEST(GraphPointDue, IntervalAndFreeze)
{
    struct Case {
        qint64 now, last;
        qint32 every;
        bool frozen, due;
    } cases[] = {
        {1080, 1000, 10, false, true},  // every measurement below 81 ms
        {1080, 1000, 80, false, true},
        {1999, 1000, 1000, false, false},
        {2000, 1000, 1000, false, true},
        {5000, 1000, 10, true, false},
        {5000, 0, 1000, false, true},   // a run starts with LastGraphTick 0
    };
    for (const Case& c : cases)
        EXPECT_EQ(GraphPointDue(c.now, c.last, c.every, c.frozen), c.due)
            << c.now << " " << c.last << " " << c.every << " " << c.frozen;
}

TEST(GraphDmmValue, RepeatsTheLastValidValue)
{
    // last carries across calls. A valid value above -1000 replaces it, NoReading and -1000 return
    // it unchanged, and with the flag set the second argument is both returned and stored.
    double last = 0;
    EXPECT_EQ(GraphDmmValue(1.5, 0.7, false, last), 1.5);
    EXPECT_EQ(GraphDmmValue(NoReading, 0.7, false, last), 1.5);
    EXPECT_EQ(GraphDmmValue(-1000.0, 0.7, false, last), 1.5); // not above -1000
    EXPECT_EQ(GraphDmmValue(2.0, 0.8, true, last), 0.8);
    EXPECT_EQ(last, 0.8);
}

// A note appears for the first empty reply and for each power of ten from 10 on; the largest
// qint64 is no power of ten and gets none.
TEST(EmptyReplyNote, TheFirstAndEveryPowerOfTenInARow)
{
    struct Case {
        qint64 inARow;
        const char* note;
    } cases[] = {
        {1, "No answer to the measurement query (empty reply)"},
        {2, ""},
        {9, ""},
        {10, "No answer to the measurement query: 10 empty replies in a row"},
        {11, ""},
        {99, ""},
        {100, "No answer to the measurement query: 100 empty replies in a row"},
        {500, ""},
        {1000000, "No answer to the measurement query: 1000000 empty replies in a row"},
        {1000000000000000000, "No answer to the measurement query: 1000000000000000000 empty replies in a row"},
        {std::numeric_limits<qint64>::max(), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EmptyReplyNote(c.inARow), QString::fromLatin1(c.note)) << c.inARow;

    // A day of empty replies at the measuring cadence says very little.
    int lines = 0;
    // 24 × 3600 × 1000 / 81 = 1066666 replies. That range holds 1 and the six powers 10 to
    // 1000000, so seven notes.
    for (qint64 n = 1; n <= 24 * 3600 * 1000 / 81; ++n)
        lines += EmptyReplyNote(n).isEmpty() ? 0 : 1;
    EXPECT_EQ(lines, 7);
}

TEST(AnswerAgainNote, CountsTheEmptyReplies)
{
    // A count of 1 takes "reply"; any other count takes "replies".
    EXPECT_EQ(AnswerAgainNote(1),
              "The instrument answers the measurement query again after 1 empty reply");
    EXPECT_EQ(AnswerAgainNote(37),
              "The instrument answers the measurement query again after 37 empty replies");
}
