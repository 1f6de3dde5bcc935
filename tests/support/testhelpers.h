#pragma once
// Small helpers for tests that wait on the event loop.

#include <functional>

// Processes events until cond() holds or timeoutMs passes; returns cond().
bool WaitUntil(const std::function<bool()>& cond, int timeoutMs = 5000);
