// Set values and output: the edits, scroll bars, mouse wheel and keyboard
// actions of voltage and current, the slow change, the output toggle and the
// single measurement.
#include "front/psufrontpf.h"

#include "foundation/msgcodes.h"
#include "foundation/qocommon.h"
#include "foundation/qoinput.h"
#include "front/eventhook.h"
#include "front/qofront.h"
#include "front/setvalues.h"
#include "front/widgetprops.h"
#include "platform/eventpump.h"
#include "platform/numtext.h"
#include "platform/tickclock.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QWheelEvent>

#include <atomic>

struct TPsuFrontpF::SetSide {
    QLineEdit* edit;
    QScrollBar* bar;
    std::atomic<double>& value;
    double displayMax;
    double barScale;     // positions per unit
    double positionStep; // units per position
    const char* barFormat;
};

TPsuFrontpF::SetSide TPsuFrontpF::VoltSide()
{
    return {volted, voltsb, SetVoltage, DisplayMaxVolt, front::VoltBarScale, 0.1, "%.3f"};
}

TPsuFrontpF::SetSide TPsuFrontpF::AmpSide()
{
    return {amped, ampssb, SetCurrent, DisplayMaxAmp, front::AmpBarScale, 0.01, "%.2f"};
}

namespace {

constexpr ushort CarriageReturn = 13;
constexpr int WheelStep = 120; // angle delta of one notch

// The characters a user types, Enter as a carriage return. Editing and
// navigation keys and shortcuts pass untouched.
bool TypedCharacter(const QKeyEvent* key, QChar& typed)
{
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        typed = QChar(CarriageReturn);
        return true;
    }
    return TypedKeyCharacter(key, typed);
}

front::SlowChange CurrentSlowChange()
{
    front::SlowChange change;
    change.active = SlowChangeActive;
    change.stepCount = SlowStepCount;
    change.baseVoltage = SlowBaseVoltage;
    change.baseCurrent = SlowBaseCurrent;
    change.stepVoltage = SlowStepVoltage;
    change.stepCurrent = SlowStepCurrent;
    change.madeVoltage = SlowMadeVoltage;
    change.madeCurrent = SlowMadeCurrent;
    return change;
}

void StoreSlowChange(const front::SlowChange& change)
{
    SlowChangeActive = change.active;
    SlowStepCount = change.stepCount;
    SlowBaseVoltage = change.baseVoltage;
    SlowBaseCurrent = change.baseCurrent;
    SlowStepVoltage = change.stepVoltage;
    SlowStepCurrent = change.stepCurrent;
    SlowMadeVoltage = change.madeVoltage;
    SlowMadeCurrent = change.madeCurrent;
}

} // namespace

void TPsuFrontpF::HookSetEdit(QLineEdit* edit, void (TPsuFrontpF::*keyPress)(QChar&),
                              void (TPsuFrontpF::*wheelUp)(), void (TPsuFrontpF::*wheelDown)(),
                              void (TPsuFrontpF::*enter)(), void (TPsuFrontpF::*exit)())
{
    InstallEventHook(edit, [=, wheelRest = 0](QEvent* event) mutable {
        switch (event->type()) {
        case QEvent::KeyPress: {
            QChar key;
            if (!TypedCharacter(static_cast<QKeyEvent*>(event), key))
                return false;
            const QChar typed = key;
            (this->*keyPress)(key);
            if (key == typed)
                return false;
            if (!key.isNull())
                edit->insert(QString(key));
            return true;
        }
        case QEvent::Wheel:
            // One bar position per notch; fine-grained wheels add up to one.
            wheelRest += static_cast<QWheelEvent*>(event)->angleDelta().y();
            for (; wheelRest >= WheelStep; wheelRest -= WheelStep)
                (this->*wheelUp)();
            for (; wheelRest <= -WheelStep; wheelRest += WheelStep)
                (this->*wheelDown)();
            return true;
        case QEvent::FocusIn:
            (this->*enter)();
            return false;
        case QEvent::FocusOut: {
            // The edit stays the window's active control while another window
            // or a menu has the keyboard.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                (this->*exit)();
            return false;
        }
        default:
            return false;
        }
    });
}

void TPsuFrontpF::SetEditKeyPress(const SetSide& side, QChar& key)
{
    if (key.unicode() == CarriageReturn) {
        const double typed = StrToFloatDef(side.edit->text(), 0);
        side.value = typed;
        BarsSetByCode = true;
        side.value = front::LimitedSetValue(typed, side.displayMax);
        side.bar->setValue(front::BarPositionOf(side.value, side.barScale));
        side.edit->setText(FloatToStrGeneral(side.value));
        // Shift+Enter applies at once, past a slow change.
        ApplySetValues(!ShiftHeld);
        BarsSetByCode = false;
    }
    key = FloatKeyFilter(key);
}

void TPsuFrontpF::voltedKeyPress(QChar& key)
{
    SetEditKeyPress(VoltSide(), key);
}

void TPsuFrontpF::ampedKeyPress(QChar& key)
{
    SetEditKeyPress(AmpSide(), key);
}

void TPsuFrontpF::SetBarChange(const SetSide& side)
{
    if (!FrontShown || BarsSetByCode)
        return;
    side.value = side.bar->value() * side.positionStep;
    side.edit->setText(Format(QString::fromLatin1(side.barFormat), {side.value.load()}));
    // Only the user's own work on the bar applies; a bar moved by the wheel
    // over the edit leaves that to the wheel handler.
    if (focusWidget() == side.bar)
        ApplySetValues(false);
}

void TPsuFrontpF::voltsbChange()
{
    SetBarChange(VoltSide());
}

void TPsuFrontpF::ampssbChange()
{
    SetBarChange(AmpSide());
}

// The wheel moves the bar (whose change handling updates the set value and
// the edit) and sends the values whether or not the bar moved. Sent at once,
// they are the values last applied, as after Shift+Enter: a running slow
// change holds them instead of stepping on to its old target.
void TPsuFrontpF::SetEditWheel(const SetSide& side, int positions)
{
    side.bar->setValue(side.bar->value() + positions);
    HoldSetValuesToModel();
    front::SlowChange change = CurrentSlowChange();
    front::HoldSlowChange(change, SetVoltage, SetCurrent);
    StoreSlowChange(change);
    SendSetValuesNow();
}

void TPsuFrontpF::voltedMouseWheelUp()
{
    SetEditWheel(VoltSide(), 1);
}

void TPsuFrontpF::voltedMouseWheelDown()
{
    SetEditWheel(VoltSide(), -1);
}

void TPsuFrontpF::ampedMouseWheelUp()
{
    SetEditWheel(AmpSide(), 1);
}

void TPsuFrontpF::ampedMouseWheelDown()
{
    SetEditWheel(AmpSide(), -1);
}

void TPsuFrontpF::voltedEnter()
{
    SetTag(volted, clDefault);
}

void TPsuFrontpF::voltedExit()
{
    SetTag(volted, 0);
}

void TPsuFrontpF::ampedEnter()
{
    SetTag(amped, clDefault);
}

void TPsuFrontpF::ampedExit()
{
    SetTag(amped, 0);
}

void TPsuFrontpF::nastvoltExecute()
{
    volted->setFocus(Qt::ShortcutFocusReason);
}

void TPsuFrontpF::nastprudExecute()
{
    amped->setFocus(Qt::ShortcutFocusReason);
}

void TPsuFrontpF::ApplySetValues(bool slow)
{
    ApplySetValuesAs(slow ? front::SetApplication::Slow : front::SetApplication::AtOnce);
}

// The set values may meanwhile hold what a program rewrites at each
// evaluation without applying it; the step does not take that for a new value.
void TPsuFrontpF::NextSlowStep()
{
    ApplySetValuesAs(front::SetApplication::NextStep);
}

void TPsuFrontpF::ApplySetValuesAs(front::SetApplication how)
{
    // A slow change then runs between two values the model takes.
    HoldSetValuesToModel();

    front::SlowChange change = CurrentSlowChange();
    double volt = SetVoltage;
    double amp = SetCurrent;
    const bool stepped = front::ApplySlowChange(change, volt, amp, how, animateMN->isChecked());
    StoreSlowChange(change);
    SetVoltage = volt;
    SetCurrent = amp;

    // The bars follow the steps; the edits keep showing the target.
    if (stepped) {
        BarsSetByCode = true;
        ampssb->setValue(front::BarPositionOf(amp, front::AmpBarScale));
        voltsb->setValue(front::BarPositionOf(volt, front::VoltBarScale));
        BarsSetByCode = false;
    }
    SendSetValuesNow();
}

// Every set command goes from here, so that each carries the output state the
// window shows at that moment (which follows the instrument's readings).
void TPsuFrontpF::SendSetValuesNow()
{
    RequestedOutput = OutputShownOn;
    SendMessage(CommHandle, CommMsg, cmApplySetValues, 0);
}

// A set value the identified model cannot take is held to what it can, and
// the edit and bar show what is held: the window never shows one value while
// the instrument is sent another.
void TPsuFrontpF::HoldSetValuesToModel()
{
    for (const SetSide& side : {VoltSide(), AmpSide()}) {
        const double value = side.value;
        const double held = front::HeldSetValue(value, side.displayMax);
        if (held == value)
            continue;
        side.value = held;
        side.edit->setText(FloatToStrGeneral(held));
        const bool byCode = BarsSetByCode;
        BarsSetByCode = true;
        side.bar->setValue(front::BarPositionOf(held, side.barScale));
        BarsSetByCode = byCode;
    }
}

void TPsuFrontpF::ApplyOutputState()
{
    if (OnOutpuClearStatMN->isChecked()) {
        // Counting stops with the output and starts afresh with it.
        if (OutputShownOn) {
            StatClearPending = true;
            StatPaused = false;
        } else {
            StatPaused = true;
        }
        PumpEvents();
        SleepMs(3);
        PumpEvents();
    }
    // A running slow change goes on towards the value in the edit, whatever
    // the output does meanwhile: held where it stood, it would leave the
    // supply between where it started and where the user sent it.
    ApplySetValuesAs(front::SetApplication::OutputState);
    if (ProgramRunning && !OutputShownOn)
        ProgramRunning = false;
    // Without automatic measuring the new output state would not show.
    if (MeasurePaused)
        PostMessage(MainHandle, FrontMsg, fmDelayedMeasure, 10);
}

void TPsuFrontpF::OutputMNClick()
{
    OutputShownOn = !OutputShownOn;
    ApplyOutputState();
}

void TPsuFrontpF::outputClick()
{
    OutputMNClick();
}

void TPsuFrontpF::singlemeasuremnClick()
{
    PostMessage(CommHandle, CommMsg, cmMeasureNow, 0);
}
