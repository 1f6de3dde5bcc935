#include "platform/guicall.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThread>

#include <condition_variable>
#include <memory>
#include <mutex>

// ThreadSanitizer cannot see the order that Qt's event queue gives (Qt is not
// built with it). The poster releases the call and the GUI thread acquires it
// before running it, so the tool knows that all the poster did before the
// hand-over comes before the call, and still reports any real race inside it.
#if defined(__SANITIZE_THREAD__)
#define GUICALL_TELLS_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define GUICALL_TELLS_TSAN 1
#endif
#endif

#ifdef GUICALL_TELLS_TSAN
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
#endif

namespace {

void HandOverRelease([[maybe_unused]] void* call)
{
#ifdef GUICALL_TELLS_TSAN
    __tsan_release(call);
#endif
}

void HandOverAcquire([[maybe_unused]] void* call)
{
#ifdef GUICALL_TELLS_TSAN
    __tsan_acquire(call);
#endif
}

const QEvent::Type GuiCallEvent = static_cast<QEvent::Type>(QEvent::User + 900);

struct CallState {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    bool ran = false;
};

// The event carries the call; its destructor releases the waiter, so a call
// that Qt discards (receiver or application gone) never leaves it hanging.
class CallEvent : public QEvent {
public:
    CallEvent(const std::function<void()>& fn, std::shared_ptr<CallState> state)
        : QEvent(GuiCallEvent), fn(fn), state(std::move(state))
    {
    }
    ~CallEvent() override
    {
        // Also when Qt discards the call instead of delivering it.
        HandOverAcquire(this);
        std::lock_guard<std::mutex> lock(state->mutex);
        state->finished = true;
        state->done.notify_all();
    }
    std::function<void()> fn;
    std::shared_ptr<CallState> state;
};

class CallReceiver : public QObject {
protected:
    void customEvent(QEvent* event) override
    {
        if (event->type() != GuiCallEvent)
            return;
        auto* call = static_cast<CallEvent*>(event);
        HandOverAcquire(call);
        call->fn();
        std::lock_guard<std::mutex> lock(call->state->mutex);
        call->state->ran = true;
    }
};

std::mutex receiverMutex;
CallReceiver* receiver = nullptr; // guarded by receiverMutex

// Queues the call for the application's thread. The receiver is created on
// first use and deleted with the application object; deleting it discards
// (and so releases) any call still queued. Posting happens under the mutex so
// that the receiver cannot vanish between lookup and post.
bool postCall(QCoreApplication* app, CallEvent* call)
{
    std::lock_guard<std::mutex> lock(receiverMutex);
    if (QCoreApplication::closingDown()) {
        delete call;
        return false;
    }
    if (!receiver) {
        receiver = new CallReceiver;
        receiver->moveToThread(app->thread());
        QObject::connect(app, &QObject::destroyed, [] {
            std::lock_guard<std::mutex> lock(receiverMutex);
            delete receiver;
            receiver = nullptr;
        });
    }
    HandOverRelease(call);
    QCoreApplication::postEvent(receiver, call);
    return true;
}

} // namespace

bool RunOnGuiThread(const std::function<void()>& fn)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QCoreApplication::closingDown())
        return false;
    if (QThread::currentThread() == app->thread()) {
        fn();
        return true;
    }
    auto state = std::make_shared<CallState>();
    if (!postCall(app, new CallEvent(fn, state)))
        return false;
    std::unique_lock<std::mutex> lock(state->mutex);
    state->done.wait(lock, [&] { return state->finished; });
    return state->ran;
}
