#pragma once
// The signals by which the system and the terminal ask the program to end:
// TERM (a shutdown, kill), INT (Ctrl+C in the starting terminal), HUP (that
// terminal closed), QUIT (Ctrl+\ there) and a PIPE sent by another process.
// The notifier turns them into a Qt signal on the thread that created it, so
// that the program ends in its ordinary way. Any of them but HUP while the
// program is ending ends it at once, by the signal's default action; a
// repeated HUP does not, as a closing terminal may send more than one.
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

// A write to a pipe or socket whose reader has gone (standard output piped
// into a program that has ended) then fails with EPIPE instead of ending the
// process: a closed standard output is no reason to end. A PIPE sent by
// another process still ends it, by its default action until a notifier
// takes it over. Left alone when the program was started ignoring PIPE.
void KeepRunningOnBrokenPipes();

// A write beyond the file-size limit (RLIMIT_FSIZE) then fails with EFBIG and
// takes the program's error path, instead of XFSZ ending the process with the
// file half-written and the readings not yet saved.
void IgnoreFileSizeSignal();
