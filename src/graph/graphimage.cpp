#include "graph/graphimage.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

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

const QFont& TGraphImage::PictureFont()
{
    const qreal ratio = PixelRatio();
    if (ratio == 1)
        return CanvasFont;
    if (m_pictureFontRatio != ratio || m_pictureFontOf != CanvasFont) {
        m_pictureFontOf = CanvasFont;
        m_pictureFontRatio = ratio;
        m_pictureFont = CanvasFont;
        if (CanvasFont.pointSizeF() > 0)
            m_pictureFont.setPointSizeF(CanvasFont.pointSizeF() * ratio);
        else if (CanvasFont.pixelSize() > 0)
            m_pictureFont.setPixelSize(qRound(CanvasFont.pixelSize() * ratio));
    }
    return m_pictureFont;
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
    const QSize needed = PictureSize();
    const bool covered = Picture.width() >= needed.width() && Picture.height() >= needed.height()
                         && !Picture.hasAlphaChannel();
    if (testAttribute(Qt::WA_OpaquePaintEvent) != covered)
        setAttribute(Qt::WA_OpaquePaintEvent, covered);
}

void TGraphImage::paintEvent(QPaintEvent*)
{
    m_painting = true;
    emit AboutToPaint();
    m_painting = false;
    if (Picture.isNull())
        return;
    // One pixel of the picture to each of the screen's; the painter draws
    // only what the event asks for.
    QPainter painter(this);
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(Picture.size()) / PixelRatio()), Picture);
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
    emit MouseMove(static_cast<int>(std::floor(event->localPos().x() * PixelRatio())));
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
