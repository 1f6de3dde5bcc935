// The platform thread: start, cooperative terminate, and freeing itself.
#include "platform/thread.h"
#include "support/testhelpers.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

// Counts Waiter destructions; each test resets it first, so a count of 1 means this test's thread
// object was freed.
std::atomic<int> destroyed{0};

class Waiter : public TThread {
public:
    ~Waiter() override { destroyed.fetch_add(1); }
    std::atomic<bool> ran{false};

protected:
    // Sets ran, then spins until Terminate is requested, so the thread lives exactly as long as
    // the test allows.
    void Execute() override
    {
        ran = true;
        while (!Terminated())
            std::this_thread::yield();
    }

private:
    friend class TThread;
    // The private constructor with TThread as friend means instances come only from
    // TThread::Create.
    Waiter() = default;
};

} // namespace

TEST(TThread, SuspendedUntilStartedThenFreesItselfAfterTheLastReference)
{
    destroyed = 0;
    std::shared_ptr<Waiter> t = TThread::Create<Waiter>(true);
    t->FreeOnTerminate = true;
    EXPECT_FALSE(t->Started());
    EXPECT_FALSE(t->ran);
    t->Start();
    ASSERT_TRUE(WaitUntil([&] { return t->ran.load(); }));

    std::weak_ptr<Waiter> watch = t;
    Waiter* raw = t.get();
    t.reset(); // the running body still holds its own reference
    EXPECT_FALSE(watch.expired());
    EXPECT_EQ(destroyed, 0);
    // Called through the raw pointer because the test's shared_ptr is gone; the body's own
    // reference keeps the object alive until it returns.
    raw->Terminate();
    EXPECT_TRUE(WaitUntil([&] { return watch.expired() && TThread::RunningCount() == 0; }));
    EXPECT_EQ(destroyed, 1);
}

TEST(TThread, OwnerMayWaitForAThreadThatDoesNotFreeItself)
{
    destroyed = 0;
    // With false the thread runs at once, and FreeOnTerminate is not set here, so the test's
    // reference decides when it is destroyed.
    std::shared_ptr<Waiter> t = TThread::Create<Waiter>(false);
    EXPECT_TRUE(t->Started());
    t->Terminate();
    t->WaitFor();
    EXPECT_TRUE(t->Finished());
    EXPECT_EQ(destroyed, 0);
    t.reset();
    EXPECT_EQ(destroyed, 1);
}
