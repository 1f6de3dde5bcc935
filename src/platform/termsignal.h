#pragma once
// The signals by which the system and the terminal ask the program to end:
// TERM (a shutdown, kill), INT (Ctrl+C in the starting terminal) and HUP (that
// terminal closed). The notifier turns them into a Qt signal on the thread
// that created it, so that the program ends in its ordinary way. A TERM or INT
// while the program is ending ends it at once, by the signal's default action;
// a repeated HUP does not, as a closing terminal may send more than one.
// A signal the program was started ignoring (nohup, INT of a background job)
// stays ignored.
// One notifier at a time; the former actions come back when it is destroyed.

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

// A write beyond the file-size limit (RLIMIT_FSIZE) then fails with EFBIG and
// takes the program's error path, instead of XFSZ ending the process with the
// file half-written and the readings not yet saved.
void IgnoreFileSizeSignal();
