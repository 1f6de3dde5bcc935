// Creation, showing, closing and destruction of the main window, the theme
// colours, and the Settings menu commands that open windows or the link.
#include "front/psufrontpf.h"

#include "foundation/msgcodes.h"
#include "foundation/msgwu.h"
#include "foundation/qocommon.h"
#include "foundation/qopaths.h"
#include "front/hintsettings.h"
#include "front/peerwindows.h"
#include "front/qofront.h"
#include "front/statistics.h"
#include "front/widgetprops.h"
#include "graph/qograf.h"
#include "platform/cmdline.h"
#include "platform/numtext.h"
#include "platform/tickclock.h"
#include "recording/measfile.h"

#include <QApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QLocale>
#include <QMessageBox>
#include <QScreen>
#include <QUrl>

#include <cmath>
#include <mutex>

namespace {

constexpr TColor HintColor = 0x808080;

int TruncToInt(double value)
{
    return static_cast<int>(std::trunc(value));
}

} // namespace

QString TPsuFrontpF::GetVendorName()
{
    return QStringLiteral("varnell");
}

void TPsuFrontpF::FormCreate()
{
    // Per-user services (settings, standard paths) file things under the vendor.
    QCoreApplication::setOrganizationName(GetVendorName());

    MainHandle = RegisterWindow(this);
    DarkTheme = IsDarkTheme();

    WideWidth = 999;
    WideHeight = 580;
    WideLayout = false;
    ShowBusy = false;

    const QString title = GetOptionValue(QLatin1Char('t'), QStringLiteral("title"));
    if (!title.isEmpty())
        setWindowTitle(QStringLiteral("Quolt Controller - ") + title);
    {
        std::lock_guard<std::mutex> lock(CommandLock);
        MainCaption = windowTitle();
    }

    DecimalSeparator = '.';

    // One call on the zero readings puts every display in its start state.
    // It is no measurement: everything it entered into the statistics goes
    // again, the power and multimeter values included, so that no minimum of
    // 0 W and no multimeter point stand in them before a device is read.
    StatCount = -1;
    ShowMeasurement(true, 0);
    front::ClearMainStatistics(TickCount64());
    front::ClearDmmStatistics();
    // Nor is it a report of an instrument to the multimeter panel.
    m_dmmPanelReported = false;

    SetVoltage = 1.0;
    SetCurrent = 0.1;

    // Month names in English whatever the desktop's language, as the
    // other texts of the window are.
    runtimem->setText(QLocale::c().toString(QDateTime::currentDateTime(),
                                            QStringLiteral("hh:mm:ss dd.MMM.yyyy")));

    TimingFileName = DataDir + QStringLiteral("Default.time");

    SetColor(voltbarp, DisplayColor);
    SetColor(ampbarp, DisplayColor);
    SetColor(wattbarp, DisplayColor);

    ApplyHintSettings(HintColor);
    volted->setFocus();
}

void TPsuFrontpF::FormShow()
{
    volted->setText(Format(QStringLiteral("%.3f"), {SetVoltage.load()}));
    amped->setText(Format(QStringLiteral("%.3f"), {SetCurrent.load()}));
    voltsb->setValue(TruncToInt(SetVoltage * 10));
    ampssb->setValue(TruncToInt(SetCurrent * 100));

    tabInfo->setCurrentWidget(Tabcurve);
    for (QFileDialog* dialog : {SaveDialog1, OpenDialog1}) {
        if (dialog)
            dialog->setDirectory(DataDir);
    }
    // A grid that cannot be read has been reported; the showing goes on.
    ReadStepTable();

    if (!FrontShown)
        PostMessage(MainHandle, FrontMsg, fmStartTimer, 0);
    FrontShown = true;

    if (QScreen* screen = this->screen()) {
        const int workHeight = screen->availableGeometry().height();
        if (height() > workHeight)
            resize(width(), workHeight);
    }

    GraphFixedScale = fixedscalemn->isChecked();
    GraphAdaptiveScale = adaptfixmn->isChecked();

    if (DarkTheme) {
        SetColor(panelp, 0x202020);
        SetColor(panelr, 0x202020);
        SetFontColor(runpan, 0x808080);
        SetTag(Output, 0x008000);
        HighlightColor = 0x00FFFF;
        VoltColor = 0xFF6040;
        AmpColor = 0x4040FF;
        DmmColor = 0xFFFF00;
        SpanColor = 0x00FFA0;
    } else {
        SetColor(panelp, 0xC0C0C0);
        SetColor(panelr, 0xC0C0C0);
        SetTag(Output, 0x00FF00);
        HighlightColor = 0x002080;
        DmmColor = 0x808000;
    }
    SetColor(dmmBarP, DmmColor);
    SetFontColor(statDMM, DmmColor);
    SetFontColor(dmmXpBL, HighlightColor);

    if (!WideLayout)
        SetMaximizeButton(false);
}

bool TPsuFrontpF::FormCloseQuery()
{
    bool canClose = true;
    if (Tag(connectmi) == 1) {
        canClose = QMessageBox::question(this, QStringLiteral("Warning!"),
                                         QStringLiteral("Do you want to close?"),
                                         QMessageBox::Yes | QMessageBox::No)
                   == QMessageBox::Yes;
    }
    if (canClose) {
        SendMessage(CommHandle, CommMsg, cmDisconnect, 0);
        Delay(200);
    }
    return canClose;
}

void TPsuFrontpF::AppEndSession()
{
    SendMessage(CommHandle, CommMsg, cmDisconnect, 0);
    Delay(50);
}

void TPsuFrontpF::FormDestroy()
{
    qApp->removeEventFilter(this);
    if (WindowFromHandle(MainHandle) == this) {
        UnregisterWindow(MainHandle);
        MainHandle = 0;
    }
}

void TPsuFrontpF::opendatadirmnClick()
{
    const IdentityTexts id = CopyIdentity();
    // The folder the measurement writer uses; before any identification there
    // is no device folder, and "Measured//" stands for the Measured folder.
    const QString folder = DirForSN && id.Model.isEmpty() && id.Serial.isEmpty()
        ? DataDir + QStringLiteral("Measured//")
        : recording::MeasurementFolder(DataDir, DirForSN, id.Model, id.Serial);
    // A file URL goes to the desktop's opener as a document, never through a
    // shell.
    // Shown from the home folder on, so that the narrow window's status bar
    // holds it whole.
    QString shown = QDir::cleanPath(folder);
    const QString home = QDir::homePath() + QLatin1Char('/');
    if (shown.startsWith(home))
        shown.replace(0, home.size(), QStringLiteral("~/"));
    OpenWithDesktop(QUrl::fromLocalFile(folder), shown);
}

// The opener's failure reaches only standard error otherwise ("Unable to
// detect a launcher"), and the menu item seems to do nothing.
void TPsuFrontpF::OpenWithDesktop(const QUrl& url, const QString& what)
{
    if (!QDesktopServices::openUrl(url))
        frontstb->showMessage(QStringLiteral(" No program to open ") + what);
}

void TPsuFrontpF::exitmnClick()
{
    close();
}

void TPsuFrontpF::commmnClick()
{
    front::ShowCommWindow();
}

void TPsuFrontpF::connectmiClick()
{
    PostMessage(MainHandle, FrontMsg, fmFixDecimalSeparator, 0);
    if (front::CommDeviceText().isEmpty())
        return;
    switch (Tag(connectmi)) {
    case 1:
        SendMessage(CommHandle, CommMsg, cmDisconnect, 0);
        break;
    case 2:
        SendMessage(CommHandle, CommMsg, cmConnect, 0);
        Delay(1);
        SendMessage(CommHandle, CommMsg, cmLoggingOff, 0);
        break;
    default:
        break;
    }
}
