// The timed program: the evaluation at each displayed reading, start and stop,
// restart, the set position, and the main timer that shows the program's
// state.
#include "front/psufrontpf.h"

#include "foundation/msgcodes.h"
#include "foundation/qocommon.h"
#include "foundation/qoinput.h"
#include "front/framegate.h"
#include "front/peerwindows.h"
#include "front/programrun.h"
#include "front/qofront.h"
#include "front/setvalues.h"
#include "front/shownsteps.h"
#include "front/steptable.h"
#include "front/widgetprops.h"
#include "platform/numtext.h"
#include "platform/tickclock.h"

#include <QMessageBox>
#include <QTimer>

#include <vector>

using namespace front;

namespace {

constexpr TColor FailedColor = 0x0000FF;
constexpr TColor RunningColor = 0x00FFFF;
constexpr TColor FinishedColor = 0xFFFF80;

QString ActiveLineText(int row)
{
    return QStringLiteral("Active line: ") + QString::number(row);
}

QString HeldStepText(int row, double volt, double amp)
{
    return Format(QStringLiteral(" Step %d is beyond what the model takes: sent as %.3f V "
                                 "and %.3f A "),
                  {row, volt, amp});
}

} // namespace

void TPsuFrontpF::MakeProgramConnections()
{
    connect(statstopmenu, &QAction::triggered, this, &TPsuFrontpF::statstopmenuClick);
    connect(restartm, &QAction::triggered, this, &TPsuFrontpF::restartmClick);
    connect(setactualmn, &QAction::triggered, this, &TPsuFrontpF::setactualmnClick);
    connect(HlavnyCasovac, &QTimer::timeout, this, &TPsuFrontpF::HlavnyCasovacTimer);
}

void TPsuFrontpF::EvaluateProgram()
{
    RunProgramEvaluation(false, true);
}

// takeValues false: the program is shown (grid, active row, labels), but its
// active step does not become the set values, and nothing is sent.
void TPsuFrontpF::RunProgramEvaluation(bool restart, bool takeValues)
{
    // Only cells whose text differs are written: an evaluation of a long
    // program costs a few cell writes, not thousands.
    const int rows = qMin(GridRowCount(vacurvesg), MaxStepGridRows) - 1;
    std::vector<QString> runtime = m_shownGrid->ShowSteps(StepTable, rows);

    ProgramState state;
    state.clock = ProgramClockShown;
    state.running = ProgramRunning;
    state.finished = ProgramFinished;
    state.activeLine = ActiveLine;
    state.lastActivatedLine = LastActivatedLine;
    state.restartAtEnd = CommRestartAtEndTicked();
    const qint32 shownLine = ActiveLine;

    const ProgramEvaluation result = restart
        ? RestartProgramSteps(StepTable, rows, runtime, state)
        : EvaluateProgramSteps(StepTable, rows, runtime, state);

    for (const ProgramAction& action : result.actions) {
        switch (action.kind) {
        case ProgramAction::Kind::Activate:
            ActivateProgramLine(action.row, takeValues && action.apply, action.slow, takeValues);
            break;
        case ProgramAction::Kind::Restart:
            BeginProgramRestart();
            break;
        case ProgramAction::Kind::RestartApply:
            ProgramRunning = action.running;
            OutputShownOn = action.running;
            ApplyProgramValues();
            break;
        }
    }

    ActiveLine = state.activeLine;
    if (takeValues)
        LastActivatedLine = state.lastActivatedLine;
    ProgramFinished = state.finished;
    // The output state is not the evaluation's to change: start, stop and
    // restart switch it with a command of their own, and a program that ends
    // leaves the output as the instrument has it.
    ProgramRunning = state.running;

    m_shownGrid->ShowRuntime(runtime);
    restimel->setText(DurationToStr(ClampedSeconds(result.timeLeft)));
    tottimel->setText(DurationToStr(ClampedSeconds(result.total)));
    // The colours of the rows follow the active line.
    if (ActiveLine != shownLine)
        vacurvesg->viewport()->update();
}

void TPsuFrontpF::ActivateProgramLine(int row, bool apply, bool slow, bool takeValues)
{
    ActiveLine = row;
    const QString line = ActiveLineText(row);
    // Every evaluation activates the line again; a hint set anew is
    // announced to the whole window even when it reads the same.
    if (vacurla->toolTip() != line)
        vacurla->setToolTip(line);
    curveposmn->setText(line);
    if (vacurvesg->currentRow() != row - 1)
        vacurvesg->setCurrentCell(row - 1, qMax(vacurvesg->currentColumn(), int(RuntimeColumn)));

    // What the model cannot take is held, and the step shows what it gets;
    // the table keeps the values as stored.
    const ProgramStep& step = StepTable[row];
    const double volt = HeldSetValue(step.Volt, DisplayMaxVolt);
    const double amp = HeldSetValue(step.Ampe, DisplayMaxAmp);
    vacurla->setText(Format(QStringLiteral("%6.3fV %6.3fA"), {volt, amp}));
    if (!takeValues)
        return;
    SetVoltage = volt;
    SetCurrent = amp;
    const QString voltText = Format(QStringLiteral("%.3f"), {volt});
    const QString ampText = Format(QStringLiteral("%.3f"), {amp});
    // An unchanged text is not written again: that would move the cursor
    // of an edit being worked in.
    if (volted->text() != voltText)
        volted->setText(voltText);
    if (amped->text() != ampText)
        amped->setText(ampText);
    BarsSetByCode = true;
    voltsb->setValue(BarPositionOf(volt, VoltBarScale));
    ampssb->setValue(BarPositionOf(amp, AmpBarScale));
    BarsSetByCode = false;

    if (!apply)
        return;
    // Both of the step's values are where a slow change is to end.
    ApplySetValuesAs(slow ? SetApplication::SlowToStep : SetApplication::AtOnce);
    if (volt != step.Volt || amp != step.Ampe)
        frontstb->showMessage(HeldStepText(row, volt, amp));
}

void TPsuFrontpF::ShowStepGrid()
{
    tabInfo->setCurrentWidget(Tabcurve);
    vacurvesg->setFocus();
}

void TPsuFrontpF::BeginProgramRestart()
{
    ShowStepGrid();
    SendMessage(CommHandle, CommMsg, cmResetProgramClock, 0);
    ProgramClockShown = 0;
    LastActivatedLine = -1;
    ActiveLine = -1;
    ProgramRunning = true;
    ProgramFinished = false;
}

// Start, stop and restart send the output state just decided with the active
// step's values. The activation has just sent them, at once or as a slow
// change that ends on them; such a change runs on, and only the output state
// goes with its current step.
void TPsuFrontpF::ApplyProgramValues()
{
    ApplySetValuesAs(SetApplication::OutputState);
}

void TPsuFrontpF::statstopmenuClick()
{
    ProgramFinished = false;
    ShowStepGrid();
    LastStatusWord = LastStatusWordRedraw;
    ProgramRunning = !ProgramRunning;
    LastActivatedLine = -1;
    EvaluateProgram();
    // On while the program runs, off otherwise, with the active step's values.
    OutputShownOn = ProgramRunning;
    ApplyProgramValues();
    Delay(200);
    PostMessage(CommHandle, CommMsg, cmResendCommand, 0);
}

void TPsuFrontpF::restartmClick()
{
    RunProgramEvaluation(true, true);
}

void TPsuFrontpF::setactualmnClick()
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Warning - Reset position!"),
                    QStringLiteral("Do you want to set current line as actual position in the "
                                   "program?"),
                    QMessageBox::Yes | QMessageBox::No, this);
    if (box.exec() != QMessageBox::Yes)
        return;

    const int rows = GridRowCount(vacurvesg) - 1;
    const int row = qMin(vacurvesg->currentRow() + 1, rows);
    const qint32 shownLine = ActiveLine;
    ActiveLine = row;
    const QString line = ActiveLineText(row);
    vacurla->setToolTip(line);
    curveposmn->setText(line);
    const qint32 start = ClampedSeconds(DurationSum(StepTable, 1, row - 1));
    if (row > 0) {
        for (int r = rows; r >= row; --r)
            SetGridCell(vacurvesg, RuntimeColumn, r, WaitingMark);
    }
    SendMessage(CommHandle, CommMsg, cmSetProgramClock, start);
    restimel->setText(DurationToStr(start));
    if (ActiveLine != shownLine)
        vacurvesg->viewport()->update();
}

// True when the panel changed.
bool TPsuFrontpF::ShowProgramStatus(const QString& caption, TColor color, bool defaultColor)
{
    bool changed = false;
    if (runpan->text() != caption) {
        runpan->setText(caption);
        changed = true;
    }
    // A palette write re-polishes the panel; ten ticks a second only write
    // what changed.
    if (defaultColor) {
        if (runpan->autoFillBackground()) {
            SetDefaultColor(runpan);
            changed = true;
        }
    } else if (!runpan->autoFillBackground() || ColorOf(runpan) != color) {
        SetColor(runpan, color);
        changed = true;
    }
    return changed;
}

void TPsuFrontpF::HlavnyCasovacTimer()
{
    if (!FrontShown)
        return;
    m_lastMainTick = TickCount64();
    bool changed = false;
    QString runTime = DurationToFixedStr(ProgramClockShown);
    if (Tag(connectmi) == 2) {
        // No link: a program that was running has failed; otherwise the
        // panel keeps what it showed.
        if (ProgramRunning)
            changed |= ShowProgramStatus(QStringLiteral("FAILED"), FailedColor, false);
    } else if (ProgramRunning) {
        changed |= ShowProgramStatus(QStringLiteral("Running..."), RunningColor, false);
    } else if (ProgramFinished) {
        ShowProgramStatus(QStringLiteral("Done."), FinishedColor, false);
        runTime = QStringLiteral("?s");
        // The device keeps the last step's output state; the indicator
        // follows it again, at every tick.
        LastStatusWord = LastStatusWordRedraw;
        changed = true;
    } else {
        changed |= ShowProgramStatus(QStringLiteral("Stopped!"), 0, true);
    }
    const QString startStop = ProgramRunning ? QStringLiteral("S&TOP") : QStringLiteral("S&TART");
    if (runtimem->text() != runTime || statstopmenu->text() != startStop
        || singlemeasuremn->isEnabled() != MeasurePaused) {
        runtimem->setText(runTime);
        statstopmenu->setText(startStop);
        singlemeasuremn->setEnabled(MeasurePaused);
        changed = true;
    }

    if (FirstTimerTick) {
        ShowSplashPicture();
        FirstTimerTick = false;
        changed = true;
    }
    // A tick that changed nothing will change nothing until something
    // happens: the timer rests rather than waking the program ten times a
    // second for no work.
    if (!changed && HlavnyCasovac->isActive()) {
        HlavnyCasovac->stop();
        m_mainTimerResting = true;
    }
}

// Everything the tick shows changes in a handler of the GUI thread, and
// every such handler runs for input from the window system or for a window
// message (a reading, the link's start and end, a countdown); a published
// program clock comes with a reading. So either of them starts a resting
// timer again, and its next tick is at most 100 ms after the change, as
// with a timer that never stopped. Readings see to it themselves, after
// they have been handled (TickWithReading).
void TPsuFrontpF::WakeMainTimer(const QEvent* event)
{
    if (!m_mainTimerResting)
        return;
    const int type = event->type();
    if (type == FrontMsg) {
        const qint64 code = static_cast<const WindowMessage*>(event)->wparam();
        if (code == fmShowReading || code == fmProcessReading || code == fmNewGraphPoint)
            return;
    }
    // Not every event from the window system is input: the paints of each
    // frame are too, and they change nothing the tick shows.
    if (IsUserInput(event) || type == FrontMsg || type == CommMsg || type == GraphMsg) {
        m_mainTimerResting = false;
        HlavnyCasovac->start();
    }
}

// While readings come, the tick rides on them: a reading handled a tick or
// more after the last tick runs it at once, so the thread wakes for the
// readings and not once more for the tick. What the tick shows appears with
// the next frame, and frames come with the shown readings, so a tick at
// each of them shows all there is to show; between them nothing changes
// what it shows but a reading, input or a message, and each of those brings
// a tick again. So the timer rests after such a tick; a reading too soon
// after the last tick wakes it, as any message does. Readings that come
// together (a batch from the link) tick once, with the last of them: a tick
// with the first would find the others too soon and wake the timer for a
// tick of its own a moment later, to show what the last one brought.
void TPsuFrontpF::TickWithReading(bool batchGoesOn)
{
    // Not yet started (the window has not been shown).
    if (!m_mainTimerResting && !HlavnyCasovac->isActive())
        return;
    // What follows in the batch sees to the tick: a later reading ticks
    // with itself, any other message wakes the timer (WakeMainTimer).
    if (batchGoesOn)
        return;
    if (TickCount64() - m_lastMainTick < HlavnyCasovac->interval()) {
        m_mainTimerResting = false;
        if (!HlavnyCasovac->isActive())
            HlavnyCasovac->start();
        return;
    }
    HlavnyCasovacTimer();
    HlavnyCasovac->stop();
    m_mainTimerResting = true;
}
