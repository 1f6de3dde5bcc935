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

} // namespace

WindowMessage::WindowMessage(int msg, qint64 wparam, qint64 lparam)
    : QEvent(static_cast<QEvent::Type>(msg)), m_wparam(wparam), m_lparam(lparam)
{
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
