#pragma once
// A trace as one pixel wide polyline whose points stand one column apart,
// drawn straight into the bitmap. A general line drawer sets up every
// segment on its own, which costs more than the whole picture at full width.

#include <QImage>
#include <QPoint>

namespace graph {

// Joins points[0] .. points[count - 1], whose x falls by one from each point
// to the next, in colour rgb on a 32-bit image. Rows outside the image are
// clipped. Each segment is drawn as a steep line is: the first half of its
// rows in the first point's column, the rest in the next one.
void DrawColumnPolyline(QImage& image, const QPoint* points, int count, QRgb rgb);

} // namespace graph
