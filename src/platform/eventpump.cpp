#include "platform/eventpump.h"

#include "platform/tickclock.h"

#include <QCoreApplication>
#include <QString>
#include <QThread>

#include <atomic>

namespace {

// The words with which the toolkit's X11 platform tells that it is ending
// the process: its event handling found the connection broken, or Xlib
// failed on it.
const char DisplayBrokeWarning[] = "The X11 connection broke";

std::atomic<bool> displayLost{false};
// Known only once the handler is in place; a message of another thread in
// between finds none.
std::atomic<QtMessageHandler> previousHandler{nullptr};
// Set once before the handler is installed, run only by the handler on the
// GUI thread. Never destroyed: a message may still come while the process
// ends, after the destructors of such objects have run.
std::function<void()>* lossEnd = nullptr;

bool OnGuiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void OnMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (const QtMessageHandler previous = previousHandler)
        previous(type, context, text);
    if (type != QtWarningMsg || !text.startsWith(QLatin1String(DisplayBrokeWarning)) || !OnGuiThread())
        return;
    if (displayLost.exchange(true))
        return;
    if (lossEnd && *lossEnd)
        (*lossEnd)();
}

} // namespace

void WatchDisplayLoss(std::function<void()> end)
{
    if (lossEnd)
        return;
    lossEnd = new std::function<void()>(std::move(end));
    previousHandler = qInstallMessageHandler(OnMessage);
}

bool DisplayLost()
{
    return displayLost;
}

void PumpEvents(QEventLoop::ProcessEventsFlags flags)
{
    if (!displayLost) {
        QCoreApplication::processEvents(flags);
        return;
    }
    QCoreApplication::sendPostedEvents();
    if (flags & QEventLoop::WaitForMoreEvents)
        SleepMs(1);
}

void PumpEvents(QEventLoop::ProcessEventsFlags flags, int maxMs)
{
    if (!displayLost) {
        QCoreApplication::processEvents(flags, maxMs);
        return;
    }
    QCoreApplication::sendPostedEvents();
}
