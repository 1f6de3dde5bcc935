#include "comm/commfixture.h"

#include "foundation/msgcodes.h"
#include "foundation/qocommon.h"
#include "link/qonet.h"
#include "platform/numtext.h"
#include "support/testhelpers.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <mutex>

// The handle is registered in the initializer list and unregistered in the destructor.
FrontStandIn::FrontStandIn() : handle(RegisterWindow(this))
{
    setWindowTitle(QStringLiteral("Quolt Controller"));
}

FrontStandIn::~FrontStandIn()
{
    UnregisterWindow(handle);
}

int FrontStandIn::count(qint64 code) const
{
    return int(std::count_if(posts.begin(), posts.end(),
                             [code](const FrontPost& p) { return p.code == code; }));
}

void FrontStandIn::customEvent(QEvent* event)
{
    // Events of any other type are ignored and not recorded.
    if (event->type() != static_cast<QEvent::Type>(FrontMsg))
        return;
    auto* m = static_cast<WindowMessage*>(event);
    // Every post is recorded before it is handled, so each countdown step shows up in posts too.
    posts.push_back({m->wparam(), m->lparam()});
    // One pass of the main window's countdown.
    if (m->wparam() == fmDelayedMeasure) {
        // Each pass lets pending events run and sleeps 1 ms, then reposts with lparam one lower;
        // at 0 it posts cmMeasureNow to the comm window instead. For example, lparam 2 records
        // three fmDelayedMeasure posts (2, 1, 0) and then sends one cmMeasureNow.
        QCoreApplication::processEvents();
        QThread::msleep(1);
        if (m->lparam() != 0)
            PostMessage(handle, FrontMsg, fmDelayedMeasure, m->lparam() - 1);
        else
            PostMessage(CommHandle, CommMsg, cmMeasureNow, 0);
    }
}

void CommWindowTest::SetUp()
{
    InitializeSharedState();
    CmdLineTitle.clear();
    LinkRunning = false;
    HasDmm = true;
    MeasurePaused = false;
    SaveMeasEvery = 10;
    GraphAddEvery = 100;
    DmmZero = 0.0;
    DmmMultiplier = 1.0;
    DmmOffset = 0.0;
    DmmMathActive = false;
    VoltAutoRangeHighest = true;
    SetVoltage = 0.0;
    SetCurrent = 0.0;
    RequestedOutput = false;
    ResetOnConnect = false;
    LinuxLockPort = false;
    for (QString& s : InitString)
        s.clear();
    ConsoleBuffer.clear();
    DecimalSeparator = '.';
    {
        // The slot fields are reset under the same lock that slotCode, slotText and putSlot take.
        std::lock_guard<std::mutex> lock(CommandLock);
        PendingCommand = lcMeasure;
        PendingCommandText.clear();
        ProgramClock = 0;
        DmmUnitOverride = QString();
    }
    front = std::make_unique<FrontStandIn>();
    MainHandle = front->handle;
    window = std::make_unique<Tpsucomf>();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // The show's own request has gone round; only what a test does counts.
    ASSERT_TRUE(WaitUntil([&] { return front->count(fmSyncDmmZero) >= 1; }));
    front->posts.clear();
}

void CommWindowTest::TearDown()
{
    // Waits up to 15000 ms. EXPECT rather than ASSERT lets the rest of the teardown still run when
    // a thread outlives the test.
    EXPECT_TRUE(WaitForLinkThreadsToEnd(15000)) << "a link thread outlived its test";
    window.reset();
    MainHandle = 0;
    front.reset();
    fake.reset();
    LinkRunning = false;
}

QStringList CommWindowTest::consoleLines() const
{
    // An empty memo would otherwise split into one empty string rather than no lines.
    if (window->ConsoleLineCount() == 0)
        return {};
    return window->LogMemo->toPlainText().split(QLatin1Char('\n'));
}

QStringList CommWindowTest::consoleTexts() const
{
    // Six digits, a dash, six digits and a space, 14 characters, anchored at the line start.
    // Continuation lines carry no stamp and stay as they are.
    static const QRegularExpression stamp(QStringLiteral("^\\d{6}-\\d{6} "));
    QStringList texts = consoleLines();
    for (QString& line : texts)
        line.remove(stamp);
    return texts;
}

bool CommWindowTest::waitForConsoleText(const QString& text, int timeoutMs) const
{
    // Reads the whole console again on every poll.
    return WaitUntil([&] { return consoleTexts().contains(text); }, timeoutMs);
}

int CommWindowTest::consoleIndexOf(const QString& text, int from) const
{
    return consoleTexts().indexOf(text, from);
}

void CommWindowTest::typeInto(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    // Select-all and Backspace empty the edit, then each character is typed as its own key press.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

void CommWindowTest::pressEnter(QWidget* widget)
{
    QTest::keyClick(widget, Qt::Key_Return);
}

qint32 CommWindowTest::slotCode()
{
    std::lock_guard<std::mutex> lock(CommandLock);
    return PendingCommand;
}

QString CommWindowTest::slotText()
{
    std::lock_guard<std::mutex> lock(CommandLock);
    return PendingCommandText;
}

void CommWindowTest::putSlot(qint32 code, const QString& text)
{
    std::lock_guard<std::mutex> lock(CommandLock);
    PendingCommand = code;
    PendingCommandText = text;
}

FakePsu& CommWindowTest::startFake(const FakePsuOptions& options)
{
    fake = std::make_unique<FakePsu>(options);
    // On failure the test still gets the simulator back, so only the expectation fails.
    EXPECT_TRUE(fake->start()) << "the simulator did not start";
    return *fake;
}

void CommWindowTest::connectThroughWindow(const QString& speed)
{
    typeInto(window->hoste, fake->devicePath());
    typeInto(window->porte, speed);
    QTest::mouseClick(window->connectb, Qt::LeftButton);
    // On failure the full console is printed to show how far the connect got.
    ASSERT_TRUE(waitForConsoleText(QStringLiteral("Running ...")))
        << consoleLines().join(QLatin1Char('\n')).toStdString();
    // The console text alone is not enough; the link must also report itself running.
    ASSERT_TRUE(WaitUntil([] { return LinkRunning.load(); }));
}
