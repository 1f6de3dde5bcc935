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
// process holds it (another port of this process included); an errno when
// the file cannot be made. A stale lock (its process is gone, or it holds
// no PID) is taken over.
int TakeSerialLock(const std::string& path);
// Removes the lock file when it is still ours.
void ReleaseSerialLock(const std::string& path);
