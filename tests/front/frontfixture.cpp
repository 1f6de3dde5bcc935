/*
 * Implements the main-window test fixtures: message recorders installed as Qt event filters,
 * timer-polled answerers for modal boxes and file dialogs, resets of the program's globals, and
 * the set-up and tear-down of FrontTest and FrontLinkTest. FrontTest::SetUp resets the globals and
 * creates the communication and graph windows, publishing them through psucomf and NgrafF, before
 * a test calls CreateWindow. TearDown waits for link threads and then destroys the windows in the
 * reverse order of creation. FrontLinkTest adds a simulated instrument, connection through the
 * menu, and a hook that moves the tick clock after each received step.
 */
#include "frontfixture.h"

#include "foundation/msgcodes.h"
#include "foundation/qocommon.h"
#include "front/qofront.h"
#include "front/radiogroup.h"
#include "front/statistics.h"
#include "graph/qograf.h"
#include "link/qonet.h"
#include "platform/numtext.h"
#include "platform/tickclock.h"
#include "support/testhelpers.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QTest>

#include <mutex>

CommRecorder::CommRecorder()
{
    // An application-wide filter sees the events of every object, so a window created after the
    // recorder is still watched.
    qApp->installEventFilter(this);
}

CommRecorder::~CommRecorder()
{
    qApp->removeEventFilter(this);
}

std::vector<qint64> CommRecorder::codes() const
{
    std::vector<qint64> result;
    for (const ReceivedMessage& m : received)
        result.push_back(m.code);
    return result;
}

int CommRecorder::count(qint64 code) const
{
    int n = 0;
    for (const ReceivedMessage& m : received)
        n += m.code == code ? 1 : 0;
    return n;
}

bool CommRecorder::eventFilter(QObject* watched, QEvent* event)
{
    // The window is found by handle at each event; while CommHandle is 0 no message is recorded.
    if (event->type() == static_cast<QEvent::Type>(CommMsg) && CommHandle != 0
        && watched == WindowFromHandle(CommHandle)) {
        auto* m = static_cast<WindowMessage*>(event);
        received.push_back({m->msg(), m->wparam(), m->lparam()});
    }
    // Returning false lets every message go on to the window as usual.
    return false;
}

FrontMsgSpy::FrontMsgSpy(QObject* window)
{
    // Only this window's events are watched, unlike CommRecorder's application-wide filter.
    window->installEventFilter(this);
}

int FrontMsgSpy::count(qint64 code) const
{
    int n = 0;
    for (const ReceivedMessage& m : received)
        n += m.code == code ? 1 : 0;
    return n;
}

bool FrontMsgSpy::eventFilter(QObject*, QEvent* event)
{
    if (event->type() == static_cast<QEvent::Type>(FrontMsg)) {
        auto* m = static_cast<WindowMessage*>(event);
        received.push_back({m->msg(), m->wparam(), m->lparam()});
    }
    return false;
}

// The 10 ms timer fires only while an event loop runs, so the box is found once its own exec loop
// is running.
ModalAnswer::ModalAnswer(int button) : m_button(button), m_timer(startTimer(10)) {}

void ModalAnswer::timerEvent(QTimerEvent*)
{
    // Until a message box is the active modal widget, the poll does nothing and tries again at the
    // next tick.
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box)
        return;
    seen = true;
    title = box->windowTitle();
    text = box->text();
    icon = box->icon();
    // The timer is stopped before the click, so each answer object handles a single box.
    killTimer(m_timer);
    box->button(static_cast<QMessageBox::StandardButton>(m_button))->click();
}

FileDialogAnswer::FileDialogAnswer(const QString& path) : m_path(path), m_timer(startTimer(10)) {}

void FileDialogAnswer::timerEvent(QTimerEvent*)
{
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog)
        return;
    seen = true;
    filters = dialog->nameFilters();
    // Made absolute so that tests can compare it with paths built by QDir.
    folder = QDir(dialog->directory()).absolutePath();
    killTimer(m_timer);
    // An empty path cancels, as a user closing the dialog would.
    if (m_path.isEmpty()) {
        dialog->reject();
        return;
    }
    // Typed into the name field, as a user would: selectFile leaves a field
    // that has the focus alone, and an earlier selection in the file list
    // would win over it.
    for (QAbstractItemView* view : dialog->findChildren<QAbstractItemView*>()) {
        if (view->selectionModel())
            view->selectionModel()->clearSelection();
    }
    // ASSERT_NE returns from timerEvent when the field is absent, after the timer is already
    // stopped.
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    name->setText(m_path);
    static_cast<QDialog*>(dialog)->accept(); // as the Save or Open button
}

void ResetReadingGlobals()
{
    StatusWordShown = 0;
    MeasVoltShown = 0;
    MeasAmpShown = 0;
    FilteredAmpShown = 0;
    EnergyWhShown = 0;
    ChargeAhShown = 0;
    DmmValueShown = 0;
    DmmRangeShown = 0;
    {
        // These two are taken under CommandLock, the lock the link's command slot is guarded by;
        // the other values here are reset without it.
        std::lock_guard<std::mutex> lock(CommandLock);
        DmmUnitShown = QString();
        DmmRestShown.clear();
    }
    DmmAutoShown = false;
    DmmFunctionShown = 0;
    CurrentFilter = false;
    ThermistorMode = false;
    DisplayMaxVolt = 0;
    DisplayMaxAmp = 0;
    DisplayMaxPower = 0;
    GraphPaintTime = -1.0;
    ShowBusy = false;
    front::ClearMainStatistics(0);
    front::ClearDmmStatistics();
    StatOhmLast = 0;
    StatPaused = false;
    StatClearPending = false;
    LastCommTime = 0;
    SetVoltage = 0;
    SetCurrent = 0;
    RequestedOutput = false;
    ProgramRunning = false;
    MeasurePaused = false;
    BarsSetByCode = false;
    SlowChangeActive = false;
    SlowStepCount = 0;
    SlowBaseVoltage = 0;
    SlowBaseCurrent = 0;
    SlowStepVoltage = 0;
    SlowStepCurrent = 0;
    SlowMadeVoltage = 0;
    SlowMadeCurrent = 0;
}

void ResetFrontGlobals()
{
    VoltColor = 0x804000;
    AmpColor = 0x000040;
    DmmColor = 0xA0A000;
    SpanColor = 0x009080;
    HighlightColor = 0x002080;
    DarkTheme = false;
    FrontShown = false;
    LastStatusWord = 0;
    OutputShownOn = false;
    ShiftHeld = false;
    DecimalSeparator = '.';
    CmdLineTitle.clear();
    DirForSN = false;
    ModelName.clear();
    SerialNumber.clear();
    IdnText.clear();
    HasDmm = true;
    ConnError = 0;
    ConnErrorDesc.clear();
    DmmZero = 0.0;
    DmmMultiplier = 1.0;
    DmmOffset = 0.0;
    DmmMathActive = false;
    VoltAutoRangeHighest = true;
    DmmGraphFilter = false;
    LastDmmRange = 0;
    SavedDmmFunction = -1;
    SavedDmmRange = -1;
    SavedDmmAuto = false;
    LogIndex = -1;
    // The reading globals are part of the front's state, so a full reset includes them.
    ResetReadingGlobals();
    // Brings back the standard palette in case a test switched the theme.
    QApplication::setPalette(QApplication::style()->standardPalette());
}

void FrontTest::SetUp()
{
    ResetFrontGlobals();
    // The globals let the program's code reach the fixture's windows; they are set before any main
    // window exists.
    comm = std::make_unique<Tpsucomf>();
    psucomf = comm.get();
    graph = std::make_unique<TNgrafF>();
    NgrafF = graph.get();
}

void FrontTest::TearDown()
{
    // A test that connects starts a real link thread; it must be gone before
    // the windows and, at the end, the process's globals.
    EXPECT_TRUE(WaitForLinkThreadsToEnd(15000)) << "a link thread outlived its test";
    // Reset in the reverse order of SetUp and CreateWindow, after every link thread has ended.
    window.reset();
    graph.reset();
    comm.reset();
}

void FrontTest::CreateWindow()
{
    window = std::make_unique<TPsuFrontpF>();
    window->show();
    // Lets the show handling queued by show() run before the test goes on.
    QCoreApplication::processEvents();
}

void FrontTest::Post(qint64 code, qint64 arg)
{
    // PostMessage only queues; processEvents has the window handle it before Post returns.
    PostMessage(MainHandle, FrontMsg, code, arg);
    QCoreApplication::processEvents();
}

void FrontLinkTest::TearDown()
{
    // Asks the link to disconnect first, so its thread can end before the base tear-down waits for
    // it again and the simulator is closed.
    SendMessage(CommHandle, CommMsg, cmDisconnect, 0);
    EXPECT_TRUE(WaitForLinkThreadsToEnd(LinkTimeoutMs)) << "a link thread outlived its test";
    FrontTest::TearDown();
    fake.reset();
    // Cleared so that the next test's wait for a running link cannot pass on this test's value.
    LinkRunning = false;
}

QStringList FrontLinkTest::SetLines() const
{
    QStringList lines;
    for (const QString& line : fake->received()) {
        if (line.startsWith(QStringLiteral("volt ")))
            lines << line;
    }
    return lines;
}

void FrontLinkTest::HurrySlowChanges(int untilStep)
{
    m_hurryUntilStep = untilStep;
    // The hook runs on the simulator's thread; the queued call moves StepReceived to the thread of
    // m_stepReceipts, the test's thread, and calls still pending when it is destroyed are dropped.
    fake->setLineHook([this](const QString& line) {
        if (line.startsWith(QStringLiteral("volt ")))
            QMetaObject::invokeMethod(&m_stepReceipts, [this] { StepReceived(); },
                                      Qt::QueuedConnection);
    });
}

// Moves the clock only while every command written was taken: the next
// reading is then shown after the link has fetched the step just made, so
// no step is overwritten in the command slot before it was sent.
void FrontLinkTest::StepReceived()
{
    // Steps from untilStep on are left at the link's own pace.
    if (!SlowChangeActive || SlowStepCount >= m_hurryUntilStep)
        return;
    {
        std::lock_guard<std::mutex> lock(CommandLock);
        // Any other command in the slot has not yet been fetched by the link, and moving the clock
        // now could let the next step overwrite it.
        if (PendingCommand != lcMeasure)
            return;
    }
    // A little more than the least time between two displayed readings.
    AdvanceTickClock(200);
    // The link waits in real time for its next measurement; a write of the
    // slot ends the wait. Between commands the slot holds lcMeasure anyway.
    WriteCommandSlot(lcMeasure);
}

void FrontLinkTest::ConnectFromMenu(const FakePsuOptions& options)
{
    fake = std::make_unique<FakePsu>(options);
    ASSERT_TRUE(fake->start());
    // Typed keystroke by keystroke into a cleared field, as a user would.
    comm->hoste->clear();
    QTest::keyClicks(comm->hoste, fake->devicePath());
    window->connectmi->trigger();
    // A display maximum above 0 shows that the model was identified; LinkRunning that the link
    // polls.
    ASSERT_TRUE(WaitUntil([&] { return LinkRunning && DisplayMaxVolt > 0; }, LinkTimeoutMs));
}

void ClickRadioItem(TRadioGroup* group, int item)
{
    QRadioButton* button = group->button(item);
    ASSERT_NE(button, nullptr) << item;
    // x = 8 lands on the indicator at the button's left edge, at half its height.
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(8, button->height() / 2));
    QCoreApplication::processEvents();
}
