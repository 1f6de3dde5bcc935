#pragma once
// Operating-system texts for the about box.

#include <QString>

// The running kernel as uname gives it, each text at most 64 characters.
struct KernelIdentity {
    QString name;
    QString release;
    QString machine;
};
KernelIdentity ReadKernelIdentity();

extern QString MachineClass; // at most 12 bytes
extern QString MachineModel; // at most 48 bytes

// MachineClass: the architecture of the running system, the machine of
// uname (e.g. "x86_64", "aarch64"); MachineModel: the device tree's model.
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
