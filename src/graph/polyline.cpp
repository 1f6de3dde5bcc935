#include "graph/polyline.h"

#include <algorithm>

namespace graph {

namespace {

// Rows from..to (in either order, inclusive) of column x.
void Span(QImage& image, int x, qint64 from, qint64 to, QRgb rgb)
{
    if (x < 0 || x >= image.width())
        return;
    const qint64 top = std::max<qint64>(std::min(from, to), 0);
    const qint64 bottom = std::min<qint64>(std::max(from, to), image.height() - 1);
    const qsizetype stride = image.bytesPerLine();
    uchar* pixel = image.bits() + top * stride + qsizetype(x) * 4;
    for (qint64 y = top; y <= bottom; ++y, pixel += stride)
        *reinterpret_cast<QRgb*>(pixel) = rgb;
}

} // namespace

void DrawColumnPolyline(QImage& image, const QPoint* points, int count, QRgb rgb)
{
    for (int i = 0; i + 1 < count; ++i) {
        const qint64 y0 = points[i].y();
        const qint64 y1 = points[i + 1].y();
        const qint64 mid = y0 + (y1 - y0) / 2;
        const qint64 step = y1 > y0 ? 1 : -1;
        Span(image, points[i].x(), y0, mid, rgb);
        Span(image, points[i + 1].x(), y1 == y0 ? y1 : mid + step, y1, rgb);
    }
}

} // namespace graph
