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

    // Entry for every new graph point.
    void RefreshGraph();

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

    WindowHandle m_handle = 0;
};

extern TNgrafF* NgrafF;
