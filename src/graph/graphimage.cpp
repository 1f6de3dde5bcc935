#include "graph/graphimage.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace {
// One notch of a common mouse wheel.
constexpr int WheelStep = 120;
} // namespace

TGraphImage::TGraphImage(QWidget* parent) : QWidget(parent)
{
    CanvasFont = font();
    setCursor(Qt::CrossCursor);
    setMouseTracking(true);
    // The picture covers what it reaches; the rest shows the window behind.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void TGraphImage::paintEvent(QPaintEvent* event)
{
    if (Picture.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(event->rect().topLeft(), Picture, event->rect());
}

// A click is a left press and release over the image.
void TGraphImage::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_pressed = true;
}

void TGraphImage::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressed)
        return;
    m_pressed = false;
    if (rect().contains(event->pos()))
        emit Click();
}

void TGraphImage::mouseMoveEvent(QMouseEvent* event)
{
    emit MouseMove(event->pos().x());
}

void TGraphImage::leaveEvent(QEvent*)
{
    emit MouseLeave();
}

// A fine-grained wheel (a touchpad) sends small turns; they add up to whole
// steps, so that one notch moves one point whatever the device.
void TGraphImage::wheelEvent(QWheelEvent* event)
{
    m_wheelRest += event->angleDelta().y();
    while (m_wheelRest >= WheelStep) {
        m_wheelRest -= WheelStep;
        emit MouseWheelUp();
    }
    while (m_wheelRest <= -WheelStep) {
        m_wheelRest += WheelStep;
        emit MouseWheelDown();
    }
    event->accept();
}

void TGraphImage::resizeEvent(QResizeEvent*)
{
    emit Resized();
}
