// Readings: the value displays, the statistics and their grid, the load bars,
// the limit flags, the status texts and the output indicator.
#include "front/psufrontpf.h"

#include "foundation/msgcodes.h"
#include "foundation/qocommon.h"
#include "foundation/qoinput.h"
#include "front/displayrules.h"
#include "front/dmmpanel.h"
#include "front/peerwindows.h"
#include "front/qofront.h"
#include "front/statistics.h"
#include "front/widgetprops.h"
#include "graph/qograf.h"
#include "link/publishedreadings.h"
#include "platform/numtext.h"
#include "platform/tickclock.h"

#include <QApplication>

#include <limits>
#include <mutex>

namespace {

constexpr TColor Red = 0x0000FF;
constexpr TColor Grey = 0x808080;
constexpr TColor Yellow = 0x00FFFF;

const QString Ohm = QStringLiteral("\u03a9");

// This runs up to 18 times a second; a palette is only written when it
// changes, since every write re-polishes the widget.
void SetFontColorIfChanged(QWidget* widget, TColor color)
{
    if (FontColorOf(widget) != color)
        SetFontColor(widget, color);
}

void SetEditBackground(QLineEdit* edit, const QColor& color)
{
    if (edit->palette().color(QPalette::Base) == color)
        return;
    QPalette p = edit->palette();
    p.setColor(QPalette::Base, color);
    edit->setPalette(p);
}

// The background a set edit shows without a limit flag: the one in its tag,
// clDefault being the toolkit's own edit background.
QColor IdleBackground(const QLineEdit* edit)
{
    const int idle = Tag(edit);
    if (idle == clDefault)
        return QApplication::palette(edit).color(QPalette::Base);
    return ToQColor(static_cast<TColor>(idle));
}

front::BarPlace PlaceOf(const QWidget* bar)
{
    return {bar->x(), bar->width()};
}

void PlaceBar(QWidget* bar, front::BarPlace place)
{
    if (PlaceOf(bar) == place)
        return;
    bar->setGeometry(place.left, bar->y(), place.width, bar->height());
}

} // namespace

void TPsuFrontpF::ShowMeasurement(bool show, qint32 commTime)
{
    ShowMeasurement(CurrentPublishedReading(TickCount64()), show, commTime);
}

void TPsuFrontpF::ShowMeasurement(const PublishedReading& r, bool show, qint32 commTime,
                                  bool followed)
{
    if (ShowBusy)
        return;
    const double measVolt = r.volt;
    const double measAmp = r.amp;
    if (!(measVolt > NoReading) || !(measAmp > NoReading)) {
        // Nothing is counted, shown or logged, so a held display is the
        // last reading's now.
        if (!followed)
            ShowHeldDisplay();
        return;
    }
    // Nothing here lays out or paints at once: the widgets' layout requests
    // and repaints are posted and coalesced until the event loop runs again,
    // so the window changes in one step after the call. Turning updates off
    // around the call would add nothing but a repaint of the whole window
    // when they are turned back on.
    ShowBusy = true;

    if (DecimalSeparator != '.')
        PostMessage(MainHandle, FrontMsg, fmFixDecimalSeparator, 0);
    FollowReportedOutput(r);

    ReadingDisplay shown;
    shown.status = r.status;
    shown.dmmValue = r.dmmValue;
    shown.dmmRange = r.dmmRange;
    shown.measAmp = measAmp;
    shown.commTime = commTime;
    shown.values = front::WorkingValues(measVolt, measAmp, r.filteredAmp, CurrentFilter, r.status);
    front::HoldMeanResistance(r.status);
    shown.counted = !StatPaused;
    if (shown.counted)
        shown.ohmCounted = front::CountPoint(shown.values, shown.dmmValue);

    // What an earlier reading of the batch held, this one shows over.
    m_displayHeld = followed;
    if (followed)
        m_heldDisplay = shown;
    else
        ShowCountDisplay(shown);
    if (tabInfo->currentWidget() == Tabstatistic)
        ShowStatisticsGrid(r.energyWh, r.chargeAh);
    if (show)
        ShowValues(shown.values);
    if (!followed)
        ShowReadingDisplay(shown);
    LastCommTime = commTime;

    // The log takes each reading once, from the message that brings it; a
    // display refresh shows one of those readings again and would store it
    // twice, biasing every count and mean taken from the file.
    if (!show && SaveMeasEvery >= 0)
        AppendLogRecord(shown.values.volt, shown.values.amp, shown.dmmValue, shown.status,
                        r.dmmUnit, r.tick, r.time);

    if (StatClearPending) {
        PostMessage(MainHandle, FrontMsg, fmClearStatistics, 0);
        StatClearPending = false;
    }
    ShowBusy = false;
}

void TPsuFrontpF::ShowHeldDisplay()
{
    if (!m_displayHeld)
        return;
    m_displayHeld = false;
    ShowCountDisplay(m_heldDisplay);
    ShowReadingDisplay(m_heldDisplay);
}

void TPsuFrontpF::ShowCountDisplay(const ReadingDisplay& shown)
{
    if (shown.counted)
        SetFontColorIfChanged(statr, shown.ohmCounted ? DisplayColor : Grey);
    spointsl->setText(front::PointsText(StatCount, StatDmmCount, HasDmm, StatPaused));
}

void TPsuFrontpF::ShowReadingDisplay(const ReadingDisplay& shown)
{
    const front::ReadingValues& values = shown.values;
    if (HasDmm)
        ShowDmmBar(shown.dmmValue, shown.dmmRange);

    PlaceBar(voltbarp, front::VoltBarPlace(values.volt, DisplayMaxVolt, PlaceOf(voltbarp)));
    PlaceBar(ampbarp, front::AmpBarPlace(shown.measAmp, DisplayMaxAmp, PlaceOf(ampbarp)));
    PlaceBar(wattbarp, front::WattBarPlace(values.watt, DisplayMaxPower, PlaceOf(wattbarp)));

    ShowLimitFlags(shown.status);
    psustatusl->setText(front::StatusLineText(shown.status, shown.commTime, GraphPaintTime));

    if (shown.status != LastStatusWord) {
        ShowOutputState(front::OutputOn(shown.status));
        LastStatusWord = shown.status;
    }

    if (vatittlemn->isChecked())
        front::SetApplicationTitle(front::TaskbarTitle(values.watt, values.volt, values.amp));
}

void TPsuFrontpF::ShowStatisticsGrid(double energyWh, double chargeAh)
{
    auto writeRow = [this](int row, const front::StatRowTexts& texts) {
        SetGridCell(StatSG, 1, row, texts.min);
        SetGridCell(StatSG, 2, row, texts.mean);
        SetGridCell(StatSG, 3, row, texts.max);
        SetGridCell(StatSG, 4, row, texts.pkpk);
    };
    writeRow(1, front::StatRow(StatVoltMin, StatVoltMax, StatVoltSum, StatCount, false));
    writeRow(2, front::StatRow(StatAmpMin, StatAmpMax, StatAmpSum, StatCount, false));
    writeRow(3, front::StatRow(StatOhmMin, StatOhmMax, StatOhmSum, StatOhmCount, false));
    writeRow(4, front::StatRow(StatWattMin, StatWattMax, StatWattSum, StatCount, false));
    if (HasDmm)
        writeRow(6, front::StatRow(StatDmmMin, StatDmmMax, StatDmmSum, StatDmmCount, true));

    const front::EnergyRowTexts energy =
        front::EnergyRow(whahmn->isChecked(), energyWh, chargeAh);
    SetGridCell(StatSG, 0, 5, energy.title);
    SetGridCell(StatSG, 1, 5, QString());
    SetGridCell(StatSG, 2, 5, QString());
    SetGridCell(StatSG, 3, 5, energy.max);
    SetGridCell(StatSG, 4, 5, QString());

    const double seconds = static_cast<double>(TickCount64() - StatStartTick) * 0.001;
    sruntime->setText(DurationToLongStr(
        front::TruncLimited(seconds, 0, std::numeric_limits<qint32>::max())));
}

void TPsuFrontpF::ShowValues(const front::ReadingValues& values)
{
    statv->setText(FmtSI(values.volt) + QLatin1Char('V'));
    stata->setText(FmtSI(values.amp) + QLatin1Char('A'));
    // The last counted resistance (or the mean while the output is off), so
    // that the display does not drop to 0 between loads.
    statr->setText(FmtSI(StatOhmLast) + Ohm);
    statp->setText(FmtSI(values.watt) + QLatin1Char('W'));
    statr->setToolTip(Format(QStringLiteral("Old R and R ... %.6f \u03a9   R %.6f \u03a9"),
                             {StatOhmLast, values.ohm}));

    if (!HasDmm)
        return;
    QString unit;
    QString rest;
    {
        std::lock_guard<std::mutex> lock(CommandLock);
        unit = DmmUnitShown.text();
        rest = DmmRestShown;
    }
    dmmstat->setText(rest + QStringLiteral("  Range: ") + FloatToStrGeneral(DmmRangeShown));
    const double dmmValue = DmmValueShown;
    const bool reading = dmmValue > NoReading;
    if (reading) {
        statDMM->setText(FmtSI2(dmmValue) + unit);
        infoDMM->setText(DmmAutoShown ? QStringLiteral("AUTO") : QStringLiteral("Manual"));
    } else {
        statDMM->setText(QStringLiteral(" << OL >> "));
    }
    // Also without a reading: in the thermistor mode every value outside the
    // thermistor's window is none, so a function without a thermistor range
    // would otherwise never get to end the mode.
    if (front::FollowsReportedRange(DmmRangeShown, LastDmmRange, reading))
        SyncDmmRangeRadio();
    if (reading && dmmFuncRG->itemIndex() != DmmFunctionShown)
        SyncDmmFunctionRadio();
    if (reading)
        m_dmmPanelReported = true;
}

void TPsuFrontpF::ShowDmmBar(double dmmValue, double dmmRange)
{
    if (!(dmmValue > NoReading)) {
        dmmBarP->hide();
        return;
    }
    PlaceBar(dmmBarP, front::DmmBarPlace(dmmValue, dmmRange, ThermistorMode, PlaceOf(statDMM),
                                         PlaceOf(dmmBarP)));
    // Showing a shown widget still asks the platform for its window state.
    if (dmmBarP->isHidden())
        dmmBarP->show();
}

void TPsuFrontpF::ShowLimitFlags(qint32 statusWord)
{
    const front::LimitFlags flags = front::LimitFlagsOf(statusWord);
    vliml->setVisible(flags.cv);
    SetEditBackground(volted, flags.cv ? ToQColor(Yellow) : IdleBackground(volted));
    aliml->setVisible(flags.cc);
    SetEditBackground(amped, flags.cc ? ToQColor(Yellow) : IdleBackground(amped));
    SetFontColorIfChanged(statv, flags.voltRed ? Red : DisplayColor);
    SetFontColorIfChanged(stata, flags.ampRed ? Red : DisplayColor);
    SetFontColorIfChanged(statp, flags.wattRed ? Red : DisplayColor);
    statuslabel->setText(flags.statusText);
}

// The output state the window shows, and every set command carries, follows
// what the instrument reports: its own key, a protection trip or a console
// command switch it as surely as the output key does. What is followed is
// news only: the first reading of a link, and a change from the reading
// before. A reading that reports what the one before did may have been taken
// before the instrument got the command the window just sent, and says
// nothing about it. Readings reach the window slightly out of order (the
// shown one is the newest published, the queued ones follow it), so one
// older than a reading already followed is passed over.
void TPsuFrontpF::FollowReportedOutput(const PublishedReading& reading)
{
    if (reading.tick < m_followedTick)
        return;
    m_followedTick = reading.tick;
    const int reported = front::OutputOn(reading.status) ? 1 : 0;
    if (reported == m_reportedOutput)
        return;
    m_reportedOutput = reported;
    OutputShownOn = reported != 0;
    // A running program wants the output on; with the output off it does not
    // run, just as the output key stops it.
    if (!OutputShownOn)
        ProgramRunning = false;
}

void TPsuFrontpF::ForgetReportedOutput()
{
    m_reportedOutput = -1;
}

void TPsuFrontpF::ShowOutputState(bool on)
{
    if (on) {
        OutputMN->setText(QStringLiteral("&OUTPUT !"));
        OutputMN->setIcon(enabledoutmn->icon());
        SetColor(Output, static_cast<TColor>(Tag(Output)));
        Output->setFrameShadow(QFrame::Raised);
    } else {
        OutputMN->setText(QStringLiteral("&output"));
        OutputMN->setIcon(disabledoutmn->icon());
        SetDefaultColor(Output);
        Output->setFrameShadow(QFrame::Sunken);
    }
}

void TPsuFrontpF::clearstatmnClick()
{
    front::ClearMainStatistics(TickCount64());
    SendMessage(CommHandle, CommMsg, cmStatisticsCleared, 0);
}

void TPsuFrontpF::CrearDMMStatMNClick()
{
    front::ClearDmmStatistics();
}

void TPsuFrontpF::statLBDblClick()
{
    CrearDMMStatMNClick();
}

void TPsuFrontpF::spointslClick()
{
    StatPaused = !StatPaused;
}

void TPsuFrontpF::sruntimeDblClick()
{
    clearstatmnClick();
}
