#pragma once
// Small helpers for tests that wait on the event loop or measure what the
// process uses.

#include <functional>

// Processes events until cond() holds or timeoutMs passes; returns cond().
bool WaitUntil(const std::function<bool()>& cond, int timeoutMs = 5000);

// CPU time the whole process has used so far, in seconds.
double ProcessCpuSeconds();

// Resident memory of the process now, in bytes.
long ResidentBytes();
