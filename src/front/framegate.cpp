#include "front/framegate.h"

#include "foundation/msgcodes.h"
#include "foundation/qocommon.h"
#include "platform/windowmessages.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

bool IsUserInput(const QEvent* event)
{
    if (!event->spontaneous())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::InputMethod:
    case QEvent::ContextMenu:
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::WindowStateChange:
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::Close:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

namespace {

// The readings the link sends at every measurement; everything they change
// shows with the next shown reading.
bool IsReading(const QEvent* event)
{
    if (event->type() != static_cast<QEvent::Type>(FrontMsg))
        return false;
    const qint64 code = static_cast<const WindowMessage*>(event)->wparam();
    return code == fmProcessReading || code == fmNewGraphPoint;
}

bool IsWindowMessage(const QEvent* event)
{
    const int type = event->type();
    return type == FrontMsg || type == CommMsg || type == GraphMsg;
}

} // namespace

FrameGate::FrameGate(QWidget* window, std::function<bool()> beforeFrame)
    : QObject(window), m_window(window), m_beforeFrame(std::move(beforeFrame))
{
    m_longestHold.setSingleShot(true);
    m_longestHold.setInterval(LongestHoldMs);
    connect(&m_longestHold, &QTimer::timeout, this, &FrameGate::Release);
    // Input and messages reach any control of the window, and the messages
    // of the other windows count too: the filter sees them all.
    qApp->installEventFilter(this);
}

FrameGate::~FrameGate()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

bool FrameGate::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::UpdateRequest && watched == m_window) {
        if (m_readings && !m_release) {
            // The window's repaint manager asks once and waits for the
            // frame; it is asked again when the frame is let go.
            if (!m_held) {
                m_held = true;
                m_longestHold.start();
            }
            return true;
        }
        if (m_beforeFrame && m_beforeFrame()) {
            // What that work posted (a readout for the status bar) is
            // handled first, so that the frame shows it too.
            m_release = true;
            PostFrame();
            return true;
        }
        m_readings = false;
        m_release = false;
        m_held = false;
        m_longestHold.stop();
        return false;
    }
    if (IsReading(event))
        m_readings = true;
    else if (IsUserInput(event) || IsWindowMessage(event))
        Release();
    return false;
}

void FrameGate::Release()
{
    m_release = true;
    if (!m_held)
        return;
    m_held = false;
    m_longestHold.stop();
    PostFrame();
}

// As the repaint manager asks: after everything else that is queued.
void FrameGate::PostFrame()
{
    QCoreApplication::postEvent(m_window, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
}
