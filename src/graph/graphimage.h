#pragma once
// The image control of the graph window: shows its picture at natural size
// from the top left, never stretched, and reports clicks, mouse moves, the
// mouse leaving and wheel steps.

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

    // The bitmap that the painter draws into; ShowPicture() shows it.
    QImage Picture;
    // The font of the bitmap's canvas.
    QFont CanvasFont;

signals:
    // Each paint of the image starts here: the last moment to draw the
    // picture it shows.
    void AboutToPaint();
    void Click();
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

    bool m_pressed = false;
    bool m_painting = false;
    int m_wheelRest = 0; // eighths of a degree not yet turned into a step
};
