#pragma once
// The blocking call onto the GUI thread: a worker hands a short function to
// the GUI thread and waits until it has run there.

#include <functional>

// Runs fn on the GUI thread and returns once it has run (true). Called on the
// GUI thread itself, fn runs at once. Returns false without running fn when
// there is no application object, or when the call is discarded because the
// application is shutting down; the caller then never waits forever.
bool RunOnGuiThread(const std::function<void()>& fn);
