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
    UpdateOpacity();
}

void TGraphImage::ShowPicture()
{
    UpdateOpacity();
    if (!m_painting)
        update();
}

// The picture covers what it reaches; the rest shows the window behind. A
// picture that covers the whole image is all that needs painting there: the
// window and the start picture beneath are not drawn again with each point.
void TGraphImage::UpdateOpacity()
{
    const bool covered = Picture.width() >= width() && Picture.height() >= height()
                         && !Picture.hasAlphaChannel();
    if (testAttribute(Qt::WA_OpaquePaintEvent) != covered)
        setAttribute(Qt::WA_OpaquePaintEvent, covered);
}

void TGraphImage::paintEvent(QPaintEvent* event)
{
    m_painting = true;
    emit AboutToPaint();
    m_painting = false;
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
    UpdateOpacity();
    emit Resized();
}
