// Draws the application icon at one size: the front of a bench power supply
// with its reading, a knob and the two output terminals, on a transparent
// ground. Runs on the build machine; shapes only, like the start picture, so
// the same sources give the same files.
//
// Usage: mkicon <size> <output.png>
// The result is a size x size PNG with an alpha channel.

#include "supplyparts.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QString>

#include <cstdio>
#include <cstdlib>

namespace {

using drawing::DrawDigit;
using drawing::DrawKnob;
using drawing::DrawShadedBox;
using drawing::DrawTerminal;

// The drawing is made on a grid of this many units a side and scaled.
constexpr double Grid = 256;
// Below this size the knob and the panel's edge would only blur the icon.
constexpr int DetailSize = 32;

QImage DrawIcon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / Grid, size / Grid);
    const bool detailed = size >= DetailSize;

    // Case and front panel.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 60));
    p.drawRoundedRect(QRectF(14, 42, 236, 192), 30, 30);
    DrawShadedBox(p, QRectF(8, 32, 236, 192), 30, QColor(86, 92, 98), QColor(44, 48, 52),
                  QPen(QColor(24, 26, 28), detailed ? 4 : 8));
    DrawShadedBox(p, QRectF(24, 48, 204, 160), 18, QColor(214, 218, 222), QColor(168, 174, 180),
                  detailed ? QPen(QColor(110, 116, 122), 3) : QPen(Qt::NoPen));

    // The reading: two large digits, so that they still read when small.
    const QRectF window = detailed ? QRectF(38, 62, 128, 84) : QRectF(36, 60, 180, 92);
    DrawShadedBox(p, window, 8, QColor(18, 22, 20), QColor(6, 8, 7),
                  QPen(QColor(90, 96, 100), 3));
    const QColor lit(255, 92, 48);
    const double cellW = detailed ? 40 : 64;
    const double cellH = detailed ? 62 : 72;
    const double gap = detailed ? 12 : 20;
    // Small, the segments are drawn bolder and the unlit ones left out, or
    // the digits would blur into the window.
    const double thickness = detailed ? 0.2 : 0.3;
    const int unlitAlpha = detailed ? 28 : 0;
    const double x0 = window.center().x() - cellW - gap / 2;
    const double y0 = window.center().y() - cellH / 2;
    DrawDigit(p, x0, y0, cellW, cellH, 1, lit, thickness, unlitAlpha);
    DrawDigit(p, x0 + cellW + gap, y0, cellW, cellH, 2, lit, thickness, unlitAlpha);

    if (detailed)
        DrawKnob(p, QPointF(196, 104), 24, 130);

    // Output terminals, red and black.
    const double terminalY = detailed ? 178 : 182;
    const double radius = detailed ? 17 : 22;
    DrawTerminal(p, QPointF(detailed ? 84 : 80, terminalY), QColor(200, 30, 30), radius);
    DrawTerminal(p, QPointF(detailed ? 140 : 172, terminalY), QColor(40, 40, 44), radius);
    if (detailed) {
        // The output lamp beside the terminals.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(72, 230, 110));
        p.drawEllipse(QPointF(196, 178), 7, 7);
    }
    p.end();
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    const int size = argc == 3 ? std::atoi(argv[1]) : 0;
    if (size < 8 || size > 1024) {
        std::fprintf(stderr, "usage: mkicon <size 8..1024> <output.png>\n");
        return 2;
    }
    if (!DrawIcon(size).save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "mkicon: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
