#pragma once
// Text files as the measurement writer needs them: opened for appending or
// created, written, closed. Every step gives the operating system's error
// code, 0 for success (SysErrorMessage gives its text).

#include <QByteArray>
#include <QString>

class TextFile {
public:
    TextFile() = default;
    ~TextFile(); // closes a file still open, without reporting
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    // Opens an existing file for appending.
    int Append(const QString& path);
    // Creates the file, empty. An existing file is never cut: its name gives
    // EEXIST.
    int Create(const QString& path);
    // Writes all of bytes; a short write is continued.
    int Write(const QByteArray& bytes);
    int Close();
    // Takes back what was written since the file was opened, so that a write
    // that failed half-way leaves no broken line: an appended file is cut
    // back to its length at opening, a created one is removed. Closes it.
    int Discard();
    bool IsOpen() const { return m_fd >= 0; }

private:
    int m_fd = -1;
    bool m_created = false;
    qint64 m_sizeAtOpen = 0;
    QByteArray m_path;
};

// A file (not a folder) of that name exists.
bool FileExists(const QString& path);
// Creates the folder with all missing parents: 0 when it is there afterwards
// (also when it was there before), else the errno of the step that failed,
// so that a folder that could not be made tells why (EACCES in a read-only
// parent, ENOTDIR where a file stands in the way).
int MakeDirectories(const QString& path);
