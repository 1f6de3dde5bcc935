// Draws the picture that the main window shows at start until the graph takes
// its place: a bench power supply seen from the front, on a transparent
// ground. Runs on the build machine. Only shapes are drawn, no text, so it
// needs no fonts and no display, and the same sources give the same file.
//
// Usage: mkzobrazok <output.png>
// The result is a 477 x 208 PNG with 8 bits per channel and an alpha channel
// (colour type 6), not interlaced.

#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>
#include <QString>

#include <cmath>
#include <cstdio>

namespace {

constexpr int PictureWidth = 477;
constexpr int PictureHeight = 208;

// Segments a..g of a seven-segment digit, lit for 0..9.
const unsigned char DigitSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66,
                                         0x6D, 0x7D, 0x07, 0x7F, 0x6F};

// A rounded box shaded from top to bottom, with its outline.
void DrawShadedBox(QPainter& p, QRectF box, double radius, QColor top, QColor bottom,
                   const QPen& outline)
{
    QLinearGradient shade(box.topLeft(), box.bottomLeft());
    shade.setColorAt(0, top);
    shade.setColorAt(1, bottom);
    p.setPen(outline);
    p.setBrush(shade);
    p.drawRoundedRect(box, radius, radius);
}

// One segment as a six-sided bar from `a` to `b`, `t` thick.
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

// A digit in a cell of w x h at (x, y); unlit segments glow faintly, as on a
// real display.
void DrawDigit(QPainter& p, double x, double y, double w, double h, int digit, QColor lit)
{
    const double t = w * 0.2;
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
    dim.setAlpha(28);
    p.setPen(Qt::NoPen);
    for (int s = 0; s < 7; ++s) {
        p.setBrush((DigitSegments[digit] >> s) & 1 ? lit : dim);
        p.drawPolygon(segments[s]);
    }
}

// A reading of four digits with the decimal point after `pointAfter` digits.
void DrawReading(QPainter& p, QRectF window, const char* digits, int pointAfter, QColor lit)
{
    DrawShadedBox(p, window, 4, QColor(18, 22, 20), QColor(6, 8, 7), QPen(QColor(90, 96, 100), 2));

    const double cellW = 30;
    const double cellH = 50;
    const double step = 40;
    const double x0 = window.left() + 16;
    const double y0 = window.top() + (window.height() - cellH) / 2;
    for (int i = 0; digits[i]; ++i) {
        DrawDigit(p, x0 + i * step, y0, cellW, cellH, digits[i] - '0', lit);
        if (i + 1 == pointAfter) {
            p.setBrush(lit);
            p.drawEllipse(QPointF(x0 + i * step + cellW + 5, y0 + cellH - 3), 3.2, 3.2);
        }
    }
}

void DrawKnob(QPainter& p, QPointF centre, double radius, double angleDeg)
{
    QRadialGradient body(centre - QPointF(radius / 3, radius / 3), radius * 1.4);
    body.setColorAt(0, QColor(120, 126, 132));
    body.setColorAt(1, QColor(30, 32, 36));
    p.setPen(QPen(QColor(14, 15, 17), 2));
    p.setBrush(body);
    p.drawEllipse(centre, radius, radius);
    const double a = angleDeg * 3.14159265358979 / 180;
    p.setPen(QPen(QColor(235, 235, 235), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(centre + QPointF(std::cos(a), -std::sin(a)) * radius * 0.35,
               centre + QPointF(std::cos(a), -std::sin(a)) * radius * 0.85);
}

void DrawTerminal(QPainter& p, QPointF centre, QColor colour)
{
    QRadialGradient cap(centre - QPointF(4, 4), 16);
    cap.setColorAt(0, colour.lighter(160));
    cap.setColorAt(1, colour.darker(150));
    p.setPen(QPen(QColor(20, 20, 20), 1.5));
    p.setBrush(cap);
    p.drawEllipse(centre, 12, 12);
    p.setBrush(QColor(200, 190, 150));
    p.setPen(Qt::NoPen);
    p.drawEllipse(centre, 4, 4);
}

QImage DrawSupply()
{
    QImage image(PictureWidth, PictureHeight, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    // Soft shadow under the case, then the case and its front panel.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 60));
    p.drawRoundedRect(QRectF(10, 16, 462, 188), 14, 14);
    DrawShadedBox(p, QRectF(4, 8, 462, 188), 14, QColor(86, 92, 98), QColor(44, 48, 52),
                  QPen(QColor(24, 26, 28), 2));
    DrawShadedBox(p, QRectF(16, 20, 438, 164), 8, QColor(214, 218, 222), QColor(168, 174, 180),
                  QPen(QColor(110, 116, 122), 1.5));

    // Voltage over current, as the front panel shows them.
    DrawReading(p, QRectF(28, 30, 190, 70), "1200", 2, QColor(255, 92, 48));
    DrawReading(p, QRectF(28, 106, 190, 70), "1500", 1, QColor(72, 230, 110));

    DrawKnob(p, QPointF(272, 66), 28, 130);
    DrawKnob(p, QPointF(348, 66), 28, 60);

    // Output switch with its lamp.
    p.setPen(QPen(QColor(60, 64, 68), 1.5));
    p.setBrush(QColor(70, 76, 82));
    p.drawRoundedRect(QRectF(392, 44, 48, 28), 5, 5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 196, 40));
    p.drawEllipse(QPointF(416, 34), 4, 4);

    DrawTerminal(p, QPointF(272, 148), QColor(200, 30, 30));
    DrawTerminal(p, QPointF(322, 148), QColor(40, 40, 44));
    DrawTerminal(p, QPointF(372, 148), QColor(30, 150, 60));

    // Ventilation slots at the right.
    p.setPen(QPen(QColor(120, 126, 132), 3, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 5; ++i)
        p.drawLine(QPointF(410, 120 + i * 11), QPointF(440, 120 + i * 11));
    p.end();
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: mkzobrazok <output.png>\n");
        return 2;
    }
    const QImage image = DrawSupply();
    // An image with an alpha channel is written as 8-bit RGBA; Qt's writer
    // never interlaces.
    if (!image.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "mkzobrazok: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
