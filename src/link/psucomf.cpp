#include "link/psucomf.h"

#include "foundation/qocommon.h"

Tpsucomf* psucomf = nullptr;

Tpsucomf::Tpsucomf(QWidget* parent) : QMainWindow(parent)
{
    setupUi(this);
    // Title-bar buttons: the window menu and close only.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // Closing only hides the window; the program ends with the main window.
    setAttribute(Qt::WA_QuitOnClose, false);
    FormCreate();
}

Tpsucomf::~Tpsucomf()
{
    UnregisterWindow(CommHandle);
    CommHandle = 0;
    if (psucomf == this)
        psucomf = nullptr;
}

void Tpsucomf::FormCreate()
{
    MeasurePaused = false;
    CommHandle = RegisterWindow(this);
}

void Tpsucomf::customEvent(QEvent* event)
{
    if (event->type() == static_cast<QEvent::Type>(CommMsg))
        CommMessage(static_cast<WindowMessage*>(event));
}

void Tpsucomf::CommMessage(WindowMessage* /*message*/)
{
}
