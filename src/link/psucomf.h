#pragma once
// The communication window: connection settings, and the one receiver of
// CommMsg. Its components are public members named as in its layout.

#include "platform/windowmessages.h"
#include "ui_psucomf.h"

#include <QMainWindow>

class Tpsucomf : public QMainWindow, public Ui::Tpsucomf {
    Q_OBJECT
public:
    explicit Tpsucomf(QWidget* parent = nullptr);
    ~Tpsucomf() override;

protected:
    void customEvent(QEvent* event) override;

private:
    void FormCreate();
    void CommMessage(WindowMessage* message);
};

extern Tpsucomf* psucomf;
