// Key filters and duration texts.
#include "foundation/qoinput.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string S(const QString& text)
{
    return text.toStdString();
}

struct DurationCase {
    const char* text;
    qint32 seconds;
};

void CheckDurations(const std::vector<DurationCase>& cases)
{
    for (const DurationCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StrToDuration(QString::fromUtf8(c.text)), c.seconds);
    }
}

// Numbers take the units w, d, h, m or s in either case and in any order, with optional spaces. A
// bare number counts as seconds, even above 59 ("2m 65" is 185), and repeated units add up. For
// example, "2d 3h 4m 5s" is 172800 + 10800 + 240 + 5 = 183845.
TEST(StrToDuration, PlainNumbersAndUnits)
{
    CheckDurations({
        {"90", 90},
        {"0", 0},
        {"2147483647", 2147483647},
        {"10 s", 10},
        {"1h 30m", 5400},
        {"30m1h", 5400},
        {"5m30", 330},
        {"1h30m15", 5415},
        {"2d 3h 4m 5s", 183845},
        {"1w", 604800},
        {"1W 1D", 691200},
        {"1m1m", 120},
        {"2m 65", 185},
        {"1 H 2 M", 3720},
        {"0h 0m", 0},
        {"1h 05", 3605},
    });
}

// -3 is the invalid result. After a unit, a trailing three-digit number is rejected while two
// digits are read. Dropping an unknown letter leaves its number to count as seconds, as in "1h
// 2x".
TEST(StrToDuration, OddInput)
{
    CheckDurations({
        {"-5", 5},        // the sign is dropped
        {"1.5h", 54000},  // so is the point: 15 hours
        {"1x", 1},        // unknown letters vanish
        {"1h 100", -3},   // a trailing number of three digits
        {"h", -3},        // a unit without a number
        {"1hm", -3},
        {"abc", -3},
        {"", -3},
        {"   ", -3},
        {"99999999999", -3},
        {"99999999999h", -3},
        {"1h 2x", 3602},
        {"5 \xC2\xB5s", 5}, // a non-ASCII letter is no unit
    });
}

// 3550 weeks is 2147040000 seconds and fits. 3551 weeks is 2147644800, past 2147483647, so it is
// invalid, as is any sum or product over that limit, such as 2147483647m.
TEST(StrToDuration, SumBeyondThirtyTwoBitsIsInvalid)
{
    CheckDurations({
        {"3550w", 2147040000},
        {"3551w", -3},
        {"2147483647s", 2147483647},
        {"2147483647s 1s", -3},
        {"2147483647s1", -3},
        {"3550w 7d", -3},
        {"2147483647m", -3},
    });
}

// Digits pass through, a unit letter becomes ! plus its upper-case form plus *, and anything else
// becomes empty.
TEST(DurationCharToken, DigitsAndUnitLetters)
{
    EXPECT_EQ(S(DurationCharToken(QLatin1Char('7'))), "7");
    EXPECT_EQ(S(DurationCharToken(QLatin1Char('w'))), "!W*");
    EXPECT_EQ(S(DurationCharToken(QLatin1Char('S'))), "!S*");
    EXPECT_EQ(S(DurationCharToken(QLatin1Char('x'))), "");
    EXPECT_EQ(S(DurationCharToken(QLatin1Char(' '))), "");
}

struct SecondsCase {
    qint32 seconds;
    const char* text;
};

void CheckTexts(QString (*fn)(qint32), const std::vector<SecondsCase>& cases)
{
    for (const SecondsCase& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(S(fn(c.seconds)), c.text);
    }
}

// Negative input shows as 0s. Lower units are dropped, not rounded, so 3605 gives "1h 0m". Below a
// week two units are shown; from one week, three.
TEST(DurationTexts, ShortForm)
{
    CheckTexts(DurationToStr, {
                                  {0, "0s"},
                                  {-5, "0s"},
                                  {45, "0m 45s"},
                                  {90, "1m 30s"},
                                  {3605, "1h 0m"},
                                  {5400, "1h 30m"},
                                  {183845, "2d 3h"},
                                  {788400, "1w 2d 3h"},
                              });
}

// Every unit from the largest nonzero one down to seconds is shown, zeros included, and under a
// minute the text still starts with 0m.
TEST(DurationTexts, LongForm)
{
    CheckTexts(DurationToLongStr, {
                                      {0, "0s"},
                                      {-1, "0s"},
                                      {45, "0m 45s"},
                                      {5405, "1h 30m 5s"},
                                      {183845, "2d 3h 4m 5s"},
                                      {788400, "1w 2d 3h 0m 0s"},
                                  });
}

// Fields below weeks are right-aligned in two characters, so 45 gives "0m45s". 2147483647 splits
// as 3550w, 5d (432000), 3h (10800), 14m (840) and 7s.
TEST(DurationTexts, FixedForm)
{
    CheckTexts(DurationToFixedStr, {
                                       {0, "0s"},
                                       {90061, " 0w 1d 1h 1m 1s"},
                                       {45, " 0w 0d 0h 0m45s"},
                                       {2147483647, "3550w 5d 3h14m 7s"},
                                   });
}

TEST(DurationTexts, ShortAndLongFormsReadBack)
{
    for (qint32 s : {45, 5405, 183845, 788400}) {
        SCOPED_TRACE(s);
        // Zero fields such as "0m 0s" in the long text parse back to the same seconds.
        EXPECT_EQ(StrToDuration(DurationToLongStr(s)), s);
    }
}

// Under a minute, the text is seconds and milliseconds. Under an hour, it is a space-padded
// minute, seconds and hundredths, cut rather than rounded (659999 gives "10:59.99"). From an hour
// up, it is hours, minutes and seconds with whole days dropped, so 86400000 shows "00.000".
TEST(MillisToStr, ClockTexts)
{
    CheckTexts(MillisToStr, {
                                {0, "0"},
                                {-10, "0"},
                                {7, "00.007"},
                                {999, "00.999"},
                                {5000, "05.000"},
                                {59999, "59.999"},
                                {60000, " 1:00.00"},
                                {65432, " 1:05.43"},
                                {659999, "10:59.99"},
                                {3723000, " 1:02:03"},
                                {90000000, " 1:00:00"}, // 25 hours: the day is dropped
                                {86400000, "00.000"},
                            });
}

TEST(IntTo3Digits, ThreeDigitsCappedAt999)
{
    const struct {
        quint16 value;
        const char* text;
    } cases[] = {{0, "000"}, {7, "007"}, {42, "042"}, {999, "999"}, {1000, "999"}, {65535, "999"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(S(IntTo3Digits(c.value)), c.text);
    }
}

// The comma becomes the point; digits, minus, E, e and code 8 pass; every other key maps to QChar
// 0.
TEST(KeyFilters, FloatKeys)
{
    const struct {
        ushort key;
        ushort result;
    } cases[] = {
        {',', '.'}, {'.', '.'}, {'-', '-'}, {'0', '0'}, {'9', '9'}, {'E', 'E'},
        {'e', 'e'}, {8, 8},     {'x', 0},   {'+', 0},   {' ', 0},   {'\r', 0},
        {'\n', 0},  {27, 0},    {0xB5, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(FloatKeyFilter(QChar(c.key)).unicode(), c.result);
    }
    EXPECT_EQ(KeyDecimalSeparator, QLatin1Char('.'));
}

// Unlike FloatKeyFilter, neither separator nor e passes.
TEST(KeyFilters, IntKeys)
{
    const struct {
        ushort key;
        ushort result;
    } cases[] = {
        {'-', '-'}, {'0', '0'}, {'5', '5'}, {8, 8}, {'.', 0}, {',', 0}, {'e', 0}, {'\r', 0}, {' ', 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(IntKeyFilter(QChar(c.key)).unicode(), c.result);
    }
}

TEST(KeyFilters, FilterFloatCharsKeepsCharactersUnchanged)
{
    // Unlike FloatKeyFilter, the comma is kept as it is, while spaces and unit letters are
    // dropped.
    EXPECT_EQ(S(FilterFloatChars(QStringLiteral("1,5 V"))), "1,5");
    EXPECT_EQ(S(FilterFloatChars(QStringLiteral(" -1.25E-3 mV"))), "-1.25E-3");
    EXPECT_EQ(S(FilterFloatChars(QString())), "");
}

TEST(StripControlChars, DropsCodesBelow31)
{
    EXPECT_EQ(S(StripControlChars(QStringLiteral("a\tb\r\nc"))), "abc");
    // Code 31 stays while 30 and 1 go, and the bytes of non-ASCII characters are kept.
    EXPECT_EQ(S(StripControlChars(QString::fromUtf8("x\x1Fy\x1E\x01z"))), "x\x1Fyz");
    EXPECT_EQ(S(StripControlChars(QString::fromUtf8("10 k\xCE\xA9 \xC2\xB5"))),
              "10 k\xCE\xA9 \xC2\xB5");
}

} // namespace
