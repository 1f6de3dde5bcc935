// Draws the picture that the main window shows at start until the graph takes
// its place: a bench power supply seen from the front, on a transparent
// ground. Runs on the build machine. Only shapes are drawn, no text, so it
// needs no fonts and no display, and the same sources give the same file.
//
// Usage: mkzobrazok <output.png>
// The result is a 477 x 208 PNG with 8 bits per channel and an alpha channel
// (colour type 6), not interlaced.

#include "supplyparts.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QString>

#include <cstdio>

namespace {

using drawing::DrawDigit;
using drawing::DrawKnob;
using drawing::DrawShadedBox;
using drawing::DrawTerminal;

constexpr int PictureWidth = 477;
constexpr int PictureHeight = 208;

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
