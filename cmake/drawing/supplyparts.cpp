/*
 * Draws parts of a power supply's front with a QPainter: shaded rounded boxes, seven-segment
 * digits, knobs and terminals. Each function sets the painter's pen and brush itself and leaves
 * them changed, so a caller drawing afterwards must set its own. DrawDigit derives all seven
 * segment outlines from one cell, each shaped by SegmentBar, then lights segment s when bit s of
 * the digit's entry in the table is set, segments taken in the order a..g.
 */
#include "supplyparts.h"

#include <QBrush>
#include <QLinearGradient>
#include <QPen>
#include <QRadialGradient>

#include <cmath>

namespace drawing {

namespace {

// Segments a..g of a seven-segment digit, lit for 0..9.
const unsigned char DigitSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66,
                                         0x6D, 0x7D, 0x07, 0x7F, 0x6F};

} // namespace

void DrawShadedBox(QPainter& p, QRectF box, double radius, QColor top, QColor bottom,
                   const QPen& outline)
{
    // The gradient runs from the top-left to the bottom-left corner, so the colour changes only
    // from top to bottom.
    QLinearGradient shade(box.topLeft(), box.bottomLeft());
    shade.setColorAt(0, top);
    shade.setColorAt(1, bottom);
    p.setPen(outline);
    p.setBrush(shade);
    p.drawRoundedRect(box, radius, radius);
}

// The bar has pointed ends exactly at a and b. With a=(0,0), b=(10,0) and t=2, h is 1 and the
// points are (0,0), (1,-1), (9,-1), (10,0), (9,1), (1,1). Any pair not on one row takes the
// vertical shape, which expects a above b.
QPolygonF SegmentBar(QPointF a, QPointF b, double t)
{
    const double h = t / 2;
    if (a.y() == b.y()) {
        return QPolygonF({QPointF(a.x(), a.y()), QPointF(a.x() + h, a.y() - h),
                          QPointF(b.x() - h, b.y() - h), QPointF(b.x(), b.y()),
                          QPointF(b.x() - h, b.y() + h), QPointF(a.x() + h, a.y() + h)});
    }
    return QPolygonF({QPointF(a.x(), a.y()), QPointF(a.x() + h, a.y() + h),
                      QPointF(b.x() + h, b.y() - h), QPointF(b.x(), b.y()),
                      QPointF(b.x() - h, b.y() - h), QPointF(a.x() - h, a.y() + h)});
}

void DrawDigit(QPainter& p, double x, double y, double w, double h, int digit, QColor lit,
               double thickness, int unlitAlpha)
{
    // Bar centre lines sit half a thickness inside the cell, so the bars' outer edges touch its
    // sides. For w=30 at the default 0.2, t is 6, the gap is 1.08 and the bars run along x+3 and
    // x+27.
    const double t = w * thickness;
    // Each bar is shortened by this gap at both ends, so neighbouring bars leave a small notch at
    // the corners instead of merging.
    const double gap = t * 0.18;
    const double l = x + t / 2;
    const double r = x + w - t / 2;
    const double top = y + t / 2;
    const double mid = y + h / 2;
    const double bottom = y + h - t / 2;
    const QPolygonF segments[7] = {
        SegmentBar({l + gap, top}, {r - gap, top}, t),       // a
        SegmentBar({r, top + gap}, {r, mid - gap}, t),       // b
        SegmentBar({r, mid + gap}, {r, bottom - gap}, t),    // c
        SegmentBar({l + gap, bottom}, {r - gap, bottom}, t), // d
        SegmentBar({l, mid + gap}, {l, bottom - gap}, t),    // e
        SegmentBar({l, top + gap}, {l, mid - gap}, t),       // f
        SegmentBar({l + gap, mid}, {r - gap, mid}, t),       // g
    };
    QColor dim = lit;
    dim.setAlpha(unlitAlpha);
    p.setPen(Qt::NoPen);
    for (int s = 0; s < 7; ++s) {
        const bool on = (DigitSegments[digit] >> s) & 1;
        // With unlitAlpha 0 the dark segments would be fully transparent, so they are not drawn at
        // all.
        if (!on && unlitAlpha == 0)
            continue;
        p.setBrush(on ? lit : dim);
        p.drawPolygon(segments[s]);
    }
}

void DrawKnob(QPainter& p, QPointF centre, double radius, double angleDeg)
{
    // The highlight sits up and left of the centre by a third of the radius, and the gradient
    // reaches 1.4 radii so the far edge stays dark.
    QRadialGradient body(centre - QPointF(radius / 3, radius / 3), radius * 1.4);
    body.setColorAt(0, QColor(120, 126, 132));
    body.setColorAt(1, QColor(30, 32, 36));
    p.setPen(QPen(QColor(14, 15, 17), 2));
    p.setBrush(body);
    p.drawEllipse(centre, radius, radius);
    // Degrees become radians; the sine is negated because the painter's y grows downwards, which
    // turns positive angles counter-clockwise. The pointer runs from 35% to 85% of the radius.
    const double a = angleDeg * 3.14159265358979 / 180;
    p.setPen(QPen(QColor(235, 235, 235), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(centre + QPointF(std::cos(a), -std::sin(a)) * radius * 0.35,
               centre + QPointF(std::cos(a), -std::sin(a)) * radius * 0.85);
}

void DrawTerminal(QPainter& p, QPointF centre, QColor colour, double radius)
{
    // Sizes are in twelfths of the radius, so the default radius 12 gives a unit of 1 and a hole
    // one third of the cap's radius.
    const double unit = radius / 12;
    QRadialGradient cap(centre - QPointF(4 * unit, 4 * unit), 16 * unit);
    cap.setColorAt(0, colour.lighter(160));
    cap.setColorAt(1, colour.darker(150));
    p.setPen(QPen(QColor(20, 20, 20), 1.5 * unit));
    p.setBrush(cap);
    p.drawEllipse(centre, radius, radius);
    p.setBrush(QColor(200, 190, 150));
    p.setPen(Qt::NoPen);
    p.drawEllipse(centre, 4 * unit, 4 * unit);
}

} // namespace drawing
