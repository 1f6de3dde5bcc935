#pragma once
// Small helpers for tests that wait on the event loop, look at files or
// measure what the process uses.

#include <QByteArray>
#include <QString>

#include <functional>

class QLineEdit;

// Processes events until cond() holds or timeoutMs passes; returns cond().
bool WaitUntil(const std::function<bool()>& cond, int timeoutMs = 5000);
// Lets real time pass with the event loop running; paces a test, asserts
// nothing.
void Pace(int ms);

// Replaces the edit's text by typing, as a user does, and confirms it with
// Enter, held with `enter` (Shift+Enter, ...).
void TypeAndEnter(QLineEdit* edit, const QString& text,
                  Qt::KeyboardModifiers enter = Qt::NoModifier);

// Replaces the file's content; a test failure when it cannot.
void WriteFileBytes(const QString& path, const QByteArray& data);
// The whole content of the file, or "<unreadable>".
QByteArray ReadFileBytes(const QString& path);

// CPU time the whole process has used so far, in seconds.
double ProcessCpuSeconds();

// Resident memory of the process now, in bytes.
long ResidentBytes();

// As root every file is writable. For its lifetime this takes an ordinary
// user's file rights on the calling thread; threads started meanwhile
// inherit them.
class OrdinaryFileRights {
public:
    OrdinaryFileRights();
    ~OrdinaryFileRights();
    OrdinaryFileRights(const OrdinaryFileRights&) = delete;
    OrdinaryFileRights& operator=(const OrdinaryFileRights&) = delete;

private:
    bool m_root;
};

// For its lifetime no file of the process can grow beyond the given size: a
// write past it fails with EFBIG, as a full disk fails a write.
class FileSizeLimit {
public:
    explicit FileSizeLimit(long long bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    unsigned long long m_soft;
    unsigned long long m_hard;
};
