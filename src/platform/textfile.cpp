/*
 * Wraps a raw descriptor opened with O_APPEND, so each write lands at the file's end. Append and
 * Create record whether the file was made and its size at opening; Discard uses these to undo the
 * session by truncating or removing the file. MakePath builds folders parent first, recursing on
 * the part before the last slash.
 */
#include "platform/textfile.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

TextFile::~TextFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

int TextFile::Append(const QString& path)
{
    if (m_fd >= 0)
        Close();
    m_path = QFile::encodeName(path);
    m_created = false;
    // Without O_CREAT a missing file gives ENOENT instead of being made.
    m_fd = ::open(m_path.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (m_fd < 0)
        return errno;
    struct stat st {};
    m_sizeAtOpen = ::fstat(m_fd, &st) == 0 ? st.st_size : 0;
    return 0;
}

int TextFile::Create(const QString& path)
{
    if (m_fd >= 0)
        Close();
    m_path = QFile::encodeName(path);
    m_created = true;
    m_sizeAtOpen = 0;
    // O_EXCL with O_CREAT fails with EEXIST for any existing name, a link included.
    m_fd = ::open(m_path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    return m_fd < 0 ? errno : 0;
}

int TextFile::Write(const QByteArray& bytes)
{
    if (m_fd < 0)
        return EBADF;
    const char* data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        // A short write moves data on and loops; EINTR retries the same chunk.
        const ssize_t n = ::write(m_fd, data, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += n;
        left -= n;
    }
    return 0;
}

int TextFile::Close()
{
    if (m_fd < 0)
        return EBADF;
    const int fd = m_fd;
    // The descriptor is forgotten before close, so a failed close still leaves the object closed
    // and the destructor never closes it again.
    m_fd = -1;
    return ::close(fd) == 0 ? 0 : errno;
}

int TextFile::Discard()
{
    if (m_fd < 0)
        return EBADF;
    int error = 0;
    // Truncation needs the open descriptor, so it comes before Close; unlink works on the stored
    // path after it.
    if (!m_created && ::ftruncate(m_fd, m_sizeAtOpen) != 0)
        error = errno;
    const int closeError = Close();
    if (m_created && ::unlink(m_path.constData()) != 0)
        error = errno;
    // A truncate or unlink error outranks the close error.
    return error ? error : closeError;
}

bool FileExists(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISDIR(st.st_mode);
}

namespace {

int MakePath(const QByteArray& dir)
{
    if (dir.isEmpty())
        return 0;
    struct stat st {};
    if (::stat(dir.constData(), &st) == 0)
        return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    if (errno != ENOENT)
        return errno;
    // For "a/b/c" slash is 3 and "a/b" is made first; at a leading slash (index 0) or none,
    // recursion stops.
    const int slash = dir.lastIndexOf('/');
    if (slash > 0) {
        if (const int error = MakePath(dir.left(slash)))
            return error;
    }
    // EEXIST counts as success: the folder may appear between stat and mkdir.
    if (::mkdir(dir.constData(), 0777) != 0 && errno != EEXIST)
        return errno;
    return 0;
}

} // namespace

int MakeDirectories(const QString& path)
{
    return MakePath(QFile::encodeName(path));
}
