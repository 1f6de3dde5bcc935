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

namespace {

struct FitCase {
    double desktopScale;
    int workHeight;
    double scale;
};

void PrintTo(const FitCase& c, std::ostream* os)
{
    *os << c.desktopScale << " on " << c.workHeight << " lines";
}

class FittingScaleTest : public ::testing::TestWithParam<FitCase> {};

// A window of 822 pixels at scale 1 under a frame of 40.
TEST_P(FittingScaleTest, TakesTheDesktopsScaleOrTheLargestEighthThatFits)
{
    const FitCase& c = GetParam();
    EXPECT_DOUBLE_EQ(platform::FittingScale(c.desktopScale, c.workHeight, 822, 40), c.scale);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, FittingScaleTest,
    ::testing::Values(FitCase{1.5, 1080, 1.25},   // 144 DPI on a full-HD screen
                      FitCase{1.5, 1053, 1.125},  // the same under a panel
                      FitCase{1.5, 1440, 1.5},    // fits as it is
                      FitCase{1.5, 1273, 1.5},    // just fits
                      FitCase{1.5, 1272, 1.375},  // a pixel short
                      FitCase{1.25, 1080, 1.25},  // 120 DPI fits
                      FitCase{2.0, 2160, 2.0},    // 192 DPI on a 4K screen
                      FitCase{2.0, 1080, 1.25},   // 192 DPI on a full-HD screen
                      FitCase{1.5, 768, 1.0},     // never below 1 to fit
                      FitCase{0.75, 600, 0.75},   // nor below a smaller wish
                      FitCase{1.5, 0, 1.5},       // work area unknown
                      FitCase{0.0, 1080, 0.0}));  // no scale asked for

} // namespace
