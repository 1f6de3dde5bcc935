#pragma once
// The operating system's text for an error code (errno).

#include <QString>

// strerror's text in the user's language, or "Unknown error N" when the
// system has none.
QString SysErrorMessage(int code);
