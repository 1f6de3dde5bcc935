#include "front/startup.h"

#include "comm/psucomf.h"
#include "foundation/msgcodes.h"
#include "foundation/msgwu.h"
#include "foundation/qocommon.h"
#include "foundation/versioninfo.h"
#include "front/psufrontpf.h"
#include "graph/ngraff.h"
#include "link/qonet.h"
#include "platform/cmdline.h"
#include "platform/eventpump.h"
#include "platform/numtext.h"
#include "platform/termsignal.h"
#include "recording/qosavethu.h"

#include <QApplication>
#include <QPalette>

namespace {

const QString ApplicationTitle = QStringLiteral("Quolt PSU Control for USB/Serial unit");

// Options with an empty value are ignored.
void ApplyCommandLineOptions()
{
    const QString left = GetOptionValue(QLatin1Char('l'), QStringLiteral("left"));
    if (!left.isEmpty())
        PsuFrontpF->move(StrToIntDef(left, 10), PsuFrontpF->y());

    const QString upper = GetOptionValue(QLatin1Char('u'), QStringLiteral("upper"));
    if (!upper.isEmpty())
        PsuFrontpF->move(PsuFrontpF->x(), StrToIntDef(upper, 10));

    const QString address = GetOptionValue(QLatin1Char('a'), QStringLiteral("address"));
    if (!address.isEmpty())
        psucomf->hoste->setText(address);

    const QString port = GetOptionValue(QLatin1Char('p'), QStringLiteral("port"));
    if (!port.isEmpty())
        psucomf->porte->setText(port);

    // The main window took the title into its caption when it was created.
    const QString title = GetOptionValue(QLatin1Char('t'), QStringLiteral("title"));
    if (!title.isEmpty()) {
        CmdLineTitle = title;
        psucomf->setWindowTitle(psucomf->windowTitle() + QStringLiteral(" - ") + title);
    }
}

// Posted, not sent: the communication window carries the requests out from
// the event loop, possibly already during the delays here.
void DecideConnect()
{
    if (HasOption(QLatin1Char('n'), QStringLiteral("noconnect")))
        return;
    if (HasOption(QLatin1Char('c'), QStringLiteral("connect"))) {
        PostMessage(CommHandle, CommMsg, cmLoggingOff, 0);
        Delay(10);
        PostMessage(CommHandle, CommMsg, cmConnect, 0);
    } else if (psucomf->autoconnectmn->isChecked() && !ShiftHeld) {
        Delay(10);
        PostMessage(CommHandle, CommMsg, cmLoggingOff, 0);
        Delay(10);
        PostMessage(CommHandle, CommMsg, cmConnect, 0);
    }
}

void ShowInformationText()
{
    const QString address = psucomf->hoste->text();
    if (!address.isEmpty()) {
        PsuFrontpF->psuinfost->setPlainText(QStringLiteral("Connect to: ") + address);
        return;
    }
    PsuFrontpF->psuinfost->setPlainText(ConnectHint);
    QPalette palette = PsuFrontpF->psuinfost->palette();
    palette.setColor(QPalette::Text, ToQColor(DarkTheme ? 0x80A0FF : 0x000050));
    PsuFrontpF->psuinfost->setPalette(palette);
    PsuFrontpF->tabInfo->setCurrentWidget(PsuFrontpF->infisheet);
    psucomf->hoste->setText(QStringLiteral("/dev/ttyUSB0"));
}

// Shown once so that it gets its platform window, then kept hidden.
void CreateHiddenWindow()
{
    WTevraMsg = new TWTevraMsg;
    WTevraMsg->move(-3, -3);
    WTevraMsg->resize(1, 1);
    WTevraMsg->show();
    WTevraMsg->hide();
}

} // namespace

std::optional<QString> InfoRequestText(const QString& firstParam)
{
    if (firstParam.contains(QLatin1Char('?')))
        return FileDescriptionText() + QLatin1Char(' ') + FileVersionText() + QLatin1Char('\n')
               + HelpText + QLatin1Char('\n');
    if (firstParam == QLatin1String("-v"))
        return FileVersionText() + QLatin1Char('\n');
    return std::nullopt;
}

void CreateStartupWindows()
{
    // Before anything is written: a save beyond the file-size limit fails
    // and says so, and the readings wait for the next save.
    IgnoreFileSizeSignal();
    // Visible from its creation.
    PsuFrontpF = new TPsuFrontpF;
    PsuFrontpF->show();
    psucomf = new Tpsucomf;
    NgrafF = new TNgrafF;
    // The graph lives inside the main window from the start.
    PsuFrontpF->FormChangeBounds();
    QCoreApplication::setApplicationName(ApplicationTitle);
    QObject::connect(psucomf, &Tpsucomf::SaveConfigurationRequested, PsuFrontpF,
                     &TPsuFrontpF::SaveConfiguration);
    PsuFrontpF->LoadConfiguration();
}

void FinishStartup()
{
    ApplyCommandLineOptions();
    DecideConnect();
    ShowInformationText();
    CreateHiddenWindow();
}

void DestroyStartupWindows()
{
    // Each destructor clears its form variable and its handle; a queued
    // message dies with its window.
    delete WTevraMsg;
    delete NgrafF;
    delete psucomf;
    delete PsuFrontpF;
}

namespace {

// Asked from outside to end, the program ends as at the end of the desktop
// session: the link is disconnected, its readings written, without the
// question a user gets on closing the window.
void EndOnRequest()
{
    if (PsuFrontpF)
        PsuFrontpF->AppEndSession();
    QCoreApplication::quit();
}

void WaitForTheLastWork()
{
    // A link thread still ending hands its last lines to the windows and must
    // not outlive the application object.
    WaitForLinkThreadsToEnd(5000);
    // The save of the disconnection may still be writing; its rows would be
    // lost with the process.
    WaitForWriterToEnd(10000);
}

} // namespace

int RunStartup()
{
    // The display gone (a logout, a dropped remote display, a crashed X
    // server), the toolkit ends the process as soon as the watch returns:
    // the whole end runs inside it.
    WatchDisplayLoss([] {
        EndOnRequest();
        WaitForTheLastWork();
    });
    CreateStartupWindows();
    FinishStartup();
    // TERM at the system's shutdown, Ctrl+C, Ctrl+\ or the closing of the
    // starting terminal. Installed only now, so that it acts inside the loop.
    TermSignalNotifier termSignal;
    QObject::connect(&termSignal, &TermSignalNotifier::terminateRequested, EndOnRequest);
    const int code = QApplication::exec();
    WaitForTheLastWork();
    DestroyStartupWindows();
    return code;
}
