/*
 * Drives the link thread under test through two recording windows. SetUp creates the main and
 * communication sinks, publishes their handles as MainHandle and CommHandle, and resets the shared
 * link settings and the command slot. Tests then start the simulator, connect, and poll the sinks
 * through WaitUntil. TearDown requires every link thread to have ended before it clears the
 * handles and destroys the sinks and the simulator. Each sink records posted messages in
 * customEvent, but the communication sink turns cmFlushConsole into a console entry rather than a
 * recorded post.
 */
#include "link/linkfixture.h"

#include "foundation/msgcodes.h"
#include "foundation/qocommon.h"
#include "link/qonet.h"
#include "platform/windowmessages.h"
#include "support/testhelpers.h"

#include <algorithm>

// The handle registered here is released in the destructor; TearDown zeroes MainHandle and
// CommHandle before destroying the sinks.
MessageSink::MessageSink(bool isComm) : handle(RegisterWindow(this)), m_isComm(isComm) {}

MessageSink::~MessageSink()
{
    UnregisterWindow(handle);
}

int MessageSink::count(qint64 code) const
{
    return int(std::count_if(posts.begin(), posts.end(),
                             [code](const PostedMessage& m) { return m.code == code; }));
}

void MessageSink::customEvent(QEvent* event)
{
    // Every event delivered here is treated as a WindowMessage, with wparam as the code and lparam
    // as the argument.
    auto* m = static_cast<WindowMessage*>(event);
    const PostedMessage posted{m->wparam(), m->lparam()};
    if (m_isComm && posted.code == cmFlushConsole) {
        // The shared ConsoleBuffer is copied and then emptied, so each flush yields exactly the
        // text gathered since the previous one.
        const QString entry = ConsoleBuffer;
        ConsoleBuffer.clear();
        entries << entry;
        if (onEntry)
            onEntry(entry);
        return;
    }
    posts.push_back(posted);
    PublishedReading reading;
    // A reading is taken only for fmProcessReading on the main sink, so readings holds at most one
    // entry per such post, in arrival order.
    if (!m_isComm && posted.code == fmProcessReading && TakePublishedReading(reading))
        readings.push_back(reading);
    // This runs before onPost, so a callback watching cmDisconnect already finds the link told to
    // end.
    if (m_isComm && posted.code == cmDisconnect && terminateOnDisconnect)
        TerminateLink();
    if (onPost)
        onPost(posted);
}

void LinkTest::SetUp()
{
    mainSink = std::make_unique<MessageSink>(false);
    commSink = std::make_unique<MessageSink>(true);
    MainHandle = mainSink->handle;
    CommHandle = commSink->handle;
    // These globals outlive a single test, so each test starts from a one-second receive timeout,
    // no reset, unpaused measuring and empty start-up commands.
    RecvTimeout = 1000;
    ResetOnConnect = false;
    LinuxLockPort = false;
    MeasurePaused = false;
    for (QString& s : InitString)
        s.clear();
    ConsoleBuffer.clear();
    // The command slot is cleared under CommandLock, the same lock the tests hold when they read
    // IdnText, GraphCount or ProgramClock.
    std::lock_guard<std::mutex> lock(CommandLock);
    PendingCommand = 0;
    PendingCommandText.clear();
}

void LinkTest::TearDown()
{
    // The threads must be gone before the handles are zeroed and the sinks destroyed, otherwise a
    // late post would reach a freed window.
    EXPECT_TRUE(WaitForLinkThreadsToEnd(15000)) << "a link thread outlived its test";
    MainHandle = 0;
    CommHandle = 0;
    mainSink.reset();
    commSink.reset();
    fake.reset();
}

FakePsu& LinkTest::startFake(const FakePsuOptions& options)
{
    fake = std::make_unique<FakePsu>(options);
    EXPECT_TRUE(fake->start()) << "the simulator did not start";
    return *fake;
}

void LinkTest::connect(const QString& device, const QString& speed)
{
    // An empty device selects the simulator's path, so startFake must already have run.
    StartLink(device.isEmpty() ? fake->devicePath() : device, speed);
}

void LinkTest::connectAndIdentify(const FakePsuOptions& options)
{
    startFake(options);
    connect();
    // On failure the console entries are printed. ASSERT here returns only from this helper, so
    // the calling test keeps running.
    ASSERT_TRUE(waitForPost(*mainSink, fmIdentified)) << commSink->entries.join('\n').toStdString();
}

bool LinkTest::waitForEntry(const QString& entry, int timeoutMs)
{
    return WaitUntil([&] { return commSink->entries.contains(entry); }, timeoutMs);
}

bool LinkTest::waitForPost(const MessageSink& sink, qint64 code, int count, int timeoutMs)
{
    return WaitUntil([&] { return sink.count(code) >= count; }, timeoutMs);
}

bool LinkTest::waitForLinkGone(int timeoutMs)
{
    return WaitUntil([] { return LinkThreadsAlive() == 0; }, timeoutMs);
}

void LinkTest::pumpFor(int ms)
{
    // Because the condition is never true, WaitUntil runs the event loop for the whole period.
    WaitUntil([] { return false; }, ms);
}

int LinkTest::entryCount(const QString& entry) const
{
    return commSink->entries.count(entry);
}

int LinkTest::entriesStartingWith(const QString& prefix) const
{
    return int(std::count_if(commSink->entries.begin(), commSink->entries.end(),
                             [&](const QString& e) { return e.startsWith(prefix); }));
}

void LinkTest::putCommand(qint32 code, const QString& text)
{
    WriteCommandSlot(code, text);
}

void LinkTest::putCommand(qint32 code)
{
    WriteCommandSlot(code);
}
