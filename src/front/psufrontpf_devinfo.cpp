// Fitting the window to the identified instrument: ranges, captions, the
// information text, the multimeter page and the titles.
#include "front/psufrontpf.h"

#include "foundation/msgcodes.h"
#include "foundation/qocommon.h"
#include "front/peerwindows.h"
#include "front/qofront.h"
#include "front/widgetprops.h"
#include "platform/numtext.h"
#include "platform/tickclock.h"

#include <QClipboard>
#include <QGuiApplication>

#include <cmath>

void TPsuFrontpF::ShowDeviceInfo()
{
    // A position counts tenths of a volt and hundredths of an ampere; the
    // product is truncated as it falls in double precision (5.1 A gives 511).
    voltsb->setMaximum(static_cast<int>(std::trunc(10.0 * DisplayMaxVolt + 2)));
    ampssb->setMaximum(static_cast<int>(std::trunc(100.0 * DisplayMaxAmp + 2)));
    // The step values that this model cannot take are marked in the grid.
    vacurvesg->viewport()->update();

    const IdentityTexts id = CopyIdentity();
    const QString identity = id.Model + QStringLiteral(" ") + id.Serial;
    setWindowTitle(QStringLiteral("Quolt Controller: ") + identity);
    front::SetCommCaption(QStringLiteral("PSU Communication: ") + identity);

    // The first measurement file is written 66 s after identification, and
    // what was logged before belongs to no device.
    NextFlushTick = TickCount64() + 66000;
    LogIndex = -1;

    const TColor panelColor = ColorOf(panelr);
    SetColor(panelp, panelColor);
    panelp->resize(panelp->width(), 60);
    SetColor(statp, panelColor);

    QString info = QStringLiteral("Port: ") + front::CommDeviceText() + QStringLiteral(" @ ")
                   + front::CommSpeedText() + QStringLiteral("\n");
    const QString parts[] = {
        QStringLiteral("IDN:   ") + id.Idn,
        QStringLiteral("Model: ") + id.Model,
        Format(QStringLiteral("Max. Voltage:  %8.3f V\nMax. Current:  %8.3f A"),
               {DisplayMaxVolt.load(), DisplayMaxAmp.load()}),
        Format(QStringLiteral("Max. Power:   %9.3f W"), {DisplayMaxPower.load()}),
        Format(QStringLiteral("Limit Volt.:  %9.3f V"), {LimitVoltage.load()}),
        Format(QStringLiteral("Limit Curr.:  %9.3f A"), {LimitCurrent.load()}),
    };
    for (const QString& part : parts)
        info += QStringLiteral("\n") + part;
    psuinfost->setPlainText(info);

    if (!front::GraphWindowVisible())
        PostMessage(MainHandle, FrontMsg, fmShowGraph, 0);

    const int dmmTab = tabInfo->indexOf(tabdmm);
    if (HasDmm) {
        SetGridRowCount(StatSG, 7);
        SetGridCell(StatSG, 0, 6, QStringLiteral("Multimeter"));
        tabInfo->setTabVisible(dmmTab, true);
        tabInfo->setCurrentWidget(tabdmm);
        DMMfiltMN->setVisible(true);
        ThermistorCalcMN->setVisible(true);
        CrearDMMStatMN->setVisible(true);
        if (front::CommRestoreDmmTicked())
            PostMessage(MainHandle, FrontMsg, fmRestoreDmmFunction, 0);
    } else {
        tabInfo->setCurrentWidget(Tabcurve);
        tabInfo->setTabVisible(dmmTab, false);
        DMMfiltMN->setVisible(false);
        ThermistorCalcMN->setVisible(false);
        CrearDMMStatMN->setVisible(false);
        SetGridRowCount(StatSG, 6);
    }

    if (!CmdLineTitle.isEmpty()) {
        front::SetApplicationTitle(CmdLineTitle);
        setWindowTitle(CmdLineTitle);
    } else {
        front::SetApplicationTitle(QStringLiteral("Quolt ") + id.Model);
    }

    PostMessage(CommHandle, CommMsg, cmShowDmmMath, 0);
}

void TPsuFrontpF::vatittlemnClick()
{
    vatittlemn->setChecked(!vatittlemn->isChecked());
    if (vatittlemn->isChecked())
        return;
    front::SetApplicationTitle(CmdLineTitle.isEmpty()
                                   ? QStringLiteral("Quolt power supply controller")
                                   : QStringLiteral("Quolt - ") + CmdLineTitle);
}

// Copied without the empty lines: each pair of line feeds becomes one,
// scanning from the left without overlap.
void TPsuFrontpF::psuinfostDblClick()
{
    QString text = psuinfost->toPlainText();
    text.replace(QStringLiteral("\n\n"), QStringLiteral("\n"));
    QGuiApplication::clipboard()->setText(text);
}
