/*
 * Draws traces whose points stand one column apart straight into the memory of a 32-bit image, and
 * records where it drew so the picture can be cleared there only. Span writes one clipped vertical
 * run and, when given a DrawnParts, widens that column's recorded rows. DrawColumnPolyline splits
 * each segment into two such runs. DrawnParts must be Reset to the picture size before anything is
 * added; Clear then refills only the recorded columns and rectangles, and ClearCost prices that in
 * pixels of a full fill.
 */
#include "graph/polyline.h"

#include <algorithm>
#include <limits>

namespace graph {

namespace {

// The pixels of one picture, taken once for all the spans drawn on it.
struct Pixels {
    explicit Pixels(QImage& image)
        : bits(image.bits()), stride(image.bytesPerLine()), width(image.width()),
          height(image.height())
    {
    }
    uchar* bits;
    qsizetype stride;
    int width;
    int height;
};

// Rows from..to (in either order, inclusive) of column x.
void Span(const Pixels& p, int x, qint64 from, qint64 to, QRgb rgb, DrawnParts* drawn)
{
    // A column outside the picture draws nothing and records nothing.
    if (x < 0 || x >= p.width)
        return;
    // Rows are clipped to the picture: rows 120 to -5 on a 100-row picture give top 0 and bottom
    // 99. A run wholly above it, such as -10..-3, gives top 0 and bottom -3, so the loop does not
    // run and nothing is recorded.
    const qint64 top = std::max<qint64>(std::min(from, to), 0);
    const qint64 bottom = std::min<qint64>(std::max(from, to), p.height - 1);
    uchar* pixel = p.bits + top * p.stride + qsizetype(x) * 4;
    for (qint64 y = top; y <= bottom; ++y, pixel += p.stride)
        *reinterpret_cast<QRgb*>(pixel) = rgb;
    // AddInside checks no bounds, so this test keeps it inside the vectors when the DrawnParts was
    // Reset narrower than the image.
    if (drawn && top <= bottom && x < drawn->width())
        drawn->AddInside(x, static_cast<int>(top), static_cast<int>(bottom));
}

} // namespace

void DrawnParts::Reset(int width, int height)
{
    // An empty column holds top INT_MAX and bottom INT_MIN, so top <= bottom marks a drawn column,
    // and the first AddInside sets both ends. A negative width gives no columns.
    m_top.assign(static_cast<size_t>(std::max(width, 0)), std::numeric_limits<int>::max());
    m_bottom.assign(static_cast<size_t>(std::max(width, 0)), std::numeric_limits<int>::min());
    m_rects.clear();
    m_height = height;
}

void DrawnParts::AddColumn(int x, qint64 from, qint64 to)
{
    if (x < 0 || x >= width() || m_height <= 0)
        return;
    const int top = static_cast<int>(std::max<qint64>(std::min(from, to), 0));
    const int bottom = static_cast<int>(std::min<qint64>(std::max(from, to), m_height - 1));
    if (top <= bottom)
        AddInside(x, top, bottom);
}

void DrawnParts::AddRect(const QRect& area)
{
    const QRect inside = area & QRect(0, 0, width(), m_height);
    if (!inside.isEmpty())
        m_rects.push_back(inside);
}

void DrawnParts::Clear(QImage& image, QRgb rgb) const
{
    const Pixels p(image);
    // Bounded by both widths, so neither the vectors nor the image rows are overrun when their
    // sizes differ.
    for (int x = 0; x < std::min(width(), p.width); ++x) {
        if (m_top[x] <= m_bottom[x])
            Span(p, x, m_top[x], m_bottom[x], rgb, nullptr);
    }
    const QRect picture(0, 0, p.width, p.height);
    for (const QRect& r : m_rects) {
        // Clipped again to this image, which may be smaller than the size given to Reset.
        const QRect area = r & picture;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(p.bits + y * p.stride);
            std::fill_n(line + area.left(), area.width(), rgb);
        }
    }
}

// Down a column every pixel is a store of its own; along a row, as in a fill,
// many go at once.
qint64 DrawnParts::ClearCost() const
{
    // A drawn column of 10 rows costs 80, while a 10 by 10 rectangle costs 100.
    constexpr qint64 ColumnPixelCost = 8;
    qint64 cost = 0;
    for (size_t x = 0; x < m_top.size(); ++x) {
        if (m_top[x] <= m_bottom[x])
            cost += (m_bottom[x] - m_top[x] + 1) * ColumnPixelCost;
    }
    for (const QRect& r : m_rects)
        cost += qint64(r.width()) * r.height();
    return cost;
}

void DrawColumnPolyline(QImage& image, const QPoint* points, int count, QRgb rgb,
                        DrawnParts* drawn)
{
    if (count < 2)
        return;
    const Pixels p(image);
    for (int i = 0; i + 1 < count; ++i) {
        const qint64 y0 = points[i].y();
        const qint64 y1 = points[i + 1].y();
        // For y0 10 and y1 17: mid is 13 and step 1, so rows 10..13 go in the first column and
        // 14..17 in the next. For y0 17 and y1 10: mid is 14 and step -1, giving 17..14, then
        // 13..10.
        const qint64 mid = y0 + (y1 - y0) / 2;
        const qint64 step = y1 > y0 ? 1 : -1;
        Span(p, points[i].x(), y0, mid, rgb, drawn);
        // On a flat segment mid + step would be y0 - 1 and add a second row, so the next column
        // gets only row y1.
        Span(p, points[i + 1].x(), y1 == y0 ? y1 : mid + step, y1, rgb, drawn);
    }
}

} // namespace graph
