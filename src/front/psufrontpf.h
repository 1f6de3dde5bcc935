#pragma once
// The main window (front panel). Its components are public members named as
// in its layout, so that start-up and the other windows reach them directly.
// The handlers are spread over files by concern: psufrontpf.cpp (construction
// and connections), psufrontpf_life.cpp (creation, showing, closing, theme and
// the Settings menu commands), psufrontpf_messages.cpp (FrontMsg),
// psufrontpf_devinfo.cpp (device information and titles),
// psufrontpf_display.cpp (readings and statistics), psufrontpf_setvalues.cpp
// (set values and output), psufrontpf_steps.cpp (step grid),
// psufrontpf_program.cpp (timed program and main timer), psufrontpf_dmm.cpp
// (the multimeter panel), psufrontpf_layout.cpp (layouts and view options),
// psufrontpf_graph.cpp (the graph's options) and psufrontpf_about.cpp (about
// box, maker's page, start picture and the slow-change item).

#include "foundation/qocommon.h"
#include "front/statistics.h"
#include "platform/windowmessages.h"
#include "ui_psufrontpf.h"

#include <QMainWindow>

enum class HandOver;
class IniFile;
struct PublishedReading;
class QFileDialog;
class QKeyEvent;
class QLineEdit;
class QStyleOptionViewItem;
class QTimer;
class QToolButton;
class QUrl;

namespace front {
struct ReadingValues;
enum class SetApplication;
class ShownStepGrid;
}

class TPsuFrontpF : public QMainWindow, public Ui::TPsuFrontpF {
    Q_OBJECT
public:
    explicit TPsuFrontpF(QWidget* parent = nullptr);
    ~TPsuFrontpF() override;

    // Components the layout file cannot hold.
    QTimer* HlavnyCasovac;     // main timer, 100 ms, disabled until the first show
    // Timing files; made at their first use.
    QFileDialog* SaveDialog1 = nullptr;
    QFileDialog* OpenDialog1 = nullptr;
    QToolButton* OutputButton;   // shows OutputMN at the right end of the menu bar
    QToolButton* timerinfButton; // shows timerinfMN beside it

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

    // Configuration file (psufrontpf_config.cpp): loaded once by start-up,
    // saved on the user's request.
    void LoadConfiguration();
    void SaveConfiguration();
    // Timing files (psufrontpf_timing.cpp).
    void readtimingmnClick();
    void savetimesmnClick();
    void saveasmnClick();

    // Menu commands and small handlers.
    void opendatadirmnClick();
    // Opens a folder or page with the desktop's opener; where the desktop
    // has none, the status bar names `what` for the user to open by hand.
    void OpenWithDesktop(const QUrl& url, const QString& what);
    void exitmnClick();
    void commmnClick();
    void connectmiClick();
    void vatittlemnClick();
    void psuinfostDblClick();
    void FormKeyDown(QKeyEvent* key);
    void FormKeyUp(QKeyEvent* key);

    // Readings and statistics: the published reading, or one that waited
    // for the main window with its own values. Only a processed reading
    // (`show` false) goes to the measurement log. A reading that a later one
    // of its batch follows (`followed`) is counted and logged, but what it
    // would show is held: the later one shows its own over it, and if that
    // one shows nothing, the held display is shown before anything else
    // runs (ShowHeldDisplay).
    void ShowMeasurement(bool show, qint32 commTime);
    void ShowMeasurement(const PublishedReading& reading, bool show, qint32 commTime,
                         bool followed = false);
    void ShowHeldDisplay();
    void clearstatmnClick();
    void CrearDMMStatMNClick();
    void statLBDblClick();
    void spointslClick();
    void sruntimeDblClick();

    // Set values and output. The key handlers see each typed character and
    // may replace it; a null character drops the key.
    void voltedKeyPress(QChar& key);
    void ampedKeyPress(QChar& key);
    void voltsbChange();
    void ampssbChange();
    void voltedMouseWheelUp();
    void voltedMouseWheelDown();
    void ampedMouseWheelUp();
    void ampedMouseWheelDown();
    void voltedEnter();
    void voltedExit();
    void ampedEnter();
    void ampedExit();
    void nastvoltExecute();
    void nastprudExecute();
    void ApplySetValues(bool slow);
    // The next step of a running slow change, made at each displayed reading.
    void NextSlowStep();
    void ApplyOutputState();
    void OutputMNClick();
    void outputClick();
    void singlemeasuremnClick();

    // Messages and device information.
    void FrontMessage(WindowMessage* message);
    void ShowDeviceInfo();

    // Step grid. Rows count the title row, so the first step is row 1.
    // ReadStepTable reads every step row into StepTable, each cell that does
    // not show the table's value (ReadStepCells); on a V or A cell that is
    // not a number it stops there, tells the user why in a box and returns
    // false, and the caller's operation (a save) is not to go on.
    bool ReadStepTable();
    QColor vacurvesgPrepareCanvas(int column, int row) const;
    void vacurvesgKeyPress(QChar& key);
    void vacurvesgSelectCell(int column, int row);
    void vacurvesgSetEditText(int column, int row, const QString& text);
    void vacurvesgValidateEntry(int column, int row);
    void vacurvesgDblClick();
    void insertvaClick();
    void appendvaClick();
    void deletevaClick();

    // Timed program and main timer.
    void EvaluateProgram();
    void statstopmenuClick();
    void restartmClick();
    void setactualmnClick();
    void HlavnyCasovacTimer();

    // About box, maker's page, start picture and the slow-change item.
    void aboutmnClick();
    void ShowAbout();
    void tevraMNClick();
    void ShowSplashPicture();
    void animateMNClick();

    // The multimeter panel.
    void dmmFuncRGClick();
    void dmmRangRGClick();
    void dmmZeroTBClick();
    void tabdmmEnter();
    void ThermistorCalcMNClick();
    void DMMfiltMNClick();
    void infoDMMClick();
    void SyncDmmFunctionRadio();
    void SyncDmmRangeRadio();
    void LoadDmmRangeList(int function);
    void RestoreDmmFunction();
    void RestoreDmmRange();

    // Measurement log (psufrontpf_log.cpp).
    // A reading taken now, or at tick and time.
    void AppendLogRecord(double volt, double amp, double dmmValue, qint32 status,
                         const BoundedText<4>& dmmUnit);
    void AppendLogRecord(double volt, double amp, double dmmValue, qint32 status,
                         const BoundedText<4>& dmmUnit, qint64 tick, TDateTime time);
    void FlushLog();
    // Hands the log to the measurement writer and shows the result.
    void SaveLogAndShow(HandOver handOver);

    // Layouts and view options.
    void narrowMNClick();
    void wideMNClick();
    void FormChangeBounds();
    void FormResize();
    void FormDblClick();
    // Styles one cell of StatSG before it is drawn; row 0 is the title row.
    void StatSGPrepareCanvas(int col, int row, QStyleOptionViewItem& canvas) const;
    void cur_filter_mnClick();

    // The graph's options.
    void fixedscalemnClick();
    void adaptfixmnClick();
    void ClerGraphMNClick();
    void runpanClick();
    void statvClick();
    void stataClick();
    void statpClick();
    void statrClick();
    void statDMMClick();

protected:
    void customEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The controls and scale of one set value (voltage or current).
    struct SetSide;
    SetSide VoltSide();
    SetSide AmpSide();

    void MakeConnections();
    void SetUpDmmPanel();
    void HookSetEdit(QLineEdit* edit, void (TPsuFrontpF::*keyPress)(QChar&),
                     void (TPsuFrontpF::*wheelUp)(), void (TPsuFrontpF::*wheelDown)(),
                     void (TPsuFrontpF::*enter)(), void (TPsuFrontpF::*exit)());
    void SetEditKeyPress(const SetSide& side, QChar& key);
    void SetBarChange(const SetSide& side);
    void SetEditWheel(const SetSide& side, int positions);
    void ApplySetValuesAs(front::SetApplication how);
    void HoldSetValuesToModel();
    void SendSetValuesNow();
    void ShowOutputState(bool on);
    void FollowReportedOutput(const PublishedReading& reading);
    void ForgetReportedOutput();
    void ShowLimitFlags(qint32 statusWord);
    void ShowStatisticsGrid(double energyWh, double chargeAh);
    void ShowValues(const front::ReadingValues& values);
    void ShowDmmBar(double dmmValue, double dmmRange);
    // What a reading shows besides the value displays: the statistics'
    // colour and count, the bars, the flags, the status texts, the output
    // indicator and the taskbar title.
    struct ReadingDisplay {
        front::ReadingValues values;
        double measAmp = 0;
        bool counted = false; // the statistics took it (not paused)
        bool ohmCounted = false;
        qint32 status = 0;
        qint32 commTime = 0;
        double dmmValue = 0;
        double dmmRange = 0;
    };
    void ShowCountDisplay(const ReadingDisplay& shown);
    void ShowReadingDisplay(const ReadingDisplay& shown);
    int MenuBarHeight() const;
    void ApplyDisplayFonts();
    QFileDialog* TimingDialog(bool save);
    void ShowCurveSection(const IniFile& ini);
    bool WriteTimingFile(const QString& path);
    void AnchorTabInfo(int centralHeight);
    void LinkStarted();
    void LinkEnded();
    void SyncDmmZero();
    void CountdownPass(int code, qint64 passesLeft, int sleepMs);

    void SetUpStepGrid();
    int CurrentStepRow() const;
    void RenumberSteps();
    void ShowTotalTime();
    bool RefusedWhileRunning();
    void MakeProgramConnections();
    void MakeAboutConnections();
    void RunProgramEvaluation(bool restart, bool takeValues);
    void ActivateProgramLine(int row, bool apply, bool slow, bool takeValues);
    void ShowStepGrid();
    void BeginProgramRestart();
    void ApplyProgramValues();
    bool ShowProgramStatus(const QString& caption, TColor color, bool defaultColor);
    void WakeMainTimer(const QEvent* event);
    void TickWithReading(bool batchGoesOn);

    void MakeLayoutConnections();
    void MakeGraphConnections();
    void SetMaximizeButton(bool shown);
    void NewGraphPoint();

    // The main timer found nothing to do and stopped until something may
    // give it work again (WakeMainTimer).
    bool m_mainTimerResting = false;
    // When the main timer last ticked.
    qint64 m_lastMainTick = 0;
    // The step grid as the last program evaluation left it; a child of the
    // grid.
    front::ShownStepGrid* m_shownGrid = nullptr;
    // A reading's display held for a later reading of its batch.
    ReadingDisplay m_heldDisplay;
    bool m_displayHeld = false;
    // A multimeter reading has been shown, so the multimeter panel holds
    // what an instrument reported (or what the user chose since).
    bool m_dmmPanelReported = false;
    // The output state the readings last reported (1 on, 0 off), -1 before
    // the first reading of a link; and the tick of the newest reading that
    // the output state followed.
    int m_reportedOutput = -1;
    qint64 m_followedTick = 0;
};

extern TPsuFrontpF* PsuFrontpF;
