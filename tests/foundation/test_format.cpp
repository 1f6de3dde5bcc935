// Display texts of measured values, the thermistor conversion and Delay.
#include "foundation/qocommon.h"
#include "platform/tickclock.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <limits>
#include <string>

namespace {

const std::string Micro = "\xC2\xB5";

struct TextCase {
    double value;
    std::string expected;
};

// The range is picked by strict comparisons on the unrounded value. A value exactly on a bound
// keeps the lower range's decimals: 100 gives "100.000" and 1000 gives "1000.00". Rounding can
// carry past a bound: 999999 stays in k as 999.999 and prints "1000.0k", and 9999.5 prints
// "10.00k". Positive values under 10 get a leading space where a minus sign would go. T is the
// largest suffix, so 1e15 shows "1000.0T".
TEST(FmtSI, FixedWidthWithSuffixes)
{
    const TextCase cases[] = {
        {0, " 0.000"},
        {0.5, " 0.500"},
        {42.1234, "42.123"},
        {-7.25, "-7.250"},
        {100, "100.000"}, // not above 100 yet
        {100.001, "100.00"},
        {512.3, "512.30"},
        {1000, "1000.00"},
        {2048.7, "2048.7"},
        {9999, "9999.0"}, // the k suffix starts only above 9999
        {9999.5, "10.00k"},
        {15000, "15.00k"},
        {-15000, "-15.00k"},
        {250000, "250.0k"},
        {999999, "1000.0k"},
        {3300000, "3.300M"},
        {25000000, "25.00M"},
        {250000000, "250.0M"},
        {1.5e9, "1.500G"},
        {2.5e10, "25.00G"},
        {2.5e11, "250.0G"},
        {2.5e12, "2.500T"},
        {2.5e13, "25.00T"},
        {1e15, "1000.0T"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(FmtSI(c.value).toStdString(), c.expected);
    }
}

// FmtSI2 reads two shared values; each test sets them and puts them back.
class FmtSI2Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_math = DmmMathActive.load();
        m_function = DmmFunctionShown.load();
    }
    void TearDown() override
    {
        DmmMathActive = m_math;
        DmmFunctionShown = m_function;
    }
    // Both values are set once before the loop, so every case in one call is formatted under the
    // same math state and function number.
    void Check(bool math, int function, const std::vector<TextCase>& cases)
    {
        DmmMathActive = math;
        DmmFunctionShown = function;
        for (const TextCase& c : cases) {
            SCOPED_TRACE(c.value);
            EXPECT_EQ(FmtSI2(c.value).toStdString(), c.expected);
        }
    }

private:
    bool m_math = false;
    int m_function = 0;
};

TEST_F(FmtSI2Test, PrefixesWithoutMath)
{
    Check(false, 0,
          {
              {12.5, "12.500  "},
              {1.5, "1.5000  "},
              {0.2, "0.2000  "},
              {2, "2.000  "},
              {0.15, "150.000 m"},
              {-0.15, "-150.000 m"},
              {0, "0.000  "},
              {1e-28, "0.000  "},
              {0.00000033, "0.000 m"}, // no n or micro for this function
              {0.0005, "0.500 m"},
              {999, "999.000  "},
              {999.5, "1.000 K"},
              {4700, "4.700 K"},
              {-4700, "-4.700 K"},
              {199999, "199.999 K"},
              {200000, "0.200 M"},
              {250000, "0.250 M"},
              {200000000, "200.000 M"},
              {250000000, "0.250 G"},
          });
}

// Function 5 adds n and micro. A value just under a prefix's unit, such as 0.0000009 or 0.0009, is
// still shown under that larger prefix as 0.900.
TEST_F(FmtSI2Test, SmallPrefixesForCapacitance)
{
    Check(false, 5,
          {
              {0.00000033, "330.000 n"},
              {0.0000009, "0.900 " + Micro},
              {0.000047, "47.000 " + Micro},
              {0.0009, "0.900 m"},
              {0.005, "5.000 m"},
              {1.5, "1.5000  "},
          });
}

TEST_F(FmtSI2Test, SmallPrefixesWhileMathIsActive)
{
    // Math on enables n and micro even for function 0, and the sign stays in front of the scaled
    // number.
    Check(true, 0,
          {
              {0.00000033, "330.000 n"},
              {-0.000047, "-47.000 " + Micro},
              {0.15, "150.000 m"},
          });
}

TEST_F(FmtSI2Test, ValueWithoutAPrefixShowsTheFailureText)
{
    const double inf = std::numeric_limits<double>::infinity();
    // NaN and both infinities give the same text, with a dash where the prefix would stand.
    Check(false, 0,
          {
              {std::numeric_limits<double>::quiet_NaN(), "0.000 -"},
              {inf, "0.000 -"},
              {-inf, "0.000 -"},
          });
}

struct ThermistorCase {
    double ohms, a, b, c;
    double celsius;
};

// Each zero coefficient is replaced by its own default. All zeros give 25.0001 at 10000 ohms, the
// same as passing A, B and C. Setting only A to 0.0012 moves the result to 18.5052, with B and C
// still at their defaults.
TEST(ThermistorToCelsius, SteinhartHartWithDefaultsForZeroCoefficients)
{
    const double A = 0.001125308852122, B = 0.000234711863267, C = 0.0000000856635160;
    const ThermistorCase cases[] = {
        {10000, 0, 0, 0, 25.0001},
        {10000, A, B, C, 25.0001},
        {1000, 0, 0, 0, 87.2263},
        {91000, 0, 0, 0, -18.8867},
        {10000, 0.0012, 0, 0, 18.5052},
        {10000, 0, 0.0003, 0, -20.3273},
        {10000, 0, 0, 1e-7, 24.0077},
    };
    for (const ThermistorCase& c : cases) {
        SCOPED_TRACE(c.ohms);
        EXPECT_NEAR(ThermistorToCelsius(c.ohms, c.a, c.b, c.c), c.celsius, 0.00005);
    }
}

TEST(Delay, ZeroWaitsLikeOneAndKeepsTheEventLoopRunning)
{
    bool handled = false;
    // The call is queued, so the lambda runs only when events are next processed; the assert below
    // shows invokeMethod did not call it at once.
    QMetaObject::invokeMethod(qApp, [&] { handled = true; }, Qt::QueuedConnection);
    ASSERT_FALSE(handled);

    const qint64 start = TickCount64();
    Delay(0);
    const qint64 end = TickCount64();

    EXPECT_TRUE(handled);
    // Delay(1) returns once the clock is above its start + 1.
    EXPECT_GE(end - start, 2);
}

// Waiting with nothing to handle costs (next to) no processor time; a pump
// that spun would use about as much as the wait lasts.
TEST(Delay, SleepsWhileNothingArrives)
{
    timespec before{}, after{};
    // Thread CPU time counts only this thread's work, not time spent asleep.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &before);
    const qint64 start = TickCount64();
    Delay(200);
    const qint64 waited = TickCount64() - start;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &after);
    const double cpuMs = (after.tv_sec - before.tv_sec) * 1e3 + (after.tv_nsec - before.tv_nsec) * 1e-6;
    // By the rule noted for Delay(1), Delay(200) returns only once the clock is above start + 200,
    // that is at 201 or more.
    EXPECT_GE(waited, 201);
    EXPECT_LT(cpuMs, 50);
}

TEST(Delay, EventsPostedDuringTheWaitAreHandled)
{
    int handled = 0;
    // Each run posts itself again until the count reaches 3, so the second and third calls are
    // queued while Delay is already waiting. The std::function is captured by reference so the
    // lambda can name itself.
    std::function<void()> repost = [&] {
        if (++handled < 3)
            QMetaObject::invokeMethod(qApp, repost, Qt::QueuedConnection);
    };
    QMetaObject::invokeMethod(qApp, repost, Qt::QueuedConnection);
    Delay(20);
    EXPECT_EQ(handled, 3);
}

} // namespace
