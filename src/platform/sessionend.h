#pragma once
// The end of the desktop session. The session manager ends a session with a
// last word to every program it started (Die), which the toolkit hands on as
// a request to quit the application; the toolkit's own answer would close
// every window first, each with the question a user gets on closing it, and
// the logout would wait for that answer. The notifier takes the request
// instead: the receivers of sessionEnding() run from the event loop, then the
// event loop ends. The session's saves never get here, neither the
// checkpoints nor a logout that is cancelled.

#include <QObject>

class SessionEndNotifier : public QObject {
    Q_OBJECT
public:
    explicit SessionEndNotifier(QObject* parent = nullptr);

signals:
    void sessionEnding();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void end();
};
