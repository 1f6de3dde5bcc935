#pragma once
// Small helpers for tests that wait on the event loop, look at files or
// measure what the process uses.

#include <QByteArray>
#include <QString>

#include <functional>

// Processes events until cond() holds or timeoutMs passes; returns cond().
bool WaitUntil(const std::function<bool()>& cond, int timeoutMs = 5000);

// Replaces the file's content; a test failure when it cannot.
void WriteFileBytes(const QString& path, const QByteArray& data);
// The whole content of the file, or "<unreadable>".
QByteArray ReadFileBytes(const QString& path);

// CPU time the whole process has used so far, in seconds.
double ProcessCpuSeconds();

// Resident memory of the process now, in bytes.
long ResidentBytes();
