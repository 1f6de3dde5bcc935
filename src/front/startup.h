#pragma once
// The program body after the command line is known: the help and version
// requests, the windows in their order, the command-line options on top of
// the stored settings, the connect decision, and the event loop.

#include <QString>

#include <optional>

// What the help request ("?" anywhere in the first parameter) or the version
// request (first parameter "-v") prints; no value for any other first
// parameter. Needs no application object, so it works without a display.
std::optional<QString> InfoRequestText(const QString& firstParam);

// Runs the start-up with the application object in place, then the event loop
// until the main window has closed, then destroys the windows. Returns the
// event loop's exit code.
int RunStartup();

// The parts of RunStartup, in their order:
// the main window (shown), the communication window and the graph window, the
// application title and the stored configuration;
void CreateStartupWindows();
// the command-line options, the connect decision, the main window's
// information text and the hidden message window;
void FinishStartup();
// and, after the event loop, the windows again, newest first. Harmless for
// windows that are gone already.
void DestroyStartupWindows();
