#include "front/splashsurface.h"

#include <QPainter>
#include <QPaintEvent>

TSplashSurface::TSplashSurface(QWidget* parent)
    : QWidget(parent), m_canvas(parent->size(), QImage::Format_ARGB32_Premultiplied)
{
    setObjectName(QStringLiteral("SplashSurface"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(parent->rect());
    m_canvas.fill(Qt::transparent);
    lower();
}

namespace {

// The smallest rectangle around the pixels that are not fully transparent.
QRect DrawnPart(const QImage& canvas)
{
    int left = canvas.width(), right = -1, top = canvas.height(), bottom = -1;
    for (int y = 0; y < canvas.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(canvas.constScanLine(y));
        for (int x = 0; x < canvas.width(); ++x) {
            if (qAlpha(line[x]) == 0)
                continue;
            left = qMin(left, x);
            right = qMax(right, x);
            top = qMin(top, y);
            bottom = y;
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace

// Every repaint of a control above the surface repaints the surface there
// first; only where the drawing lies is there anything to blend.
void TSplashSurface::paintEvent(QPaintEvent* event)
{
    if (!m_drawnKnown) {
        m_drawn = DrawnPart(m_canvas);
        m_drawnKnown = true;
    }
    const QRect area = event->rect() & m_drawn;
    if (area.isEmpty())
        return;
    QPainter painter(this);
    painter.drawImage(area, m_canvas, area);
}
