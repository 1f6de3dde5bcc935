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

void TSplashSurface::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.drawImage(event->rect(), m_canvas, event->rect());
}
