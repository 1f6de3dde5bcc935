#include "graph/ngraff.h"

#include "foundation/qocommon.h"

TNgrafF* NgrafF = nullptr;

TNgrafF::TNgrafF(QWidget* parent) : QWidget(parent)
{
    setupUi(this);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    // While it is a window of its own it must not keep the program running.
    setAttribute(Qt::WA_QuitOnClose, false);
    FormCreate();
}

TNgrafF::~TNgrafF()
{
    UnregisterWindow(GraphWindowHandle);
    GraphWindowHandle = 0;
    if (NgrafF == this)
        NgrafF = nullptr;
}

void TNgrafF::FormCreate()
{
    GraphWindowHandle = RegisterWindow(this);
}

void TNgrafF::customEvent(QEvent* event)
{
    if (event->type() == static_cast<QEvent::Type>(GraphMsg))
        GraphMessage(static_cast<WindowMessage*>(event));
}

void TNgrafF::GraphMessage(WindowMessage* /*message*/)
{
}
