#pragma once
// The main window (front panel). Its components are public members named as
// in its layout, so that start-up and the other windows reach them directly.

#include "platform/windowmessages.h"
#include "ui_psufrontpf.h"

#include <QMainWindow>

class TPsuFrontpF : public QMainWindow, public Ui::TPsuFrontpF {
    Q_OBJECT
public:
    explicit TPsuFrontpF(QWidget* parent = nullptr);
    ~TPsuFrontpF() override;

    // The vendor name under which the platform keeps per-user settings.
    static QString GetVendorName();

protected:
    void customEvent(QEvent* event) override;

private:
    void FormCreate();
    void AppEndSession();
    void FrontMessage(WindowMessage* message);
};

extern TPsuFrontpF* PsuFrontpF;
