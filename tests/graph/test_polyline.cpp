// Traces drawn column by column: every row between two neighbouring points
// is covered, in the two columns of those points only, and far rows clip.
#include "graph/polyline.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <utility>
#include <vector>

namespace {

constexpr QRgb Ink = 0xff123456;
constexpr QRgb Paper = 0xffffffff;

QImage Blank(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Paper);
    return image;
}

std::set<std::pair<int, int>> Inked(const QImage& image)
{
    std::set<std::pair<int, int>> pixels;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == Ink)
                pixels.insert({x, y});
    return pixels;
}

TEST(ColumnPolyline, JoinsNeighbouringPointsWithoutGaps)
{
    const std::vector<QPoint> points = {{5, 10}, {4, 20}, {3, 20}, {2, 0}, {1, 1}};
    QImage image = Blank(8, 30);
    graph::DrawColumnPolyline(image, points.data(), int(points.size()), Ink);
    const auto inked = Inked(image);

    std::set<std::pair<int, int>> expected;
    auto span = [&expected](int x, int from, int to) {
        for (int y = std::min(from, to); y <= std::max(from, to); ++y)
            expected.insert({x, y});
    };
    span(5, 10, 15); // 10 -> 20: the upper half in the first column
    span(4, 16, 20);
    span(3, 20, 20); // a flat step: both ends
    span(3, 20, 10); // 20 -> 0
    span(2, 9, 0);
    span(2, 0, 0); // 0 -> 1: a step of one row
    span(1, 1, 1);
    EXPECT_EQ(inked, expected);
}

TEST(ColumnPolyline, FarRowsClipToTheImage)
{
    const int far = std::numeric_limits<qint32>::max();
    const std::vector<QPoint> points = {{3, -far - 1}, {2, far}, {1, 5}};
    QImage image = Blank(5, 10);
    graph::DrawColumnPolyline(image, points.data(), int(points.size()), Ink);
    const auto inked = Inked(image);
    // The first segment crosses the whole image between its two columns.
    for (int y = 0; y < 10; ++y)
        EXPECT_TRUE(inked.count({3, y}) || inked.count({2, y})) << y;
    EXPECT_TRUE(inked.count({1, 5}));
    EXPECT_FALSE(inked.count({0, 5}));
    EXPECT_FALSE(inked.count({4, 5}));
}

TEST(ColumnPolyline, OnePointDrawsNoLine)
{
    const QPoint point(2, 2);
    QImage image = Blank(5, 5);
    graph::DrawColumnPolyline(image, &point, 1, Ink);
    EXPECT_TRUE(Inked(image).empty());
}

} // namespace
