#pragma once
// The graph window: a borderless frame that the main window embeds, around
// the plot that PaintGraph draws. A click pauses and resumes the plot; while
// paused the history scroll bar and the wheel page back through the stored
// points, and the mouse reads the values under the cursor.

#include "platform/windowmessages.h"
#include "ui_ngraff.h"

#include <QWidget>

class TNgrafF : public QWidget, public Ui::TNgrafF {
    Q_OBJECT
public:
    explicit TNgrafF(QWidget* parent = nullptr);
    ~TNgrafF() override;

    // Entry for every new graph point. While running, the picture is drawn
    // for the next frame that shows it, not for every point.
    void RefreshGraph();
    // Draws the picture if new points or the cursor wait for it; true when
    // the drawing posted the cursor's readout, which the frame should wait
    // for. The window's frames call it before they show the graph.
    bool PaintIfDue();

    void FormShow();
    void FormChangeBounds();
    void FormWindowStateChange();
    void GrafIMClick();
    void GrafIMMouseMove(int x);
    void GrafIMMouseLeave();
    void GrafIMMouseWheelDown();
    void GrafIMMouseWheelUp();
    void GrafHistScBChange();
    void GraphMessage(WindowMessage* message);

protected:
    void customEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void FormCreate();
    void MakeConnections();
    // Draws the picture now; true when it posted the cursor's readout.
    bool Paint();
    // Has the picture drawn before the graph is next shown.
    void RequestPaint();

    WindowHandle m_handle = 0;
    bool m_paintDue = false;
};

extern TNgrafF* NgrafF;
