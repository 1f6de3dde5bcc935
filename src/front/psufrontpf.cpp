#include "front/psufrontpf.h"

#include "foundation/msgcodes.h"
#include "foundation/msgwu.h"
#include "foundation/qocommon.h"
#include "platform/cmdline.h"

#include <QApplication>
#include <QSessionManager>

#include <mutex>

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

QString TPsuFrontpF::GetVendorName()
{
    return QStringLiteral("varnell");
}

void TPsuFrontpF::FormCreate()
{
    QCoreApplication::setOrganizationName(GetVendorName());
    connect(qApp, &QGuiApplication::commitDataRequest, this,
            [this](QSessionManager&) { AppEndSession(); });

    MainHandle = RegisterWindow(this);

    const QString title = GetOptionValue(QLatin1Char('t'), QStringLiteral("title"));
    if (!title.isEmpty())
        setWindowTitle(QStringLiteral("Quolt Controller - ") + title);
    {
        std::lock_guard<std::mutex> lock(CommandLock);
        MainCaption = windowTitle();
    }
}

// The desktop logs the user out or shuts down: end the link while the
// program still can.
void TPsuFrontpF::AppEndSession()
{
    SendMessage(CommHandle, CommMsg, cmDisconnect, 0);
    Delay(50);
}

void TPsuFrontpF::customEvent(QEvent* event)
{
    if (event->type() == static_cast<QEvent::Type>(FrontMsg))
        FrontMessage(static_cast<WindowMessage*>(event));
}

void TPsuFrontpF::FrontMessage(WindowMessage* /*message*/)
{
}
