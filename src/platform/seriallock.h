#pragma once
// Linux lock files of serial devices: "LCK..<basename of the device>" in the
// lock directory, holding the owner's PID as ten characters and a line feed.

#include <QString>

#include <string>

// /var/lock unless changed; tests use a folder of their own.
void SetSerialLockDirectory(const QString& dir);
QString SerialLockDirectory();

// The lock file that belongs to device.
std::string SerialLockPath(const QString& device);

// Creates the lock file. 0 on success; BlockSerial::ErrPortOwned when a live
// process holds it (another port of this process included). A stale lock
// (a regular file whose process is gone, or that holds no PID) is taken
// over. Anything else at the lock file's place (a FIFO, a link, a folder)
// and every error of the system with it give BlockSerial::ErrLockFile, with
// `trouble` saying what, the lock file named; such an entry is left as it
// is. Never follows a link and never waits at what it finds.
int TakeSerialLock(const std::string& path, QString& trouble);
// Removes the lock file when it is still ours.
void ReleaseSerialLock(const std::string& path);
