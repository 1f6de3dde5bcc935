// The multimeter panel: the function and range choices sent to the instrument,
// the range list that follows what the instrument reports, the zero toggle,
// the thermistor and graph-filter options, and the restore of the saved
// function and range after identification.
#include "front/psufrontpf.h"

#include "foundation/msgcodes.h"
#include "foundation/qocommon.h"
#include "front/dmmpanel.h"
#include "front/peerwindows.h"
#include "front/qofront.h"
#include "front/widgetprops.h"
#include "link/dmmdecode.h"

// The reading's font is fixed in pixels (a layout file can only give points,
// which vary with the screen); its connections.
void TPsuFrontpF::SetUpDmmPanel()
{
    QFont readingFont = statDMM->font();
    readingFont.setPixelSize(43);
    statDMM->setFont(readingFont);

    connect(dmmFuncRG, &TRadioGroup::itemClicked, this, &TPsuFrontpF::dmmFuncRGClick);
    connect(dmmRangRG, &TRadioGroup::itemClicked, this, &TPsuFrontpF::dmmRangRGClick);
    connect(dmmZeroTB, &QPushButton::clicked, this, &TPsuFrontpF::dmmZeroTBClick);
    connect(tabInfo, &QTabWidget::currentChanged, this, [this] {
        if (tabInfo->currentWidget() == tabdmm)
            tabdmmEnter();
    });
    connect(ThermistorCalcMN, &QAction::triggered, this, &TPsuFrontpF::ThermistorCalcMNClick);
    connect(DMMfiltMN, &QAction::triggered, this, &TPsuFrontpF::DMMfiltMNClick);
}

// The function shown does not change here: it changes when the instrument
// reports the new one.
void TPsuFrontpF::dmmFuncRGClick()
{
    if (Tag(dmmFuncRG) == 1)
        return;
    const QString command = front::DmmFunctionCommand(dmmFuncRG->itemIndex());
    if (!command.isEmpty())
        front::QueueCommCommandLines(command);
    // The statistics of the old function mean nothing for the new one; they
    // are cleared once the instrument has had time to switch.
    PostMessage(MainHandle, FrontMsg, fmDelayedDmmStatClear, 400);
}

// The range commands follow the function the instrument last reported, not
// the function group's selection.
void TPsuFrontpF::dmmRangRGClick()
{
    if (Tag(dmmRangRG) == 1)
        return;
    const int function = DmmFunctionShown;
    const int item = dmmRangRG->itemIndex();
    if (function < 0 || item < 0)
        return;
    const QString command = front::DmmRangeCommand(function, item, VoltAutoRangeHighest);
    if (!command.isEmpty())
        front::QueueCommCommandLines(command);
}

void TPsuFrontpF::dmmZeroTBClick()
{
    if (Tag(dmmZeroTB) != 0)
        return;
    if (dmmZeroTB->isChecked()) {
        const double shown = DmmValueShown;
        // An overload has no value to take as zero; the toggle stays up.
        if (!(shown > NoReading)) {
            SetTag(dmmZeroTB, 1);
            dmmZeroTB->setChecked(false);
            SetTag(dmmZeroTB, 0);
            return;
        }
        DmmZero = front::DmmZeroFor(shown, DmmMultiplier);
    } else {
        DmmZero = 0.0;
    }
    // The adjustment page shows the new offset and brings the toggle and the
    // math marker back in step.
    PostMessage(CommHandle, CommMsg, cmShowDmmMath, 0);
}

void TPsuFrontpF::tabdmmEnter()
{
    PostMessage(MainHandle, FrontMsg, fmSyncDmmZero, 0);
}

void TPsuFrontpF::ThermistorCalcMNClick()
{
    ThermistorMode = ThermistorCalcMN->isChecked();
    PostMessage(MainHandle, FrontMsg, fmDelayedDmmStatClear, 20);
}

void TPsuFrontpF::DMMfiltMNClick()
{
    DmmGraphFilter = DMMfiltMN->isChecked();
}

void TPsuFrontpF::infoDMMClick()
{
    dmmstat->setVisible(!dmmstat->isVisible());
}

void TPsuFrontpF::SyncDmmFunctionRadio()
{
    SetTag(dmmFuncRG, 1);
    dmmFuncRG->setItemIndex(DmmFunctionShown);
    SetTag(dmmFuncRG, 0);
}

void TPsuFrontpF::LoadDmmRangeList(int function)
{
    const front::DmmRangeList list = front::DmmRangeListOf(function);
    if (!list.replace)
        return;
    dmmRangRG->setItems(list.items);
    if (list.enable != front::DmmRangeList::Unchanged)
        dmmRangRG->setEnabled(list.enable == front::DmmRangeList::Enabled);
}

// The list is replaced whenever the reported range changes, which clears the
// selection; a range that matches no item thus shows none selected.
void TPsuFrontpF::SyncDmmRangeRadio()
{
    const int function = DmmFunctionShown;
    const double range = DmmRangeShown;
    SetTag(dmmRangRG, 1);
    LoadDmmRangeList(function);
    const front::DmmRangeMatch match = front::DmmRangeMatchOf(range, function);
    if (match.item >= 0)
        dmmRangRG->setItemIndex(match.item);
    if (match.disable)
        dmmRangRG->setEnabled(false);
    // The thermistor conversion only makes sense in the ranges that hold a
    // 10 kOhm thermistor's resistance.
    if (!match.thermistorAllowed && ThermistorCalcMN->isChecked()) {
        ThermistorCalcMN->setChecked(false);
        ThermistorMode = false;
    }
    ThermistorCalcMN->setEnabled(match.thermistorAllowed);
    LastDmmRange = range;
    SetTag(dmmRangRG, 0);
}

void TPsuFrontpF::RestoreDmmFunction()
{
    dmmFuncRG->setItemIndex(-1);
    SetTag(dmmFuncRG, 1);
    dmmFuncRG->setItemIndex(SavedDmmFunction);
    SetTag(dmmFuncRG, 0);
    DmmFunctionShown = SavedDmmFunction;
    dmmFuncRGClick();
    // The range goes out once the instrument has taken the function.
    PostMessage(MainHandle, FrontMsg, fmDelayedDmmRange, 20);
}

void TPsuFrontpF::RestoreDmmRange()
{
    SetTag(dmmRangRG, 1);
    dmmRangRG->setItemIndex(-1);
    LoadDmmRangeList(SavedDmmFunction);
    // Only the voltage and resistance lists have an Auto item (item 0).
    const bool hasAuto = SavedDmmFunction == qonet::dfVoltDC
                         || SavedDmmFunction == qonet::dfVoltAC
                         || SavedDmmFunction == qonet::dfResistance;
    dmmRangRG->setItemIndex(hasAuto && SavedDmmAuto ? 0 : SavedDmmRange);
    SetTag(dmmRangRG, 0);
    DmmFunctionShown = SavedDmmFunction;
    dmmRangRGClick();
}
