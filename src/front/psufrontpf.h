#pragma once
// The main window (front panel). Its components are public members named as
// in its layout, so that start-up and the other windows reach them directly.
// The handlers are spread over files by concern: psufrontpf.cpp (construction
// and connections), psufrontpf_life.cpp (creation, showing, closing, theme and
// the Settings menu commands), psufrontpf_messages.cpp (FrontMsg),
// psufrontpf_devinfo.cpp (device information and titles) and
// psufrontpf_setvalues.cpp (set values).

#include "platform/windowmessages.h"
#include "ui_psufrontpf.h"

#include <QMainWindow>

class QFileDialog;
class QKeyEvent;
class QTimer;
class QToolButton;

class TPsuFrontpF : public QMainWindow, public Ui::TPsuFrontpF {
    Q_OBJECT
public:
    explicit TPsuFrontpF(QWidget* parent = nullptr);
    ~TPsuFrontpF() override;

    // Components the layout file cannot hold.
    QTimer* HlavnyCasovac;     // main timer, 100 ms, disabled until the first show
    QFileDialog* SaveDialog1;  // timing files
    QFileDialog* OpenDialog1;
    QToolButton* timerinfButton; // shows timerinfMN at the right end of the menu bar

    // The client area is everything below the menu bar: the central widget
    // and the status bar. Component positions count from its top left.
    int ClientHeight() const;
    void SetClientHeight(int height);

    // The vendor name under which the platform keeps per-user settings.
    static QString GetVendorName();

    // Life cycle.
    void FormCreate();
    void FormShow();
    bool FormCloseQuery();
    void AppEndSession();
    void FormDestroy();

    // Menu commands and small handlers.
    void opendatadirmnClick();
    void exitmnClick();
    void commmnClick();
    void connectmiClick();
    void vatittlemnClick();
    void psuinfostDblClick();
    void nastvoltExecute();
    void nastprudExecute();
    void FormKeyDown(QKeyEvent* key);
    void FormKeyUp(QKeyEvent* key);

    // Messages and device information.
    void FrontMessage(WindowMessage* message);
    void ShowDeviceInfo();

protected:
    void customEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void MakeConnections();
    int MenuBarHeight() const;
    void AnchorTabInfo(int centralHeight);
    void LinkStarted();
    void LinkEnded();
    void SyncDmmZero();
    void CountdownPass(int code, qint64 passesLeft, int sleepMs);
};

extern TPsuFrontpF* PsuFrontpF;
