#pragma once
// In-process window messages: a window registers itself and gets an opaque
// handle; anyone holding the handle can post to it from any thread, or send
// to it on the GUI thread. A message to a window that is gone is dropped.

#include <QEvent>
#include <QtGlobal>

#include <initializer_list>
#include <vector>

class QObject;
struct QueuedMessage;

// 0 means "no window". Handles are never reused, so a stale handle can never
// reach a window created later.
using WindowHandle = qint64;

// A window message as it arrives at the window: the message number is the
// event type (all numbers used are above QEvent::User), WParam the code and
// LParam the argument.
class WindowMessage : public QEvent {
public:
    WindowMessage(int msg, qint64 wparam, qint64 lparam, bool batchGoesOn = false);
    // One of a batch: the messages after it come with it.
    WindowMessage(int msg, const std::vector<QueuedMessage>& batch, size_t index);
    int msg() const { return static_cast<int>(type()); }
    qint64 wparam() const { return m_wparam; }
    qint64 lparam() const { return m_lparam; }
    // Whether messages of the same batch (PostMessages) come right after this
    // one, in the same pass: work that only the last of them needs to do can
    // wait for it.
    bool batchGoesOn() const { return m_batchGoesOn; }
    // Whether a later message of the same batch has one of these codes.
    bool LaterInBatch(std::initializer_list<qint64> codes) const;
    qint64 result = 0;

private:
    qint64 m_wparam;
    qint64 m_lparam;
    bool m_batchGoesOn;
    const std::vector<QueuedMessage>* m_batch = nullptr;
    size_t m_index = 0;
};

// Registers a window (GUI thread). The window must call UnregisterWindow before
// its QObject part is destroyed, normally first thing in its destructor.
WindowHandle RegisterWindow(QObject* window);
void UnregisterWindow(WindowHandle handle);

// The window behind a handle, or nullptr. GUI thread only.
QObject* WindowFromHandle(WindowHandle handle);

// Queues the message for the window's thread; safe from any thread. Returns
// false when the handle names no live window (the message is dropped).
bool PostMessage(WindowHandle handle, int msg, qint64 wparam, qint64 lparam);

// Messages for one window, queued as one: they arrive in this order, one right
// after the other, each as if it had been posted, and the window's thread
// wakes once for all of them. A message arriving after its window is gone is
// dropped. Safe from any thread; false when the handle names no live window.
struct QueuedMessage {
    qint64 wparam;
    qint64 lparam;
};
bool PostMessages(WindowHandle handle, int msg, std::vector<QueuedMessage> messages);

// Delivers the message at once on the calling (GUI) thread and returns the
// handler's result; 0 when the handle names no live window. Calling it from
// another thread is a programming error and the message is dropped.
qint64 SendMessage(WindowHandle handle, int msg, qint64 wparam, qint64 lparam);
