#pragma once
// Operating-system texts for the about box.

#include <QString>

extern QString MachineClass; // at most 12 bytes
extern QString MachineModel; // at most 48 bytes

void ReadMachineModel();
QString OsPrettyName();
QString DesktopName();
QString SessionTypeName();
QString LibcVersionText();
// First line of a text file with every NUL removed; empty when unreadable.
QString ReadFirstLine(const QString& fileName);

// Test hook: system files are read below this folder instead of "/"
// (an empty text restores the real root).
void SetSystemRootForTest(const QString& root);
