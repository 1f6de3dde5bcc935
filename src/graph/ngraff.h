#pragma once
// The graph window: a frameless window that the main window embeds, and the
// receiver of GraphMsg.

#include "platform/windowmessages.h"
#include "ui_ngraff.h"

#include <QWidget>

class TNgrafF : public QWidget, public Ui::TNgrafF {
    Q_OBJECT
public:
    explicit TNgrafF(QWidget* parent = nullptr);
    ~TNgrafF() override;

protected:
    void customEvent(QEvent* event) override;

private:
    void FormCreate();
    void GraphMessage(WindowMessage* message);
};

extern TNgrafF* NgrafF;
