#pragma once
// The image control of the graph window: shows its picture at natural size
// from the top left, never stretched, and reports clicks, mouse moves, the
// mouse leaving and wheel steps. The picture has the screen's own pixels: on
// a scaled screen it holds as many more as the scale gives, so that its lines
// and text are drawn sharp rather than enlarged.

#include <QFont>
#include <QImage>
#include <QWidget>

class TGraphImage : public QWidget {
    Q_OBJECT
public:
    explicit TGraphImage(QWidget* parent = nullptr);

    // Shows the picture as it is now (drawn while the image paints, it is
    // what this paint shows).
    void ShowPicture();

    // Screen pixels per pixel of the layout.
    qreal PixelRatio() const { return devicePixelRatioF(); }
    // The size in screen pixels that the picture must have to cover the image.
    QSize PictureSize() const { return size() * PixelRatio(); }
    // CanvasFont, scaled as the screen is: text on the picture keeps the size
    // it has in the rest of the window.
    const QFont& PictureFont();

    // The bitmap that the painter draws into; ShowPicture() shows it.
    QImage Picture;
    // The font of the bitmap's canvas.
    QFont CanvasFont;

signals:
    // Each paint of the image starts here: the last moment to draw the
    // picture it shows.
    void AboutToPaint();
    void Click();
    // x is a column of the picture.
    void MouseMove(int x);
    void MouseLeave();
    void MouseWheelDown();
    void MouseWheelUp();
    void Resized();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void UpdateOpacity();

    QFont m_pictureFont;
    QFont m_pictureFontOf;
    qreal m_pictureFontRatio = 0;
    bool m_pressed = false;
    bool m_painting = false;
    int m_wheelRest = 0; // eighths of a degree not yet turned into a step
};
