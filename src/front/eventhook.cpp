/*
 * Routes one object's events through a handler function, held by a filter object that is a child
 * of that object. It also gives handlers two tests on raw events: a left click over a widget, and
 * the single character a key types.
 */
#include "front/eventhook.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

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

bool IsLeftClick(const QWidget* widget, const QEvent* event)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto* mouse = static_cast<const QMouseEvent*>(event);
    // A release whose point lies outside the widget, as after dragging off it, is not a click.
    return mouse->button() == Qt::LeftButton && widget->rect().contains(mouse->pos());
}

bool TypedKeyCharacter(const QKeyEvent* key, QChar& typed)
{
    constexpr ushort Backspace = 8;
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString text = key->text();
    // Keys with no text or with several characters type nothing.
    if (text.size() != 1)
        return false;
    typed = text.at(0);
    return typed.isPrint() || typed.unicode() == Backspace;
}
