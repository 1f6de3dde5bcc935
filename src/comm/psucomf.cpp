#include "comm/psucomf.h"

#include "foundation/msgcodes.h"
#include "foundation/qocommon.h"
#include "link/qonet.h"
#include "platform/blockserial.h"
#include "platform/numtext.h"

#include <QCompleter>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QShowEvent>

#include <mutex>

Tpsucomf* psucomf = nullptr;

namespace {

// The client area of the layout, below the menu bar.
constexpr int DesignClientWidth = 516;
constexpr int DesignClientHeight = 531;
constexpr int MinimumClientHeight = 516;
constexpr int StatusBarHeight = 19;

const QString DefaultApplicationTitle = QStringLiteral("Quolt power supply controller");

// The longest raw command the link sends, with its line end, within its send
// time-out at the usual 115200 bit/s (11 bits a byte: start, 8 data, 2 stop);
// a longer one would fail as "Tranceive Queue is full" and end the link.
constexpr int UsualBaudRate = 115200;
constexpr int CommandMaxLength = UsualBaudRate / 11 * BlockSerial::SendTimeoutMs / 1000 - 1;

} // namespace

Tpsucomf::Tpsucomf(QWidget* parent) : QMainWindow(parent)
{
    setupUi(this);
    // Title-bar buttons: the window menu and close only.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // Closing only hides the window; the program ends with the main window.
    setAttribute(Qt::WA_QuitOnClose, false);

    // The layout gives the client area; the menu bar comes on top of it.
    const int menuHeight = MainMenum->sizeHint().height();
    setMinimumSize(DesignClientWidth, MinimumClientHeight + menuHeight);
    resize(DesignClientWidth, DesignClientHeight + menuHeight);

    // Designer stores point sizes only; the console's font is set in pixels.
    QFont consoleFont = LogMemo->font();
    consoleFont.setPixelSize(11);
    consoleFont.setStyleHint(QFont::TypeWriter);
    LogMemo->setFont(consoleFont);

    ScpiCmdCB->completer()->setCompletionMode(QCompleter::InlineCompletion);
    ScpiCmdCB->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    ScpiCmdCB->completer()->setModelSorting(QCompleter::UnsortedModel);
    // A longer paste is cut to what the link can send.
    ScpiCmdCB->lineEdit()->setMaxLength(CommandMaxLength);

    netstb->showMessage(QStringLiteral("No one"));
    m_measureRetry.setInterval(2);

    RecordAnchors();
    InstallHintFilter();
    MakeConnections();
    FormCreate();
}

Tpsucomf::~Tpsucomf()
{
    FormDestroy();
    if (psucomf == this)
        psucomf = nullptr;
}

void Tpsucomf::MakeConnections()
{
    connect(connectb, &QPushButton::clicked, this, &Tpsucomf::connectbClick);
    connect(disconnectb, &QPushButton::clicked, this, &Tpsucomf::disconnectbClick);
    connect(sendb, &QPushButton::clicked, this, &Tpsucomf::sendbClick);
    connect(clearlogmn, &QAction::triggered, this, &Tpsucomf::clearlogmnClick);
    connect(saveccfgmn, &QAction::triggered, this, &Tpsucomf::saveccfgmnClick);
    connect(MenuItem2, &QAction::triggered, this, &Tpsucomf::MenuItem2Click);
    connect(getdata, &QAction::triggered, this, &Tpsucomf::getdataClick);
    // triggered carries the tick the item has just given itself.
    connect(measautomn, &QAction::triggered, this, &Tpsucomf::measautomnClick);
    connect(logingmi, &QAction::triggered, this, &Tpsucomf::logingmiClick);
    connect(VoltAuroRangeCB, &QCheckBox::toggled, this, &Tpsucomf::VoltAuroRangeCBChange);
    connect(&m_measureRetry, &QTimer::timeout, this, &Tpsucomf::RetryMeasureNow);

    connect(ScpiCmdCB->completer(), QOverload<const QString&>::of(&QCompleter::highlighted), this,
            &Tpsucomf::ScpiCmdCBCompletionOffered);

    // Key handlers and the console's double click are event filters.
    ScpiCmdCB->installEventFilter(this);
    LogMemo->viewport()->installEventFilter(this);
    for (QLineEdit* edit : {saveveryed, AddGraphDelay, DmmZeroLE, DmmXmLE, DmmBlusLE,
                            dmmMathUnitLE})
        edit->installEventFilter(this);
    commTS->installEventFilter(this);
}

void Tpsucomf::FormCreate()
{
    MeasurePaused = false;
    CommHandle = RegisterWindow(this);
    LogMemo->clear();
}

void Tpsucomf::FormShow()
{
    RefreshAdjustmentPage();
    PostMessage(CommHandle, CommMsg, cmShowDmmMath, 0);
    compc->setCurrentWidget(commTS);
}

void Tpsucomf::FormDestroy()
{
    UnregisterWindow(CommHandle);
    CommHandle = 0;
}

void Tpsucomf::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // A window system's own show (after being minimised) is no show of ours.
    if (!event->spontaneous())
        FormShow();
}

void Tpsucomf::customEvent(QEvent* event)
{
    if (event->type() == static_cast<QEvent::Type>(CommMsg))
        CommMessage(static_cast<WindowMessage*>(event));
}

void Tpsucomf::CommMessage(WindowMessage* message)
{
    switch (message->wparam()) {
    case cmMeasureNow:
        MeasureNow();
        break;
    case cmConnect:
        connectbClick();
        break;
    case cmLoggingOff:
        logingmi->setChecked(false);
        break;
    case cmDisconnect:
        // A link asking for its own end names itself: one that is no longer
        // current (ended, or followed by a new one) must not end the next.
        if (message->lparam() == 0 || IsCurrentLink(message->lparam()))
            disconnectbClick();
        break;
    case cmResetProgramClock: {
        std::lock_guard<std::mutex> lock(CommandLock);
        ProgramClock = 0;
        break;
    }
    case cmSetProgramClock: {
        std::lock_guard<std::mutex> lock(CommandLock);
        ProgramClock = static_cast<qint32>(message->lparam());
        break;
    }
    case cmApplySetValues:
        SendSetValues();
        break;
    case cmResendCommand:
        WriteCommandSlot(lcSendText);
        break;
    case cmStatisticsCleared:
        StatisticsCleared();
        break;
    case cmFlushConsole:
        AddLogLine(ConsoleBuffer);
        ConsoleBuffer.clear();
        break;
    case cmShowDmmMath:
        ShowDmmMath();
        break;
    default:
        break;
    }
}

// Nothing here checks for a running link or an empty device name: opening the
// port and reporting why it failed is the link's work. The link tells the
// main window of its start (fmConnected) itself.
void Tpsucomf::connectbClick()
{
    RecvTimeout = 1000;
    connectb->setEnabled(false);
    disconnectb->setEnabled(true);
    sendb->setEnabled(true);
    DecimalSeparator = '.';
    StartLink(hoste->text(), porte->text());
}

// Also runs without a link (a second Disconnect): titles, message and buttons
// are set again all the same. A link thread that is still there posts
// fmDisconnected itself, after the last reading it took; the window posts it
// only when there is none, so that it never comes before a link's readings.
void Tpsucomf::disconnectbClick()
{
    const bool linkTellsEnd = LinkThreadsAlive() > 0;
    TerminateLink();
    if (!CmdLineTitle.isEmpty()) {
        const QString title = CmdLineTitle + QStringLiteral(" Disconnected");
        QCoreApplication::setApplicationName(title);
        if (auto* mainWindow = qobject_cast<QWidget*>(WindowFromHandle(MainHandle)))
            mainWindow->setWindowTitle(title);
    } else {
        QCoreApplication::setApplicationName(DefaultApplicationTitle);
    }
    if (!linkTellsEnd)
        PostMessage(MainHandle, FrontMsg, fmDisconnected, 2);
    connectb->setEnabled(true);
    sendb->setEnabled(false);
}

void Tpsucomf::saveccfgmnClick()
{
    emit SaveConfigurationRequested();
}

void Tpsucomf::MenuItem2Click()
{
    close();
}

// ---- Hints in the status bar --------------------------------------------------

void Tpsucomf::InstallHintFilter()
{
    centralWidget()->installEventFilter(this);
    for (QWidget* child : centralWidget()->findChildren<QWidget*>())
        child->installEventFilter(this);
}

// A control without a hint of its own shows that of the control it sits on.
void Tpsucomf::ShowHintOf(QWidget* widget)
{
    QString hint;
    for (QWidget* w = widget; w && w != this && hint.isEmpty(); w = w->parentWidget())
        hint = w->toolTip();
    netstb->showMessage(hint);
}

// ---- Controls that follow the window's edges ---------------------------------

void Tpsucomf::RecordAnchors()
{
    m_anchors = {
        {ScpiCmdCB, ScpiCmdCB->geometry(), false, true, false},
        {sendb, sendb->geometry(), true, false, false},
        {LogMemo, LogMemo->geometry(), false, true, true},
    };
}

// The page grows and shrinks exactly as the client area does.
void Tpsucomf::FollowPageSize()
{
    const int dx = compc->width() - DesignClientWidth;
    const int dy = compc->height() - (DesignClientHeight - StatusBarHeight);
    for (const Anchored& a : m_anchors) {
        QRect r = a.designRect;
        if (a.movesRight)
            r.translate(dx, 0);
        if (a.widens)
            r.setWidth(qMax(0, r.width() + dx));
        if (a.deepens)
            r.setHeight(qMax(0, r.height() + dy));
        a.widget->setGeometry(r);
    }
}

bool Tpsucomf::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == ScpiCmdCB)
            return ScpiCmdCBKeyPress(key);
        return AdjustmentKeyPress(watched, key);
    }
    case QEvent::FocusOut: {
        // Before the line deselects on leaving, which would make the offered
        // rest look typed. Switching windows and opening the list keep it.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (watched == ScpiCmdCB && reason != Qt::ActiveWindowFocusReason
            && reason != Qt::PopupFocusReason)
            DropOfferedCompletion();
        break;
    }
    case QEvent::MouseButtonDblClick:
        if (watched == LogMemo->viewport()) {
            LogMemoDblClick();
            return true;
        }
        break;
    case QEvent::Resize:
        if (watched == commTS)
            FollowPageSize();
        break;
    case QEvent::Enter:
        if (auto* widget = qobject_cast<QWidget*>(watched))
            ShowHintOf(widget);
        break;
    case QEvent::Leave:
        if (auto* widget = qobject_cast<QWidget*>(watched))
            ShowHintOf(widget->parentWidget());
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}
