#pragma once
// Turns SIGTERM into a Qt signal on the thread that created the notifier, so
// that the program can end in its ordinary way when asked to from outside.
// One notifier at a time; the default action comes back when it is destroyed.

#include <QObject>

class QSocketNotifier;

class TermSignalNotifier : public QObject {
    Q_OBJECT
public:
    explicit TermSignalNotifier(QObject* parent = nullptr);
    ~TermSignalNotifier() override;

signals:
    void terminateRequested();

private:
    void readSignal();
    QSocketNotifier* m_notifier = nullptr;
};
