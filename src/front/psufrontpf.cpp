#include "front/psufrontpf.h"

#include "foundation/qocommon.h"
#include "front/desktoptitle.h"
#include "front/eventhook.h"
#include "front/menubarfit.h"
#include "front/outputpictures.h"
#include "graph/ngraff.h"
#include "platform/sessionend.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScrollBar>
#include <QShortcut>
#include <QThread>
#include <QTimer>
#include <QToolButton>

TPsuFrontpF* PsuFrontpF = nullptr;

namespace {

bool Clicked(const QWidget* widget, QEvent* event, const std::function<void()>& handler)
{
    if (IsLeftClick(widget, event))
        handler();
    return false;
}

bool DoubleClicked(QEvent* event, const std::function<void()>& handler)
{
    if (event->type() == QEvent::MouseButtonDblClick
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        handler();
    return false;
}

} // namespace

TPsuFrontpF::TPsuFrontpF(QWidget* parent) : QMainWindow(parent)
{
    setupUi(this);

    // Title-bar buttons: the window menu, minimise and close; maximise only in
    // the wide layout.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);

    HlavnyCasovac = new QTimer(this);
    HlavnyCasovac->setObjectName(QStringLiteral("HlavnyCasovac"));
    HlavnyCasovac->setInterval(100);

    // The output switch and the communication status sit at the right end of
    // the menu bar, where the bar's overflow menu never takes them. Its
    // shortcut and access key stay with the window.
    auto* corner = new QWidget(frontmenu);
    auto* cornerRow = new QHBoxLayout(corner);
    cornerRow->setContentsMargins(0, 0, 0, 0);
    cornerRow->setSpacing(0);
    OutputButton = new QToolButton(corner);
    OutputButton->setObjectName(QStringLiteral("OutputButton"));
    OutputButton->setAutoRaise(true);
    OutputButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    OutputButton->setDefaultAction(OutputMN);
    timerinfButton = new QToolButton(corner);
    timerinfButton->setObjectName(QStringLiteral("timerinfButton"));
    timerinfButton->setAutoRaise(true);
    timerinfButton->setDefaultAction(timerinfMN);
    cornerRow->addWidget(OutputButton);
    cornerRow->addWidget(timerinfButton);
    frontmenu->setCornerWidget(corner, Qt::TopRightCorner);
    frontmenu->removeAction(OutputMN);
    addAction(OutputMN);
    auto* outputAccess = new QShortcut(QKeySequence(Qt::ALT + Qt::Key_O), this);
    connect(outputAccess, &QShortcut::activated, OutputMN, &QAction::trigger);
    // The narrow window's bar must still show every item, the run time too.
    new front::MenuBarFit(frontmenu);
    // The application title, readings included, where the desktop shows it.
    new front::DesktopTitle(this, vatittlemn);

    // The user's own work on a set-value bar (click, drag, keys) makes it the
    // active control, which is what lets its changes apply at once.
    voltsb->setFocusPolicy(Qt::StrongFocus);
    ampssb->setFocusPolicy(Qt::StrongFocus);

    enabledoutmn->setIcon(OutputPicture(true));
    disabledoutmn->setIcon(OutputPicture(false));
    OutputMN->setIcon(disabledoutmn->icon());

    tabInfo->setTabVisible(tabInfo->indexOf(tabdmm), false);
    const int columnWidths[] = {48, 105, 72, 64, 66};
    for (int col = 0; col < 5; ++col)
        vacurvesg->setColumnWidth(col, columnWidths[col]);
    // Every column readable without scrolling: the titles take what they
    // need, the four value columns share the rest.
    StatSG->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    for (int col = 1; col < 5; ++col)
        StatSG->horizontalHeader()->setSectionResizeMode(col, QHeaderView::Stretch);
    frontstb->showMessage(QStringLiteral("text"));

    // Sized from the client area, so the menu bar's height is added.
    setMinimumSize(520, 254 + MenuBarHeight());
    resize(520, 797 + MenuBarHeight());

    MakeConnections();
    SetUpStepGrid();
    MakeProgramConnections();
    MakeAboutConnections();
    FormCreate();
}

TPsuFrontpF::~TPsuFrontpF()
{
    // The graph window is only embedded here; it lives on without the
    // main window.
    if (NgrafF && NgrafF->parentWidget() == centralwidget)
        NgrafF->setParent(nullptr);
    FormDestroy();
    if (PsuFrontpF == this)
        PsuFrontpF = nullptr;
}

void TPsuFrontpF::MakeConnections()
{
    connect(opendatadirmn, &QAction::triggered, this, &TPsuFrontpF::opendatadirmnClick);
    connect(readtimingmn, &QAction::triggered, this, &TPsuFrontpF::readtimingmnClick);
    connect(savetimesmn, &QAction::triggered, this, &TPsuFrontpF::savetimesmnClick);
    connect(saveasmn, &QAction::triggered, this, &TPsuFrontpF::saveasmnClick);
    connect(exitmn, &QAction::triggered, this, &TPsuFrontpF::exitmnClick);
    connect(commmn, &QAction::triggered, this, &TPsuFrontpF::commmnClick);
    connect(connectmi, &QAction::triggered, this, &TPsuFrontpF::connectmiClick);
    // The item reverses its own tick in its handler; undo Qt's automatic one.
    connect(vatittlemn, &QAction::triggered, this, [this] {
        vatittlemn->setChecked(!vatittlemn->isChecked());
        vatittlemnClick();
    });
    connect(nastvolt, &QAction::triggered, this, &TPsuFrontpF::nastvoltExecute);
    connect(nastprud, &QAction::triggered, this, &TPsuFrontpF::nastprudExecute);

    connect(clearstatmn, &QAction::triggered, this, &TPsuFrontpF::clearstatmnClick);
    connect(CrearDMMStatMN, &QAction::triggered, this, &TPsuFrontpF::CrearDMMStatMNClick);
    InstallEventHook(statLB, [this](QEvent* e) {
        return DoubleClicked(e, [this] { statLBDblClick(); });
    });
    InstallEventHook(sruntime, [this](QEvent* e) {
        return DoubleClicked(e, [this] { sruntimeDblClick(); });
    });
    InstallEventHook(spointsl, [this](QEvent* e) {
        return Clicked(spointsl, e, [this] { spointslClick(); });
    });

    HookSetEdit(volted, &TPsuFrontpF::voltedKeyPress, &TPsuFrontpF::voltedMouseWheelUp,
                &TPsuFrontpF::voltedMouseWheelDown, &TPsuFrontpF::voltedEnter,
                &TPsuFrontpF::voltedExit);
    HookSetEdit(amped, &TPsuFrontpF::ampedKeyPress, &TPsuFrontpF::ampedMouseWheelUp,
                &TPsuFrontpF::ampedMouseWheelDown, &TPsuFrontpF::ampedEnter,
                &TPsuFrontpF::ampedExit);
    connect(voltsb, &QScrollBar::valueChanged, this, &TPsuFrontpF::voltsbChange);
    connect(ampssb, &QScrollBar::valueChanged, this, &TPsuFrontpF::ampssbChange);
    connect(OutputMN, &QAction::triggered, this, &TPsuFrontpF::OutputMNClick);
    InstallEventHook(Output, [this](QEvent* e) {
        return Clicked(Output, e, [this] { outputClick(); });
    });
    connect(singlemeasuremn, &QAction::triggered, this, &TPsuFrontpF::singlemeasuremnClick);
    SetUpDmmPanel();
    InstallEventHook(infoDMM, [this](QEvent* e) {
        return Clicked(infoDMM, e, [this] { infoDMMClick(); });
    });
    // Only the end of the session: the desktop also asks for the program's
    // data whenever it saves the session, and the link runs on after that.
    connect(new SessionEndNotifier(this), &SessionEndNotifier::sessionEnding, this,
            &TPsuFrontpF::AppEndSession);
    MakeLayoutConnections();
    MakeGraphConnections();

    psuinfost->viewport()->installEventFilter(this);
    centralwidget->installEventFilter(this);
    // Key preview: the window sees the keys of all its controls first.
    qApp->installEventFilter(this);
}

// Until the window has been laid out the bar has no height of its own yet.
int TPsuFrontpF::MenuBarHeight() const
{
    return frontmenu->isVisible() ? frontmenu->height() : frontmenu->sizeHint().height();
}

int TPsuFrontpF::ClientHeight() const
{
    return height() - MenuBarHeight();
}

void TPsuFrontpF::SetClientHeight(int clientHeight)
{
    resize(width(), clientHeight + MenuBarHeight());
}

// The page control is anchored to the bottom edge, 8 pixels above the status
// bar in both layouts, so its height follows the client area's.
void TPsuFrontpF::AnchorTabInfo(int centralHeight)
{
    tabInfo->resize(tabInfo->width(), qMax(0, centralHeight - tabInfo->y() - 8));
}

void TPsuFrontpF::customEvent(QEvent* event)
{
    if (event->type() == static_cast<QEvent::Type>(FrontMsg))
        FrontMessage(static_cast<WindowMessage*>(event));
}

void TPsuFrontpF::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TPsuFrontpF::closeEvent(QCloseEvent* event)
{
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    event->accept();
    // The program ends with its main window, whatever other windows are open.
    // Without a running event loop there is nothing to end.
    if (QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::quit();
}

bool TPsuFrontpF::eventFilter(QObject* watched, QEvent* event)
{
    WakeMainTimer(event);
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        // A key that a control leaves unused travels on to its parents, so
        // the window may see it more than once; its key handlers only track
        // state and give the same result each time.
        if (watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == this) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (event->type() == QEvent::KeyPress)
                FormKeyDown(key);
            else
                FormKeyUp(key);
        }
        break;
    case QEvent::StatusTip:
        // The status bar carries the program's own texts until it writes the
        // next one; the toolkit's status tips (a pointer passing over a menu
        // item) would wipe them.
        if (watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == this)
            return true;
        break;
    case QEvent::MouseButtonDblClick:
        if (watched == psuinfost->viewport())
            psuinfostDblClick();
        // A double click that no control takes reaches the client area;
        // only one on a free spot of it counts.
        if (watched == centralwidget
            && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton
            && !centralwidget->childAt(static_cast<QMouseEvent*>(event)->pos()))
            FormDblClick();
        break;
    case QEvent::Resize:
        if (watched == centralwidget) {
            AnchorTabInfo(static_cast<QResizeEvent*>(event)->size().height());
            // In the wide layout the graph's height follows the page control's.
            FormChangeBounds();
        }
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

// The Shift key's own events carry the modifier state from before the key
// (on X11), so the key itself counts as the new state.
void TPsuFrontpF::FormKeyDown(QKeyEvent* key)
{
    ShiftHeld = key->key() == Qt::Key_Shift || key->modifiers().testFlag(Qt::ShiftModifier);
}

// Releasing another key while Shift is still down keeps ShiftHeld.
void TPsuFrontpF::FormKeyUp(QKeyEvent* key)
{
    if (key->key() == Qt::Key_Shift || !key->modifiers().testFlag(Qt::ShiftModifier))
        ShiftHeld = false;
}
