#include "front/eventhook.h"

#include <QEvent>

namespace {

class EventHook : public QObject {
public:
    EventHook(QObject* target, std::function<bool(QEvent*)> handler)
        : QObject(target), m_handler(std::move(handler))
    {
        target->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override { return m_handler(event); }

private:
    std::function<bool(QEvent*)> m_handler;
};

} // namespace

void InstallEventHook(QObject* target, std::function<bool(QEvent*)> handler)
{
    new EventHook(target, std::move(handler));
}
