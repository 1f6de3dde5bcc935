/*
 * Thin accessors over the communication window psucomf and the graph window NgrafF. Each checks
 * the global pointer first, so a window that does not exist yields empty text, false or no action.
 * The title is the QCoreApplication application name.
 */
#include "front/peerwindows.h"

#include "comm/psucomf.h"
#include "graph/ngraff.h"

#include <QCoreApplication>

namespace front {

QString CommDeviceText()
{
    return psucomf ? psucomf->hoste->text() : QString();
}

QString CommSpeedText()
{
    return psucomf ? psucomf->porte->text() : QString();
}

bool CommRestoreDmmTicked()
{
    return psucomf && psucomf->RestoreDmmSetMN->isChecked();
}

bool CommRestartAtEndTicked()
{
    return psucomf && psucomf->prgrestartmn->isChecked();
}

void QueueCommCommandLines(const QString& lines)
{
    if (psucomf)
        psucomf->QueueCommandLines(lines);
}

void SetCommCaption(const QString& caption)
{
    if (psucomf)
        psucomf->setWindowTitle(caption);
}

void AddCommLogLine(const QString& text)
{
    if (psucomf)
        psucomf->AddLogLine(text);
}

void ShowCommWindow()
{
    // Show, raise and activate bring a hidden communication window up and give it keyboard focus.
    if (psucomf) {
        psucomf->show();
        psucomf->raise();
        psucomf->activateWindow();
    }
}

bool GraphWindowVisible()
{
    return NgrafF && NgrafF->isVisible();
}

void ShowGraphWindow()
{
    // Unlike the communication window, the graph window is not activated, so focus stays where it
    // was.
    if (NgrafF) {
        NgrafF->show();
        NgrafF->raise();
    }
}

void RefreshGraph()
{
    if (NgrafF)
        NgrafF->RefreshGraph();
}

bool PaintGraphIfDue()
{
    // False without a graph window: nothing is drawn and nothing is posted.
    return NgrafF && NgrafF->PaintIfDue();
}

void SetApplicationTitle(const QString& title)
{
    QCoreApplication::setApplicationName(title);
}

QString ApplicationTitle()
{
    return QCoreApplication::applicationName();
}

} // namespace front
