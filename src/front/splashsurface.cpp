#include "front/splashsurface.h"

#include <QBackingStore>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>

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

// Every control above the surface paints over the drawing, transparent parts
// and all, from its first painting on.
QRegion TSplashSurface::FirstShown() const
{
    QRegion shown(DrawnPart(m_canvas));
    const auto controls =
        parentWidget()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (const QWidget* control : controls) {
        if (control != this && control->isVisible())
            shown -= control->geometry();
    }
    return shown;
}

// Every repaint of a control above the surface repaints the surface there
// first. The first one on the screen shows the drawing; the first later one
// that paints over any of it takes all of it away, so that no fragment of it
// stays in a gap between controls where nothing else would ever paint. A
// rendering elsewhere (a grab) shows what the screen holds and changes
// nothing.
void TSplashSurface::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    QBackingStore* store = backingStore();
    const bool onScreen = store && painter.paintEngine()
        && painter.paintEngine()->paintDevice() == store->paintDevice();
    if (!onScreen) {
        painter.setClipRegion(event->region() & (m_painted ? m_shown : FirstShown()));
        painter.drawImage(0, 0, m_canvas);
        return;
    }
    if (!m_painted) {
        m_painted = true;
        m_drawn = DrawnPart(m_canvas);
        m_shown = event->region() & FirstShown();
        painter.setClipRegion(m_shown);
        painter.drawImage(0, 0, m_canvas);
    } else if (event->region().intersects(m_drawn)) {
        m_shown = QRegion();
    }
    // Nothing of the drawing left: neither its memory nor its place under
    // every repaint is needed any more. Going, the surface has its whole
    // area repainted, which takes the rest of the drawing off the screen.
    if (m_shown.isEmpty())
        deleteLater();
}
