// The main window's options of the embedded graph: the scale mode, clearing,
// a repaint on request, and the value displays that show or hide a trace.
#include "front/psufrontpf.h"

#include "foundation/msgcodes.h"
#include "foundation/qocommon.h"
#include "front/eventhook.h"
#include "front/framegate.h"
#include "front/peerwindows.h"
#include "graph/graphbuffer.h"
#include "graph/qograf.h"

#include <QWidget>

namespace {

void HookClick(QWidget* widget, std::function<void()> handler)
{
    InstallEventHook(widget, [widget, handler](QEvent* event) {
        if (IsLeftClick(widget, event))
            handler();
        return false;
    });
}

// Low power: at most this peak power pauses the graph when asked for.
constexpr double LowPowerWatts = 0.05;

} // namespace

void TPsuFrontpF::MakeGraphConnections()
{
    connect(fixedscalemn, &QAction::triggered, this, &TPsuFrontpF::fixedscalemnClick);
    connect(adaptfixmn, &QAction::triggered, this, &TPsuFrontpF::adaptfixmnClick);
    connect(ClerGraphMN, &QAction::triggered, this, &TPsuFrontpF::ClerGraphMNClick);
    HookClick(runpan, [this] { runpanClick(); });
    HookClick(statv, [this] { statvClick(); });
    HookClick(stata, [this] { stataClick(); });
    HookClick(statp, [this] { statpClick(); });
    HookClick(statr, [this] { statrClick(); });
    HookClick(statDMM, [this] { statDMMClick(); });
    // The graph draws its picture for the frames that show it.
    new FrameGate(this, [] { return front::PaintGraphIfDue(); });
}

void TPsuFrontpF::fixedscalemnClick()
{
    GraphFixedScale = fixedscalemn->isChecked();
    adaptfixmn->setEnabled(fixedscalemn->isChecked());
}

void TPsuFrontpF::adaptfixmnClick()
{
    GraphAdaptiveScale = adaptfixmn->isChecked();
}

// The picture stays until the next paint.
void TPsuFrontpF::ClerGraphMNClick()
{
    graph::ClearGraphBuffer();
}

void TPsuFrontpF::runpanClick()
{
    PostMessage(GraphWindowHandle, GraphMsg, gmRepaint, 0);
}

// The trace toggles show with the next paint.
void TPsuFrontpF::statvClick()
{
    GraphShowVolt = !GraphShowVolt;
}

void TPsuFrontpF::stataClick()
{
    GraphShowAmp = !GraphShowAmp;
}

void TPsuFrontpF::statpClick()
{
    GraphShowWatt = !GraphShowWatt;
}

void TPsuFrontpF::statrClick()
{
    GraphShowOhm = !GraphShowOhm;
}

void TPsuFrontpF::statDMMClick()
{
    GraphShowDmm = !GraphShowDmm;
}

void TPsuFrontpF::NewGraphPoint()
{
    if (autostop->isChecked() && PeakPower <= LowPowerWatts)
        return;
    front::RefreshGraph();
}
