#include "platform/desktopdpi.h"

#include <gtest/gtest.h>

namespace {

struct DpiCase {
    const char* resources;
    int dpi;
};

void PrintTo(const DpiCase& c, std::ostream* os)
{
    *os << '"' << c.resources << '"';
}

class XftDpiTest : public ::testing::TestWithParam<DpiCase> {};

TEST_P(XftDpiTest, ReadsTheDensityFromTheResourceDatabase)
{
    EXPECT_EQ(platform::XftDpiOf(GetParam().resources), GetParam().dpi);
}

INSTANTIATE_TEST_SUITE_P(
    Resources, XftDpiTest,
    ::testing::Values(DpiCase{"", 0}, DpiCase{"Xft.dpi:\t144\n", 144},
                      DpiCase{"Xcursor.size:\t24\nXft.antialias:\t1\nXft.dpi:\t120\n", 120},
                      DpiCase{"Xft.dpi: 96.4", 96}, DpiCase{"Xft.dpi:\t143.6\n", 144},
                      DpiCase{"  Xft.dpi :\t192\n", 192}, DpiCase{"Xft.dpi:\t0\n", 0},
                      DpiCase{"Xft.dpi:\t-96\n", 0}, DpiCase{"Xft.dpi:\tlarge\n", 0},
                      DpiCase{"Xft.dpi:\tnan\n", 0}, DpiCase{"Xft.dpix:\t144\n", 0},
                      DpiCase{"*dpi:\t144\n", 0}));

} // namespace
