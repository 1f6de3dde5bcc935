#pragma once
// The main window's own surface for the one drawing made on it at start: a
// transparent layer under every control of the client area. The drawing
// appears once, where no control stands, and is gone as soon as anything is
// painted over it afterwards; then the surface removes itself.

#include <QImage>
#include <QRegion>
#include <QWidget>

class TSplashSurface : public QWidget {
public:
    // Covers the parent's area as it is now, below all of its children.
    explicit TSplashSurface(QWidget* parent);
    QImage& canvas() { return m_canvas; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // What the first painting on the screen shows of the drawing.
    QRegion FirstShown() const;

    QImage m_canvas;
    // The part of the drawing still on the screen, once it has been painted.
    QRegion m_shown;
    // Around all of the drawing, shown or not.
    QRect m_drawn;
    bool m_painted = false;
};
