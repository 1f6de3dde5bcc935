#pragma once
// The communication window: connection settings, the console, raw commands,
// the options menu and the adjustment page; and the one receiver of CommMsg.
// Its components are public members named as in its layout.
//
// Split by concern: psucomf.cpp (window, messages, connect and disconnect),
// psucomf_console.cpp (console and raw commands), psucomf_requests.cpp (the
// command slot), psucomf_adjust.cpp (adjustment page).

#include "platform/windowmessages.h"
#include "ui_psucomf.h"

#include <QMainWindow>
#include <QRect>
#include <QTimer>
#include <QVector>

#include <atomic>

class QKeyEvent;
class QLabel;
class QLineEdit;

class Tpsucomf : public QMainWindow, public Ui::Tpsucomf {
    Q_OBJECT
public:
    explicit Tpsucomf(QWidget* parent = nullptr);
    ~Tpsucomf() override;

    // Appends one time-stamped entry to the console.
    void AddLogLine(const QString& text);
    // Lines the console holds, as its widget counts them (0 when empty).
    int ConsoleLineCount() const;

    // Queues the set values for the link; nothing without a running link.
    void SendSetValues();
    // Queues line-feed separated commands, each answered by one reply line.
    void QueueCommandLines(const QString& lines);

    // Shows the multimeter math values and marks those in use.
    void ShowDmmMath();

    // The caption label above each labelled edit of the adjustment page.
    QLabel* EditCaption(const QLineEdit* edit) const;

signals:
    // "&Save Program Configuration!": the main window saves its settings.
    void SaveConfigurationRequested();

protected:
    void customEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // psucomf.cpp
    void MakeConnections();
    void FormCreate();
    void FormShow();
    void FormDestroy();
    void CommMessage(WindowMessage* message);
    void connectbClick();
    void disconnectbClick();
    void saveccfgmnClick();
    void MenuItem2Click();
    void InstallHintFilter();
    void ShowHintOf(QWidget* widget);
    // A control that follows the window's right or bottom edge.
    struct Anchored {
        QWidget* widget;
        QRect designRect;
        bool movesRight; // keeps its width, follows the right edge
        bool widens;     // left edge stays, right edge follows
        bool deepens;    // top edge stays, bottom edge follows
    };
    void RecordAnchors();
    void FollowPageSize();

    // psucomf_console.cpp
    void sendbClick();
    bool ScpiCmdCBKeyPress(QKeyEvent* key);
    void ScpiCmdCBCompletionOffered(const QString& entry);
    void DropOfferedCompletion();
    void clearlogmnClick();
    void LogMemoDblClick();

    // psucomf_requests.cpp
    void MeasureNow();
    void StatisticsCleared();
    void RetryMeasureNow();
    void getdataClick();
    void measautomnClick(bool checked);
    void logingmiClick(bool checked);

    // psucomf_adjust.cpp
    void RefreshAdjustmentPage();
    bool saveveryedKeyPress(QKeyEvent* key);
    bool AddGraphDelayKeyPress(QKeyEvent* key);
    bool DmmZeroLEKeyPress(QKeyEvent* key);
    bool DmmXmLEKeyPress(QKeyEvent* key);
    bool DmmBlusLEKeyPress(QKeyEvent* key);
    bool dmmMathUnitLEKeyPress(QKeyEvent* key);
    bool DmmNumberKeyPress(QLineEdit* edit, QKeyEvent* key, std::atomic<double>& value,
                           double fallback);
    void VoltAuroRangeCBChange(bool checked);
    bool AdjustmentKeyPress(QObject* watched, QKeyEvent* key);

    QVector<Anchored> m_anchors;
    // The command line as the list's completion last left it, and how much
    // of it was typed.
    QString m_offeredCompletion;
    int m_typedLength = 0;
    // Waits for the link to take what the slot holds before a requested
    // measurement goes in behind it.
    QTimer m_measureRetry;
};

extern Tpsucomf* psucomf;
