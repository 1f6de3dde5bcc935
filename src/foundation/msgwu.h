#pragma once
// The hidden message window and the warning box of the measurement writer.

#include <QString>
#include <QWidget>

// The main window's caption as it stood at the window's creation.
extern QString MainCaption;

// Modal warning box (one OK button, exclamation icon) titled MainCaption.
// From another thread the box is shown on the GUI thread and the call returns
// when it has been closed.
void ShowMsgBox(const QString& text);

class TWTevraMsg : public QWidget {
    Q_OBJECT
public:
    explicit TWTevraMsg(QWidget* parent = nullptr);
    ~TWTevraMsg() override;
};

extern TWTevraMsg* WTevraMsg;
