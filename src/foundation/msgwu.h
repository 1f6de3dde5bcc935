#pragma once
// The hidden message window and the warning box of the measurement writer.

#include "platform/windowmessages.h"
#include "ui_msgwu.h"

#include <QString>
#include <QWidget>

// The main window's caption as it stood at the window's creation. Written on
// the GUI thread during start-up under CommandLock; other threads copy it
// under CommandLock.
extern QString MainCaption;

// Application-modal warning box (one OK button, exclamation icon) titled
// MainCaption. From another thread the box is shown on the GUI thread and the
// call returns when it has been closed.
void ShowMsgBox(const QString& text);

// A frameless, disabled window outside the taskbar that start-up creates last
// and keeps hidden; it receives no messages.
class TWTevraMsg : public QWidget, public Ui::TWTevraMsg {
    Q_OBJECT
public:
    explicit TWTevraMsg(QWidget* parent = nullptr);
    ~TWTevraMsg() override;

    // Its window handle; kept here, not in the shared state.
    WindowHandle Handle = 0;
};

extern TWTevraMsg* WTevraMsg;
