// The communication window's rules without a window.
#include "comm/psucomf_rules.h"
#include "link/qonet.h"

#include <gtest/gtest.h>

#include <limits>

using namespace comm;

// ConsoleStamp writes two-digit year, month and day, a dash, then two-digit hours, minutes and
// seconds, and ends with a space. For example 1999-07-14 13:30:00 must give "990714-133000 ": the
// century is dropped and 13 stays 13 rather than turning into 1 PM.
TEST(ConsoleStamp, TwoDigitFieldsOnA24HourClock)
{
    const struct {
        QDateTime time;
        const char* stamp;
    } cases[] = {
        {{QDate(2026, 1, 2), QTime(3, 4, 5)}, "260102-030405 "},
        {{QDate(2026, 12, 31), QTime(23, 59, 59)}, "261231-235959 "},
        {{QDate(2000, 1, 1), QTime(0, 0, 0)}, "000101-000000 "},
        {{QDate(1999, 7, 14), QTime(13, 30, 0)}, "990714-133000 "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConsoleStamp(c.time), QString::fromLatin1(c.stamp)) << c.stamp;
}

// EntryLines counts "\r\n" as one break, while a lone "\r" or "\n" each end a line. A trailing
// break leaves an empty last line, and empty text gives one empty line, so each case has one more
// line than it has breaks.
TEST(EntryLines, EveryKindOfLineBreakEndsALine)
{
    const struct {
        const char* text;
        QStringList lines;
    } cases[] = {
        {"", {""}},
        {"one", {"one"}},
        {"a\r\nb", {"a", "b"}},
        {"a\nb\rc", {"a", "b", "c"}},
        {"a\r\n", {"a", ""}},
        {"a\n\nb", {"a", "", "b"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EntryLines(QString::fromLatin1(c.text)), c.lines) << c.text;
}

TEST(BoundedConsoleLine, KeepsTheStartAndCountsWhatWasCut)
{
    const QString euro = QString::fromUtf8("\u20AC"); // three bytes
    const struct {
        const char* name;
        QString line;
        // An empty kept value makes the loop below expect the input back unchanged rather than a
        // cut form.
        QString kept; // empty: the line stays whole
        int cut;
    } cases[] = {
        {"short", "0\tReading Error: [abc]", "", 0},
        {"at the limit", QString(ConsoleLineBytes, 'x'), "", 0},
        {"one byte over", QString(ConsoleLineBytes + 1, 'x'), QString(ConsoleLineBytes, 'x'), 1},
        {"60 KB reply", "DMM Value Error: [" + QString(60 * 1024, 'W') + "]",
         "DMM Value Error: [" + QString(ConsoleLineBytes - 18, 'W'), 60 * 1024 + 19 - ConsoleLineBytes},
        // 682 three-byte characters fill 2046 bytes; the 683rd would end at
        // 2049, so it goes whole.
        {"not inside a character", QString(700, euro.at(0)), QString(682, euro.at(0)), 18 * 3},
        {"wide characters under the byte limit", QString(680, euro.at(0)), "", 0},
    };
    // The limit is counted in UTF-8 bytes, not characters, which is why the three-byte euro cases
    // are here.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString bounded = BoundedConsoleLine(c.line);
        if (c.kept.isEmpty()) {
            EXPECT_EQ(bounded, c.line);
        } else {
            // The cut count is the line's total bytes minus the kept bytes. For the 60 KB reply
            // that is 18 prefix bytes, plus 61440 W's, plus the closing bracket, which gives 61459
            // bytes in all; exactly ConsoleLineBytes are kept.
            EXPECT_EQ(bounded, c.kept + QStringLiteral("... [%1 bytes cut]").arg(c.cut));
        }
    }
}

// Both values are rounded to three decimals, and the output flag is written as 1 or 0. For example
// 30.0004 must become 30.000 and 0.0125 must become 0.013.
TEST(SetValuesCommand, ThreeDecimalsAndTheOutputFlag)
{
    EXPECT_EQ(SetValuesCommand(12, 1.5, true), QStringLiteral("volt 12.000;curr 1.500;output 1"));
    EXPECT_EQ(SetValuesCommand(0, 0, false), QStringLiteral("volt 0.000;curr 0.000;output 0"));
    EXPECT_EQ(SetValuesCommand(30.0004, 0.0125, false),
              QStringLiteral("volt 30.000;curr 0.013;output 0"));
}

// A minus sign anywhere in the text turns saving off (-1, "Disabled"), even after a valid
// duration, as "1h -5m" shows. Text with no duration gives -3 and shows "0s". A bare number counts
// seconds: 90 gives "1m 30s".
TEST(SaveInterval, MinusSwitchesSavingOffAnythingElseIsADuration)
{
    const struct {
        const char* typed;
        qint32 seconds;
        const char* shown;
    } cases[] = {
        {"-1", -1, "Disabled"},
        {"10-", -1, "Disabled"},
        {"1h -5m", -1, "Disabled"},
        {"Disabled", -3, "0s"}, // no duration: saving stays off
        {"", -3, "0s"},
        {"0", 0, "0s"},
        {"10 s", 10, "0m 10s"},
        {"90", 90, "1m 30s"},
        {"1h 30m", 5400, "1h 30m"},
    };
    for (const auto& c : cases) {
        const SaveInterval interval = SaveIntervalFromText(QString::fromLatin1(c.typed));
        EXPECT_EQ(interval.seconds, c.seconds) << c.typed;
        EXPECT_EQ(interval.text, QString::fromLatin1(c.shown)) << c.typed;
    }
    // SaveIntervalText shows every negative value as "Disabled", while the parsed result for -3
    // carries "0s". So the text from SaveIntervalFromText is not always SaveIntervalText of its
    // seconds.
    EXPECT_EQ(SaveIntervalText(-1), QStringLiteral("Disabled"));
    EXPECT_EQ(SaveIntervalText(-3), QStringLiteral("Disabled"));
    EXPECT_EQ(SaveIntervalText(0), QStringLiteral("0s"));
    EXPECT_EQ(SaveIntervalText(10), QStringLiteral("0m 10s"));
}

// Anything that is not taken as a whole number falls back to the minimum of 25 ms. This covers a
// leading space, a sign, a trailing "-" and a value above the qint32 maximum of 2147483647. Values
// under 25 are raised to 25, as "10 ms" shows.
TEST(GraphInterval, LeadingIntegerAtLeast25)
{
    const struct {
        const char* typed;
        qint32 ms;
    } cases[] = {
        {"10 ms", 25},       {"100", 100},        {"100 ms", 100},       {"100ms", 100},
        {"25", 25},          {"26", 26},          {"", 25},              {"ms", 25},
        {" 100", 25},        {"-50", 25},         {"-", 25},             {"30-", 25},
        {"2147483647", 2147483647},               {"2147483648", 25},    {"99999999999", 25},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GraphIntervalFromText(QString::fromLatin1(c.typed)), c.ms) << c.typed;
    // The text form is the number followed by " ms".
    EXPECT_EQ(GraphIntervalText(25), QStringLiteral("25 ms"));
}

// The double is compared after narrowing to single precision. So 1 + 1e-9 matches 1.0f, 1e-50
// matches 0, and -0.0 matches 0.0f. Values beyond single range, such as ±1e300, and NaN always
// count as differing, while two infinities do not.
TEST(DiffersInSingle, ComparesAtSinglePrecision)
{
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(DiffersInSingle(1.0 + 1e-9, 1.0f));
    EXPECT_TRUE(DiffersInSingle(1.0001, 1.0f));
    EXPECT_FALSE(DiffersInSingle(0.0, 0.0f));
    EXPECT_FALSE(DiffersInSingle(-0.0, 0.0f));
    EXPECT_FALSE(DiffersInSingle(1e-50, 0.0f)); // below the smallest single
    EXPECT_TRUE(DiffersInSingle(-0.0031, 0.0f));
    EXPECT_TRUE(DiffersInSingle(1e300, 1.0f));
    EXPECT_TRUE(DiffersInSingle(-1e300, 0.0f));
    EXPECT_TRUE(DiffersInSingle(std::numeric_limits<double>::quiet_NaN(), 0.0f));
    EXPECT_FALSE(DiffersInSingle(std::numeric_limits<double>::infinity(), inf));
}

// Only lcMeasure, lcIdle and lcNone report an empty slot. Every other code listed here is a
// request that is still waiting.
TEST(SlotHoldsNoRequest, OnlyOverNothingWaiting)
{
    for (qint32 code : {lcMeasure, lcIdle, lcNone})
        EXPECT_TRUE(SlotHoldsNoRequest(code)) << code;
    for (qint32 code : {lcReceive, lcSendRaw, lcDetailedOn, lcDetailedOff, lcCommandLines,
                        lcSendText, lcSkipTurn})
        EXPECT_FALSE(SlotHoldsNoRequest(code)) << code;
}
