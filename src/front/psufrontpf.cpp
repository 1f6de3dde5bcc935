#include "front/psufrontpf.h"

#include "foundation/qocommon.h"

TPsuFrontpF* PsuFrontpF = nullptr;

TPsuFrontpF::TPsuFrontpF(QWidget* parent) : QMainWindow(parent)
{
    setupUi(this);
    FormCreate();
}

TPsuFrontpF::~TPsuFrontpF()
{
    UnregisterWindow(MainHandle);
    MainHandle = 0;
    if (PsuFrontpF == this)
        PsuFrontpF = nullptr;
}

void TPsuFrontpF::FormCreate()
{
    MainHandle = RegisterWindow(this);
}

void TPsuFrontpF::customEvent(QEvent* event)
{
    if (event->type() == static_cast<QEvent::Type>(FrontMsg))
        FrontMessage(static_cast<WindowMessage*>(event));
}

void TPsuFrontpF::FrontMessage(WindowMessage* /*message*/)
{
}
