#pragma once
// A trace as one pixel wide polyline whose points stand one column apart,
// drawn straight into the bitmap. A general line drawer sets up every
// segment on its own, which costs more than the whole picture at full width.

#include <QImage>
#include <QPoint>

#include <QRect>

#include <vector>

namespace graph {

// What was drawn on a picture beyond its background: rows of columns (the
// traces and the cursor line) and rectangles (labels and markers), so that
// the picture can be cleared there only.
class DrawnParts {
public:
    // Nothing drawn on a picture of this size.
    void Reset(int width, int height);
    // Rows from..to (either order, inclusive) of column x; clipped to the picture.
    void AddColumn(int x, qint64 from, qint64 to);
    // Rows top..bottom of column x, all inside the picture.
    void AddInside(int x, int top, int bottom)
    {
        if (top < m_top[x])
            m_top[x] = top;
        if (bottom > m_bottom[x])
            m_bottom[x] = bottom;
    }
    void AddRect(const QRect& area);
    // Fills what was drawn with rgb.
    void Clear(QImage& image, QRgb rgb) const;
    // What Clear costs, in pixels of a fill of the whole picture.
    qint64 ClearCost() const;
    int width() const { return static_cast<int>(m_top.size()); }
    int height() const { return m_height; }

private:
    std::vector<int> m_top;
    std::vector<int> m_bottom;
    std::vector<QRect> m_rects;
    int m_height = 0;
};

// Joins points[0] .. points[count - 1], whose x falls by one from each point
// to the next, in colour rgb on a 32-bit image. Rows outside the image are
// clipped. Each segment is drawn as a steep line is: the first half of its
// rows in the first point's column, the rest in the next one. What it draws
// is added to `drawn` when given.
void DrawColumnPolyline(QImage& image, const QPoint* points, int count, QRgb rgb,
                        DrawnParts* drawn = nullptr);

} // namespace graph
