#pragma once
// The main window's own surface for the one drawing made on it at start: a
// transparent layer under every control of the client area that shows what
// was drawn into it. Nothing else paints into it, and whatever lies above it
// (the embedded graph, once shown) covers it.

#include <QImage>
#include <QWidget>

class TSplashSurface : public QWidget {
public:
    // Covers the parent's area as it is now, below all of its children.
    explicit TSplashSurface(QWidget* parent);
    QImage& canvas() { return m_canvas; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_canvas;
    // The part of the canvas that holds the drawing, found at the first paint.
    QRect m_drawn;
    bool m_drawnKnown = false;
};
