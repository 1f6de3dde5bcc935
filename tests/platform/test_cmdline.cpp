/*
 * Checks the command-line helpers. HasOption and GetOptionValue search a parameter list for an
 * option given by a one-letter and a long name. SetCommandLine and FirstParam work on a
 * process-wide list, and ParamsFromArgv builds such a list from argv. The parameterized table
 * traces the lookup rules case by case: the accepted forms, where a value comes from, which
 * occurrence wins and what does not match.
 */
#include "platform/cmdline.h"

#include <gtest/gtest.h>

namespace {

struct ValueCase {
    QStringList params;
    bool found;
    QString value;
};

// Prints the parameters joined by spaces, so a failing parameterized case names its input instead
// of raw bytes.
void PrintTo(const ValueCase& c, std::ostream* os)
{
    *os << '"' << c.params.join(QLatin1Char(' ')).toStdString() << '"';
}

class LeftOptionTest : public ::testing::TestWithParam<ValueCase> {};

TEST_P(LeftOptionTest, FindsTheOptionAndItsValue)
{
    const ValueCase& c = GetParam();
    // Every case checks both calls with the same short and long names, so presence and value are
    // held to one set of matching rules.
    EXPECT_EQ(HasOption(c.params, QLatin1Char('l'), QStringLiteral("left")), c.found);
    EXPECT_EQ(GetOptionValue(c.params, QLatin1Char('l'), QStringLiteral("left")), c.value);
}

INSTANTIATE_TEST_SUITE_P(
    LookupRules, LeftOptionTest,
    ::testing::Values(
        // the forms that all give the same value
        ValueCase{{"-l", "300"}, true, "300"},
        ValueCase{{"--left=300"}, true, "300"},
        ValueCase{{"-left", "300"}, true, "300"},
        ValueCase{{"--l=300"}, true, "300"},
        // two dashes take their value only after "="
        ValueCase{{"--left", "300"}, true, ""},
        ValueCase{{"--left="}, true, ""},
        ValueCase{{"--left=a=b"}, true, "a=b"},
        ValueCase{{"--left=-5"}, true, "-5"},
        // one dash takes the next parameter unless it looks like an option
        ValueCase{{"-l", "-5"}, true, ""},
        ValueCase{{"-l"}, true, ""},
        ValueCase{{"-l", ""}, true, ""},
        ValueCase{{"-l", "-"}, true, ""},
        // the last occurrence counts, whichever form it has
        ValueCase{{"-l", "100", "-l", "200"}, true, "200"},
        ValueCase{{"-l", "100", "--left=200"}, true, "200"},
        ValueCase{{"--left=200", "-l", "100"}, true, "100"},
        ValueCase{{"-l", "100", "--left"}, true, ""},
        // names are case-sensitive and must match whole
        ValueCase{{"-L", "100"}, false, ""},
        ValueCase{{"--LEFT=100"}, false, ""},
        ValueCase{{"-l=300"}, false, ""},
        ValueCase{{"-lx", "300"}, false, ""},
        ValueCase{{"--lefty=300"}, false, ""},
        // parameters that are no options
        ValueCase{{"l", "300"}, false, ""},
        ValueCase{{"-", "l"}, false, ""},
        ValueCase{{"--"}, false, ""},
        ValueCase{{}, false, ""},
        // a value that is itself an option name is still found as one
        ValueCase{{"-t", "-l", "7"}, true, "7"}));

TEST(CommandLine, FlagsAreFoundInEitherForm)
{
    const QStringList params{"-n", "-c", "x"};
    EXPECT_TRUE(HasOption(params, QLatin1Char('n'), QStringLiteral("noconnect")));
    EXPECT_TRUE(HasOption(params, QLatin1Char('c'), QStringLiteral("connect")));
    EXPECT_TRUE(HasOption({"--connect"}, QLatin1Char('c'), QStringLiteral("connect")));
    EXPECT_TRUE(HasOption({"-connect"}, QLatin1Char('c'), QStringLiteral("connect")));
    // "-cn" is not split into combined short flags.
    EXPECT_FALSE(HasOption({"-cn"}, QLatin1Char('c'), QStringLiteral("connect")));
    EXPECT_FALSE(HasOption({"-C"}, QLatin1Char('c'), QStringLiteral("connect")));
}

TEST(CommandLine, GlobalParametersAndFirstParam)
{
    // SetCommandLine sets shared state read by FirstParam and the one-argument GetOptionValue; the
    // test empties it again at the end so other tests see no leftover parameters.
    SetCommandLine({});
    EXPECT_EQ(FirstParam(), QString());
    SetCommandLine({"x?y", "-t", "Lab"});
    EXPECT_EQ(FirstParam(), QStringLiteral("x?y"));
    EXPECT_EQ(GetOptionValue(QLatin1Char('t'), QStringLiteral("title")), QStringLiteral("Lab"));
    SetCommandLine({});
}

TEST(CommandLine, ParamsFromArgvSkipsTheProgramName)
{
    char prog[] = "ampdesk";
    char a[] = "-a";
    char dev[] = "/dev/ttyUSB0";
    char* argv[] = {prog, a, dev, nullptr};
    // argc counts the program name, so 3 yields the two arguments after it and 1 yields none.
    EXPECT_EQ(ParamsFromArgv(3, argv), (QStringList{"-a", "/dev/ttyUSB0"}));
    EXPECT_TRUE(ParamsFromArgv(1, argv).isEmpty());
}

} // namespace
