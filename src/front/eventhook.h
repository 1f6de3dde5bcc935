#pragma once
// Hands the events of one object to a function before the object sees them.
// The window's own event filter also serves as its key preview on the whole
// application, so it sees every event of every control; a hook per control
// keeps a click or a key from being handled twice.

#include <QObject>

#include <functional>

class QChar;
class QEvent;
class QKeyEvent;
class QWidget;

// The handler returns true to drop the event. The hook is a child of its
// target and lives as long as it does.
void InstallEventHook(QObject* target, std::function<bool(QEvent*)> handler);

// Labels and panels have no click of their own: a left button released over
// the widget is one.
bool IsLeftClick(const QWidget* widget, const QEvent* event);

// The character a key event types: printable text or backspace, without
// Ctrl, Alt or Meta. False for Enter, editing and navigation keys and
// shortcuts, which key hooks leave to the control.
bool TypedKeyCharacter(const QKeyEvent* key, QChar& typed);
