// The adjustment page: save and graph intervals, multimeter math, and the
// auto-range option. Each edit takes effect on Enter.
#include "comm/psucomf.h"

#include "comm/psucomf_rules.h"
#include "foundation/msgcodes.h"
#include "foundation/qocommon.h"
#include "foundation/qoinput.h"
#include "platform/numtext.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include <mutex>

namespace {

bool IsEnter(const QKeyEvent* key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

// A character typed into the field. Shortcuts and editing keys without a
// printable character (arrows, Delete, Tab) are the edit's own business.
bool TypedChar(const QKeyEvent* key, QChar& typed)
{
    const QString text = key->text();
    if (text.size() != 1 || !text.at(0).isPrint())
        return false;
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    typed = text.at(0);
    return true;
}

void SetCaptionHighlighted(QLabel* caption, bool highlighted)
{
    if (!highlighted) {
        // An empty palette resolves nothing, so the label inherits again.
        caption->setPalette(QPalette());
        return;
    }
    QPalette palette = caption->palette();
    palette.setColor(QPalette::WindowText, ToQColor(HighlightColor));
    caption->setPalette(palette);
}

} // namespace

QLabel* Tpsucomf::EditCaption(const QLineEdit* edit) const
{
    if (edit == saveveryed)
        return saveveryedLabel;
    if (edit == AddGraphDelay)
        return AddGraphDelayLabel;
    if (edit == DmmZeroLE)
        return DmmZeroLELabel;
    if (edit == DmmXmLE)
        return DmmXmLELabel;
    if (edit == DmmBlusLE)
        return DmmBlusLELabel;
    if (edit == dmmMathUnitLE)
        return dmmMathUnitLELabel;
    return nullptr;
}

void Tpsucomf::RefreshAdjustmentPage()
{
    saveveryed->setText(comm::SaveIntervalText(SaveMeasEvery));
    AddGraphDelay->setText(comm::GraphIntervalText(GraphAddEvery));
    for (QLineEdit* edit : {DmmZeroLE, DmmXmLE, DmmBlusLE, dmmMathUnitLE}) {
        edit->setVisible(HasDmm);
        EditCaption(edit)->setVisible(HasDmm);
    }
}

bool Tpsucomf::AdjustmentKeyPress(QObject* watched, QKeyEvent* key)
{
    if (watched == saveveryed)
        return saveveryedKeyPress(key);
    if (watched == AddGraphDelay)
        return AddGraphDelayKeyPress(key);
    if (watched == DmmZeroLE)
        return DmmZeroLEKeyPress(key);
    if (watched == DmmXmLE)
        return DmmXmLEKeyPress(key);
    if (watched == DmmBlusLE)
        return DmmBlusLEKeyPress(key);
    if (watched == dmmMathUnitLE)
        return dmmMathUnitLEKeyPress(key);
    return false;
}

bool Tpsucomf::saveveryedKeyPress(QKeyEvent* key)
{
    if (!IsEnter(key))
        return false;
    const comm::SaveInterval interval = comm::SaveIntervalFromText(saveveryed->text());
    SaveMeasEvery = interval.seconds;
    saveveryed->setText(interval.text);
    return true;
}

bool Tpsucomf::AddGraphDelayKeyPress(QKeyEvent* key)
{
    if (!IsEnter(key))
        return false;
    GraphAddEvery = comm::GraphIntervalFromText(AddGraphDelay->text());
    AddGraphDelay->setText(comm::GraphIntervalText(GraphAddEvery));
    return true;
}

bool Tpsucomf::DmmZeroLEKeyPress(QKeyEvent* key)
{
    return DmmNumberKeyPress(DmmZeroLE, key, DmmZero, 0.0);
}

bool Tpsucomf::DmmXmLEKeyPress(QKeyEvent* key)
{
    return DmmNumberKeyPress(DmmXmLE, key, DmmMultiplier, 1.0);
}

bool Tpsucomf::DmmBlusLEKeyPress(QKeyEvent* key)
{
    return DmmNumberKeyPress(DmmBlusLE, key, DmmOffset, 0.0);
}

// Enter takes the number (the fallback when the text is none); every typed
// character then passes the number filter, which maps "," to "." and drops
// what a number cannot hold, Enter included.
bool Tpsucomf::DmmNumberKeyPress(QLineEdit* edit, QKeyEvent* key, std::atomic<double>& value,
                                 double fallback)
{
    if (IsEnter(key)) {
        value = StrToFloatDef(edit->text(), fallback);
        ShowDmmMath();
        return true;
    }
    QChar typed;
    if (!TypedChar(key, typed))
        return false;
    const QChar filtered = FloatKeyFilter(typed);
    if (filtered.isNull())
        return true;
    if (filtered == typed)
        return false;
    QKeyEvent replaced(QEvent::KeyPress, Qt::Key_Period, key->modifiers(), QString(filtered));
    QCoreApplication::sendEvent(edit, &replaced);
    return true;
}

bool Tpsucomf::dmmMathUnitLEKeyPress(QKeyEvent* key)
{
    if (!IsEnter(key))
        return false;
    {
        // The link thread reads the unit under the lock.
        std::lock_guard<std::mutex> lock(CommandLock);
        DmmUnitOverride = dmmMathUnitLE->text();
    }
    ShowDmmMath();
    return true;
}

void Tpsucomf::ShowDmmMath()
{
    DmmZeroLE->setText(FloatToStrGeneral(DmmZero));
    DmmXmLE->setText(FloatToStrGeneral(DmmMultiplier));
    DmmBlusLE->setText(FloatToStrGeneral(DmmOffset));

    // The zero and the unit are marked but make no math of their own.
    const bool offsetUsed = comm::DiffersInSingle(DmmOffset, 0.0f);
    const bool multiplierUsed = comm::DiffersInSingle(DmmMultiplier, 1.0f);
    SetCaptionHighlighted(DmmBlusLELabel, offsetUsed);
    SetCaptionHighlighted(DmmXmLELabel, multiplierUsed);
    SetCaptionHighlighted(DmmZeroLELabel, comm::DiffersInSingle(DmmZero, 0.0f));

    bool unitGiven = false;
    {
        std::lock_guard<std::mutex> lock(CommandLock);
        unitGiven = !DmmUnitOverride.isEmpty();
    }
    SetCaptionHighlighted(dmmMathUnitLELabel, unitGiven);

    DmmMathActive = offsetUsed || multiplierUsed;
    PostMessage(MainHandle, FrontMsg, fmSyncDmmZero, 0);
}

void Tpsucomf::VoltAuroRangeCBChange(bool checked)
{
    VoltAutoRangeHighest = checked;
}
