// Window messages and the blocking call onto the GUI thread.
#include "platform/guicall.h"
#include "platform/tickclock.h"
#include "platform/windowmessages.h"
#include "support/testhelpers.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int TestMsg = 1029;

struct Received {
    int msg;
    qint64 wparam;
    qint64 lparam;
    bool onGuiThread;
    bool batchGoesOn;
    bool threeLater; // a later message of its batch has code 3
};

class Receiver : public QObject {
public:
    Receiver() : handle(RegisterWindow(this)) {}
    ~Receiver() override { UnregisterWindow(handle); }
    WindowHandle handle;
    std::vector<Received> got;

protected:
    void customEvent(QEvent* event) override
    {
        auto* m = static_cast<WindowMessage*>(event);
        got.push_back({m->msg(), m->wparam(), m->lparam(),
                       QThread::currentThread() == qApp->thread(), m->batchGoesOn(),
                       m->LaterInBatch({3, 99})});
        m->result = m->wparam() * 2;
    }
};

TEST(WindowMessages, PostFromAnyThreadArrivesInOrderOnGuiThread)
{
    Receiver r;
    std::thread worker([&] {
        for (int i = 0; i < 50; ++i)
            EXPECT_TRUE(PostMessage(r.handle, TestMsg, i, -i));
    });
    worker.join();
    EXPECT_TRUE(r.got.empty()); // posted, not yet handled
    ASSERT_TRUE(WaitUntil([&] { return r.got.size() == 50; }));
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(r.got[i].msg, TestMsg);
        EXPECT_EQ(r.got[i].wparam, i);
        EXPECT_EQ(r.got[i].lparam, -i);
        EXPECT_TRUE(r.got[i].onGuiThread);
    }
}

TEST(WindowMessages, SendRunsAtOnceAndReturnsResult)
{
    Receiver r;
    EXPECT_EQ(SendMessage(r.handle, TestMsg, 21, 0), 42);
    ASSERT_EQ(r.got.size(), 1u);
    EXPECT_EQ(r.got[0].wparam, 21);
}

TEST(WindowMessages, MessagesToAClosedWindowAreDropped)
{
    WindowHandle stale;
    {
        Receiver r;
        stale = r.handle;
        EXPECT_TRUE(PostMessage(stale, TestMsg, 1, 0)); // queued, then the window goes
    }
    QCoreApplication::processEvents(); // must not deliver to the freed object
    EXPECT_FALSE(PostMessage(stale, TestMsg, 2, 0));
    EXPECT_EQ(SendMessage(stale, TestMsg, 3, 0), 0);
    EXPECT_FALSE(PostMessage(0, TestMsg, 4, 0));

    Receiver later; // a new window never inherits an old handle
    EXPECT_NE(later.handle, stale);
}

// Queued together from another thread, the messages arrive one by one in
// their order, between messages posted singly before and after them; a
// window that is gone before they arrive gets none.
TEST(WindowMessages, QueuedMessagesArriveAsIfEachWerePosted)
{
    Receiver r;
    std::thread worker([&] {
        EXPECT_TRUE(PostMessage(r.handle, TestMsg, 1, 0));
        EXPECT_TRUE(PostMessages(r.handle, TestMsg, {{2, 20}, {3, 30}, {4, 40}}));
        EXPECT_TRUE(PostMessage(r.handle, TestMsg, 5, 0));
    });
    worker.join();
    EXPECT_TRUE(r.got.empty());
    ASSERT_TRUE(WaitUntil([&] { return r.got.size() == 5; }));
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(r.got[i].msg, TestMsg);
        EXPECT_EQ(r.got[i].wparam, i + 1);
        EXPECT_TRUE(r.got[i].onGuiThread);
    }
    EXPECT_EQ(r.got[2].lparam, 30);
    // Only the messages of the batch that others of it follow say so, and
    // tell which codes come later.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(r.got[i].batchGoesOn, i == 1 || i == 2) << i;
        EXPECT_EQ(r.got[i].threeLater, i == 1) << i;
    }

    WindowHandle stale;
    {
        Receiver gone;
        stale = gone.handle;
        EXPECT_TRUE(PostMessages(stale, TestMsg, {{1, 0}, {2, 0}})); // queued, then it goes
    }
    QCoreApplication::processEvents(); // must not deliver to the freed object
    EXPECT_FALSE(PostMessages(stale, TestMsg, {{3, 0}}));
}

TEST(GuiCall, RunsOnGuiThreadAndWaits)
{
    std::atomic<bool> ran{false};
    std::atomic<bool> onGui{false};
    std::atomic<bool> returned{false};
    std::atomic<bool> ranBeforeReturn{false};
    std::thread worker([&] {
        const bool ok = RunOnGuiThread([&] {
            onGui = QThread::currentThread() == qApp->thread();
            ran = true;
        });
        ranBeforeReturn = ran.load();
        EXPECT_TRUE(ok);
        returned = true;
    });
    ASSERT_TRUE(WaitUntil([&] { return returned.load(); }));
    worker.join();
    EXPECT_TRUE(onGui);
    EXPECT_TRUE(ranBeforeReturn);
}

TEST(GuiCall, OnGuiThreadRunsDirectly)
{
    bool ran = false;
    EXPECT_TRUE(RunOnGuiThread([&] { ran = true; }));
    EXPECT_TRUE(ran);
}

// What the worker wrote before the call is there when it runs, and what the
// call wrote is there when the worker goes on (also as ThreadSanitizer sees
// it: the hand-over tells it so).
TEST(GuiCall, CallAndWorkerSeeEachOthersWrites)
{
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int i = 0; i < 20; ++i) {
            int before = 0;
            before = i + 42;
            std::vector<int> written(3, i);
            EXPECT_TRUE(RunOnGuiThread([&] {
                EXPECT_EQ(before, i + 42);
                written[1] = -i;
            }));
            EXPECT_EQ(written[1], -i);
        }
        done = true;
    });
    ASSERT_TRUE(WaitUntil([&] { return done.load(); }));
    worker.join();
}

TEST(TickClock, MonotonicAndAdvanceable)
{
    const qint64 a = TickCount64();
    SleepMs(5);
    const qint64 b = TickCount64();
    EXPECT_GE(b - a, 4);
    AdvanceTickClock(66000);
    EXPECT_GE(TickCount64() - b, 66000);
}

} // namespace
