#include "platform/windowmessages.h"

#include <QCoreApplication>
#include <QHash>
#include <QObject>
#include <QThread>

#include <mutex>

namespace {

std::mutex registryMutex;
QHash<WindowHandle, QObject*>& registry()
{
    static QHash<WindowHandle, QObject*> windows;
    return windows;
}
WindowHandle lastHandle = 0;

const QEvent::Type MessageBatchEvent = static_cast<QEvent::Type>(QEvent::User + 901);

// Carries queued messages to the window's thread, where its receiver hands
// them to the window one by one.
class MessageBatch : public QEvent {
public:
    MessageBatch(WindowHandle handle, int msg, std::vector<QueuedMessage> messages)
        : QEvent(MessageBatchEvent), handle(handle), msg(msg), messages(std::move(messages))
    {
    }
    WindowHandle handle;
    int msg;
    std::vector<QueuedMessage> messages;
};

class BatchReceiver : public QObject {
protected:
    void customEvent(QEvent* event) override
    {
        if (event->type() != MessageBatchEvent)
            return;
        const auto* batch = static_cast<MessageBatch*>(event);
        const size_t n = batch->messages.size();
        for (size_t i = 0; i < n; ++i) {
            // Looked up for each message: a handler may close the window.
            QObject* window = WindowFromHandle(batch->handle);
            if (!window)
                return;
            WindowMessage message(batch->msg, batch->messages, i);
            QCoreApplication::sendEvent(window, &message);
        }
    }
};

// Created on first use, on the thread of the first window it serves (the
// windows' thread, the GUI thread), and kept for the rest of the program.
// Under registryMutex.
BatchReceiver* batchReceiver = nullptr;

} // namespace

WindowMessage::WindowMessage(int msg, qint64 wparam, qint64 lparam, bool batchGoesOn)
    : QEvent(static_cast<QEvent::Type>(msg)), m_wparam(wparam), m_lparam(lparam),
      m_batchGoesOn(batchGoesOn)
{
}

WindowMessage::WindowMessage(int msg, const std::vector<QueuedMessage>& batch, size_t index)
    : WindowMessage(msg, batch[index].wparam, batch[index].lparam, index + 1 < batch.size())
{
    m_batch = &batch;
    m_index = index;
}

bool WindowMessage::LaterInBatch(std::initializer_list<qint64> codes) const
{
    if (!m_batch)
        return false;
    for (size_t i = m_index + 1; i < m_batch->size(); ++i) {
        for (const qint64 code : codes) {
            if ((*m_batch)[i].wparam == code)
                return true;
        }
    }
    return false;
}

WindowHandle RegisterWindow(QObject* window)
{
    std::lock_guard<std::mutex> lock(registryMutex);
    const WindowHandle handle = ++lastHandle;
    registry().insert(handle, window);
    return handle;
}

void UnregisterWindow(WindowHandle handle)
{
    std::lock_guard<std::mutex> lock(registryMutex);
    registry().remove(handle);
}

QObject* WindowFromHandle(WindowHandle handle)
{
    std::lock_guard<std::mutex> lock(registryMutex);
    return registry().value(handle, nullptr);
}

bool PostMessage(WindowHandle handle, int msg, qint64 wparam, qint64 lparam)
{
    if (handle == 0)
        return false;
    // The event is queued while the registry is locked: a window unregisters
    // before its QObject part dies, and QObject's destructor discards what is
    // still queued for it, so a queued message never outlives its receiver.
    std::lock_guard<std::mutex> lock(registryMutex);
    QObject* window = registry().value(handle, nullptr);
    if (!window)
        return false;
    QCoreApplication::postEvent(window, new WindowMessage(msg, wparam, lparam));
    return true;
}

bool PostMessages(WindowHandle handle, int msg, std::vector<QueuedMessage> messages)
{
    if (handle == 0)
        return false;
    if (messages.empty())
        return true;
    // Queued while the registry is locked, like a single message. The window's
    // thread, woken by it, then waits for the poster to let go before it
    // handles the batch; measured against the link thread, letting the two
    // run side by side instead cost both threads more than the wait.
    std::lock_guard<std::mutex> lock(registryMutex);
    QObject* window = registry().value(handle, nullptr);
    if (!window)
        return false;
    if (!batchReceiver) {
        batchReceiver = new BatchReceiver;
        batchReceiver->moveToThread(window->thread());
    }
    if (batchReceiver->thread() != window->thread()) {
        // A window of another thread gets its messages one by one.
        for (const QueuedMessage& m : messages)
            QCoreApplication::postEvent(window, new WindowMessage(msg, m.wparam, m.lparam));
        return true;
    }
    QCoreApplication::postEvent(batchReceiver, new MessageBatch(handle, msg, std::move(messages)));
    return true;
}

qint64 SendMessage(WindowHandle handle, int msg, qint64 wparam, qint64 lparam)
{
    QObject* window = WindowFromHandle(handle);
    if (!window)
        return 0;
    if (QThread::currentThread() != window->thread()) {
        qWarning("SendMessage(%d) called off the window's thread; dropped", msg);
        return 0;
    }
    WindowMessage message(msg, wparam, lparam);
    QCoreApplication::sendEvent(window, &message);
    return message.result;
}
