// Number texts: Pascal-style Format, the general number format and the strict
// conversions, also under a locale whose decimal separator is a comma.
#include "platform/numtext.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

namespace {

// Converts through UTF-8, so results compare against UTF-8 byte literals such as the non-ASCII
// case in TextsAndLiterals.
std::string S(const QString& text)
{
    return text.toStdString();
}

// Format and FloatToStrGeneral write these as "INF", "-INF" and "NAN" in upper case.
const double Inf = std::numeric_limits<double>::infinity();
const double NaN = std::numeric_limits<double>::quiet_NaN();

// One Format call: the format text, its arguments and the whole expected result; the format text
// also labels a failing case.
struct FormatCase {
    const char* fmt;
    QVector<FormatArg> args;
    const char* expected;
};

// The loop uses EXPECT and SCOPED_TRACE, so a wrong case names its format and the remaining cases
// still run.
void CheckFormats(const std::vector<FormatCase>& cases)
{
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.fmt);
        EXPECT_EQ(S(Format(QString::fromUtf8(c.fmt), c.args)), c.expected);
    }
}

// Width pads with spaces on the left, or on the right after '-', and never cuts a longer number.
// Precision pads the digits with zeros after the sign, so "%3.3d" of -7 gives "-007". The bits
// shown follow the argument's type: -1 as int gives eight F's under %x, and as qint64 gives
// sixteen.
TEST(Format, IntegerDirectives)
{
    CheckFormats({
        {"%d", {42}, "42"},
        {"%d", {-7}, "-7"},
        {"%4d", {42}, "  42"},
        {"%4d", {12345}, "12345"},
        {"%-4d|", {42}, "42  |"},
        {"%2.2d", {5}, "05"},
        {"%2.2d", {123}, "123"},
        {"%3.3d", {7}, "007"},
        {"%3.3d", {-7}, "-007"},
        {"%6.3d", {-7}, "  -007"},
        {"%d", {std::numeric_limits<qint64>::min()}, "-9223372036854775808"},
        {"%d", {std::numeric_limits<quint64>::max()}, "18446744073709551615"},
        {"%u", {3000000000u}, "3000000000"},
        {"%u", {-1}, "4294967295"},
        {"%x", {255}, "FF"},
        {"%x", {0}, "0"},
        {"%x", {0xABCDEF}, "ABCDEF"},
        {"%x", {-1}, "FFFFFFFF"},
        {"%x", {qint64(-1)}, "FFFFFFFFFFFFFFFF"},
        {"%4x", {10}, "   A"},
        {"%.4x", {10}, "000A"},
    });
}

// With no precision, two digits follow the point. Halves go away from zero: 0.25 gives "0.3" and
// -0.25 gives "-0.3". 1.005, whose nearest double lies just below it, still expects "1.01". A zero
// result drops the sign of -0.0 but keeps it for -0.04, which gives "-0.0".
TEST(Format, FixedDirectivesRoundHalfAwayFromZero)
{
    CheckFormats({
        {"%f", {1.5}, "1.50"},
        {"%5f", {1.5}, " 1.50"},
        {"%.3f", {2.0}, "2.000"},
        {"%0.1f", {0.25}, "0.3"},
        {"%0.1f", {-0.25}, "-0.3"},
        {"%8.3f", {-3.14159}, "  -3.142"},
        {"%-8.1f|", {2.0}, "2.0     |"},
        {"%.0f", {2.5}, "3"},
        {"%.0f", {0.4}, "0"},
        {"%.2f", {0.125}, "0.13"},
        {"%.2f", {1.005}, "1.01"},
        {"%.3f", {9.9995}, "10.000"},
        {"%.3f", {0.0005}, "0.001"},
        {"%.2f", {0.0}, "0.00"},
        {"%.2f", {-0.0}, "0.00"},
        {"%.1f", {-0.04}, "-0.0"},
        {"%.3f", {0.1 + 0.2}, "0.300"},
        {"%f", {1e20}, "100000000000000000000.00"},
        {"%.3f", {1e-20}, "0.000"},
        {"%f", {NaN}, "NAN"},
        {"%6.1f", {Inf}, "   INF"},
        {"%f", {-Inf}, "-INF"},
        {"volt %.3f;curr %.3f", {12.0, 1.5}, "volt 12.000;curr 1.500"},
    });
}

// Precision cuts a text ("%.2s" gives "ab"). A null QString prints as empty but is still padded.
// "%%" writes one percent sign, and directive letters work in either case.
TEST(Format, TextsAndLiterals)
{
    CheckFormats({
        {"%s", {"abc"}, "abc"},
        {"%5s|", {"abc"}, "  abc|"},
        {"%-5s|", {"abc"}, "abc  |"},
        {"%.2s", {"abc"}, "ab"},
        {"[%s]", {QString()}, "[]"},
        {"[%3s]", {QString()}, "[   ]"},
        {"%s", {QString::fromUtf8("\xC2\xB5V")}, "\xC2\xB5V"},
        {"100%%", {}, "100%"},
        {"%d%%", {5}, "5%"},
        {"%D %X %F", {1, 255, 1.0}, "1 FF 1.00"},
        {"no directives", {}, "no directives"},
    });
}

// Each faulty directive becomes "[Format error]" in place, and the rest of the format still
// renders. A wrong type still uses up its argument: in "%d %d" with 1.5 and 2, the 2 goes to the
// second directive. An unknown letter uses none, so the 7 reaches the %d after "%q".
TEST(Format, BadDirectiveGivesErrorTextForThatDirectiveOnly)
{
    CheckFormats({
        {"%d", {}, "[Format error]"},
        {"a%db%dc", {1}, "a1b[Format error]c"},
        {"%d", {1.5}, "[Format error]"},
        {"%f", {5}, "[Format error]"},
        {"%s", {5}, "[Format error]"},
        {"%x", {"1"}, "[Format error]"},
        {"%d %d", {1.5, 2}, "[Format error] 2"},
        {"%q %d", {7}, "[Format error] 7"},
        {"end %", {1}, "end [Format error]"},
        {"%99999999999d|", {1}, "[Format error]|"},
    });
}

// All results are taken before the point is put back, so every check runs with the global restored
// and later tests see '.'.
TEST(Format, UsesTheDecimalSeparatorGlobal)
{
    DecimalSeparator = ',';
    const QString fixed = Format(QStringLiteral("%.1f"), {1.5});
    const QString general = FloatToStrGeneral(0.5);
    double parsed = 0;
    const bool commaTaken = TryStrToFloat(QStringLiteral("1,5"), parsed);
    // The separator replaces the point rather than adding to it, so with ',' set "1.5" is refused.
    const bool pointTaken = TryStrToFloat(QStringLiteral("1.5"), parsed);
    DecimalSeparator = '.';

    EXPECT_EQ(S(fixed), "1,5");
    EXPECT_EQ(S(general), "0,5");
    EXPECT_TRUE(commaTaken);
    EXPECT_FALSE(pointTaken);
}

// A double and its exact expected text, which also labels a failing case.
struct GeneralCase {
    double value;
    const char* expected;
};

// At most 15 significant digits are kept, and trailing zeros and a bare point are dropped. For
// example, 0.1 + 0.2 = 0.30000000000000004 rounds to "0.3", and 2/3 rounds its fifteenth digit up
// to 7.
TEST(FloatToStrGeneral, ShortestTextWithFifteenDigits)
{
    const GeneralCase cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {1.0, "1"},
        {100.0, "100"},
        {0.1, "0.1"},
        {12.5, "12.5"},
        {-2.5, "-2.5"},
        {12.345, "12.345"},
        {1 + 1e-9, "1.000000001"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3, "0.333333333333333"},
        {2.0 / 3, "0.666666666666667"},
        {-268000000.0, "-268000000"},
        {NaN, "NAN"},
        {Inf, "INF"},
        {-Inf, "-INF"},
    };
    for (const GeneralCase& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(S(FloatToStrGeneral(c.value)), c.expected);
    }
}

// Plain notation covers 1e-5 up to, but not including, 1e15. Outside that range the exponent has
// no plus sign and no padding ("1E-6", "1.5E20"). The range is judged after rounding to 15 digits,
// so 999999999999999.9 already counts as 1E15.
TEST(FloatToStrGeneral, ENotationOutsideOneE5ToOneE15)
{
    const GeneralCase cases[] = {
        {1e-5, "0.00001"},
        {-1e-5, "-0.00001"},
        {0.00001234, "0.00001234"},
        {9.9999999999999999e-6, "0.00001"}, // rounds up to the boundary
        {9.99999e-6, "9.99999E-6"},
        {1e-6, "1E-6"},
        {-1.25e-7, "-1.25E-7"},
        {123456789012345.0, "123456789012345"},
        {999999999999999.0, "999999999999999"},
        {999999999999999.9, "1E15"}, // 15 digits round it to 1E15
        {1e15, "1E15"},
        {1.5e20, "1.5E20"},
        {-1.5e20, "-1.5E20"},
        {1e100, "1E100"},
        {std::numeric_limits<double>::denorm_min(), "4.94065645841247E-324"},
    };
    for (const GeneralCase& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(S(FloatToStrGeneral(c.value)), c.expected);
    }
}

// Exact equality: each of these values has at most 15 significant digits, so the 15-digit text
// loses nothing.
TEST(FloatToStrGeneral, ReadsBackAsTheSameValue)
{
    for (double v : {0.1, 12.345, 1 + 1e-9, -3.3e-7, 1.5e20, 230.0, 0.00125, 9.87654321e14}) {
        SCOPED_TRACE(v);
        double back = 0;
        ASSERT_TRUE(TryStrToFloat(FloatToStrGeneral(v), back));
        EXPECT_EQ(back, v);
    }
}

// Rounding the largest double, 1.7976931348623157e308, to 15 digits would give
// 1.79769313486232E308, which reads back as infinity. The expected "1.79769313486231E308" shows
// the last digit is taken down instead.
TEST(FloatToStrGeneral, ValuesNextToTheLargestDoubleReadBackFinite)
{
    const double largest = std::numeric_limits<double>::max();
    for (double v : {largest, -largest, std::nextafter(largest, 0.0), 1.797693134862315e308}) {
        SCOPED_TRACE(v);
        const QString text = FloatToStrGeneral(v);
        // The exponent must stay 308; a carry to E309 would overflow on reading.
        EXPECT_EQ(S(text).substr(S(text).size() - 4), "E308");
        double back = 0;
        ASSERT_TRUE(TryStrToFloat(text, back)) << S(text);
        EXPECT_TRUE(std::isfinite(back));
    }
    EXPECT_EQ(S(FloatToStrGeneral(largest)), "1.79769313486231E308");
    EXPECT_EQ(S(FloatToStrGeneral(1.79769313486231e308)), "1.79769313486231E308");
}

// Input text, whether conversion must succeed, and the value it must give.
struct FloatParseCase {
    const char* text;
    bool ok;
    double value;
};

// Leading spaces and tabs are skipped, but any trailing character fails, even a newline. A point
// needs digits on only one side, and an exponent needs digits. Hex, currency signs, grouping, inf
// and nan are refused. Underflow ("1e-400") succeeds as 0, while overflow ("1e400") fails.
TEST(TryStrToFloat, StrictDecimalText)
{
    const FloatParseCase cases[] = {
        {"1.5", true, 1.5},
        {"  1.5", true, 1.5},
        {"\t2", true, 2},
        {"-0.25", true, -0.25},
        {"+3", true, 3},
        {".5", true, 0.5},
        {"5.", true, 5},
        {"007", true, 7},
        {"1e3", true, 1000},
        {"1E-3", true, 0.001},
        {"2.5e+2", true, 250},
        {"5.e3", true, 5000},
        {"0e99999", true, 0},
        {"-268000000", true, -268000000},
        {"1e-400", true, 0},
        {"0.0000001e-320", true, 0},
        {"1.5 ", false, 0},
        {"1.5\n", false, 0},
        {"", false, 0},
        {" ", false, 0},
        {".", false, 0},
        {"-", false, 0},
        {"+-1", false, 0},
        {"- 1", false, 0},
        {"1,5", false, 0},
        {"1.2.3", false, 0},
        {"1 000", false, 0},
        {"12V", false, 0},
        {"1e", false, 0},
        {"1e+", false, 0},
        {"e5", false, 0},
        {"0x10", false, 0},
        {"$10", false, 0},
        {"inf", false, 0},
        {"nan", false, 0},
        {"1e400", false, 0},
        {"-1e99999999999", false, 0},
    };
    for (const FloatParseCase& c : cases) {
        SCOPED_TRACE(c.text);
        // A sentinel that shows whether a failed call wrote to its target.
        double value = -99;
        EXPECT_EQ(TryStrToFloat(QString::fromUtf8(c.text), value), c.ok);
        if (c.ok)
            EXPECT_EQ(value, c.value);
        else
            EXPECT_EQ(value, -99) << "a failed conversion leaves the target alone";
    }
    // StrToFloatDef reads by the same rules and returns the given default only on failure.
    EXPECT_EQ(StrToFloatDef(QStringLiteral("abc"), -268000000.0), -268000000.0);
    EXPECT_EQ(StrToFloatDef(QStringLiteral(" 4.25"), 0), 4.25);
}

struct IntParseCase {
    const char* text;
    bool ok;
    qint64 value;
};

// The range is exactly that of a 32-bit int: one past either end fails rather than wrapping.
// Points, exponents, prefixes, trailing spaces and non-ASCII digits all fail.
TEST(TryStrToInt, DecimalAndInRange)
{
    const IntParseCase cases[] = {
        {"42", true, 42},
        {"  42", true, 42},
        {"+7", true, 7},
        {"-0", true, 0},
        {"007", true, 7},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483648LL},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"99999999999999999999", false, 0},
        {"42 ", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {"1.0", false, 0},
        {"1e3", false, 0},
        {"$10", false, 0},
        {"0x10", false, 0},
        {"\xD9\xA3", false, 0}, // an Arabic-Indic digit three
    };
    for (const IntParseCase& c : cases) {
        SCOPED_TRACE(c.text);
        int value = -99;
        EXPECT_EQ(TryStrToInt(QString::fromUtf8(c.text), value), c.ok);
        EXPECT_EQ(value, c.ok ? c.value : -99);
    }
    EXPECT_EQ(StrToIntDef(QStringLiteral("x"), 10), 10);
    EXPECT_EQ(StrToIntDef(QStringLiteral("300"), 10), 300);
}

// The same rules as TryStrToInt, with the bounds widened to qint64.
TEST(TryStrToInt64, SixtyFourBitRange)
{
    const IntParseCase cases[] = {
        {"2147483648", true, 2147483648LL},
        {"9223372036854775807", true, std::numeric_limits<qint64>::max()},
        {"-9223372036854775808", true, std::numeric_limits<qint64>::min()},
        {"9223372036854775808", false, 0},
        {"-9223372036854775809", false, 0},
        {" 12", true, 12},
        {"12 ", false, 0},
    };
    for (const IntParseCase& c : cases) {
        SCOPED_TRACE(c.text);
        qint64 value = -99;
        EXPECT_EQ(TryStrToInt64(QString::fromUtf8(c.text), value), c.ok);
        EXPECT_EQ(value, c.ok ? c.value : -99);
    }
}

// Qt takes the process locale from the environment; a German desktop would
// turn every printf-style number into "1,5". The helpers must not follow it.
class CommaLocale : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Copied into a std::string because the pointer setlocale returns may be overwritten by
        // the next setlocale call.
        m_savedC = std::setlocale(LC_ALL, nullptr);
        m_savedQt = QLocale();
        ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr)
            << "the locale de_DE.UTF-8 is not installed; scripts/test generates it";
        // Both C and Qt defaults become German. The asserts check that each really uses a comma,
        // so a missing locale fails loudly rather than passing without testing anything.
        QLocale::setDefault(QLocale(QLocale::German));
        ASSERT_STREQ(std::localeconv()->decimal_point, ",");
        ASSERT_EQ(QLocale().decimalPoint(), QLatin1Char(','));
    }
    // Restores both saved locales so later tests run under the process's own settings.
    void TearDown() override
    {
        std::setlocale(LC_ALL, m_savedC.c_str());
        QLocale::setDefault(m_savedQt);
    }

private:
    std::string m_savedC;
    QLocale m_savedQt;
};

// Even with both locales set to a comma, output keeps '.', and %d adds no thousands grouping.
TEST_F(CommaLocale, OutputsKeepThePoint)
{
    EXPECT_EQ(S(Format(QStringLiteral("%.3f"), {1.5})), "1.500");
    EXPECT_EQ(S(Format(QStringLiteral("%f|%5f"), {0.25, 2.0})), "0.25| 2.00");
    EXPECT_EQ(S(Format(QStringLiteral("%d"), {1234567})), "1234567");
    EXPECT_EQ(S(FloatToStrGeneral(12.345)), "12.345");
    EXPECT_EQ(S(FloatToStrGeneral(1.5e20)), "1.5E20");
    EXPECT_EQ(S(FloatToStrGeneral(1e-6)), "1E-6");
}

TEST_F(CommaLocale, ParsingStillTakesThePoint)
{
    double value = 0;
    EXPECT_TRUE(TryStrToFloat(QStringLiteral("1.5"), value));
    EXPECT_EQ(value, 1.5);
    EXPECT_FALSE(TryStrToFloat(QStringLiteral("1,5"), value));
    EXPECT_EQ(StrToFloatDef(QStringLiteral("2.5e-3"), 0), 0.0025);
    // "1.000", a German-style thousand, is not read as 1000, so the default comes back.
    EXPECT_EQ(StrToIntDef(QStringLiteral("1.000"), -1), -1);
    EXPECT_EQ(StrToIntDef(QStringLiteral("1000"), -1), 1000);
}

} // namespace
