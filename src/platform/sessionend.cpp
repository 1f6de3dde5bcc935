#include "platform/sessionend.h"

#include <QCoreApplication>
#include <QEvent>

SessionEndNotifier::SessionEndNotifier(QObject* parent) : QObject(parent)
{
    QCoreApplication::instance()->installEventFilter(this);
}

bool SessionEndNotifier::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Quit || watched != QCoreApplication::instance())
        return false;
    // The request comes from inside the session manager's callback, and the
    // receivers pump events: they run once that callback has returned.
    QMetaObject::invokeMethod(this, &SessionEndNotifier::end, Qt::QueuedConnection);
    return true;
}

void SessionEndNotifier::end()
{
    emit sessionEnding();
    QCoreApplication::quit();
}
