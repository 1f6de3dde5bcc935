#pragma once
// A trace as one pixel wide polyline whose points stand one column apart,
// drawn straight into the bitmap. A general line drawer sets up every
// segment on its own, which costs more than the whole picture at full width.

#include <QImage>
#include <QPoint>

#include <QRect>

#include <vector>

namespace graph {

// The rows of each column of a picture that something was drawn on, so that
// the picture can be cleared there only.
class ColumnExtents {
public:
    // Nothing drawn on a picture of this size.
    void Reset(int width, int height);
    // Rows from..to (either order, inclusive) of column x; clipped to the picture.
    void Add(int x, qint64 from, qint64 to);
    void Add(const QRect& area);
    // Rows top..bottom of column x, all inside the picture.
    void AddInside(int x, int top, int bottom)
    {
        if (top < m_top[x])
            m_top[x] = top;
        if (bottom > m_bottom[x])
            m_bottom[x] = bottom;
    }
    // Fills what was drawn with rgb.
    void Clear(QImage& image, QRgb rgb) const;
    // Pixels in the drawn rows.
    qint64 Area() const;
    int width() const { return static_cast<int>(m_top.size()); }
    int height() const { return m_height; }

private:
    std::vector<int> m_top;
    std::vector<int> m_bottom;
    int m_height = 0;
};

// Joins points[0] .. points[count - 1], whose x falls by one from each point
// to the next, in colour rgb on a 32-bit image. Rows outside the image are
// clipped. Each segment is drawn as a steep line is: the first half of its
// rows in the first point's column, the rest in the next one. What it draws
// is added to `drawn` when given.
void DrawColumnPolyline(QImage& image, const QPoint* points, int count, QRgb rgb,
                        ColumnExtents* drawn = nullptr);

} // namespace graph
