#include "platform/inifile.h"

#include "platform/numtext.h"
#include "platform/textfile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <system_error>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const Utf8Bom = "\xEF\xBB\xBF";

QString Fold(const QString& name)
{
    return name.toCaseFolded();
}

// A written name or value stays on its own line.
QByteArray OneLine(const QString& text)
{
    QByteArray out = text.toUtf8();
    out.replace('\r', ' ');
    out.replace('\n', ' ');
    return out;
}

// The whole of an open regular file into data, at most limit bytes (EFBIG
// beyond); 0 or the errno.
int ReadOpenFile(int fd, qint64 limit, QByteArray& data)
{
    struct stat st {};
    int error = 0;
    if (::fstat(fd, &st) != 0)
        error = errno;
    else if (S_ISDIR(st.st_mode))
        error = EISDIR;
    else if (!S_ISREG(st.st_mode))
        error = EINVAL;
    else if (st.st_size > limit)
        error = EFBIG;
    if (error == 0) {
        data.resize(static_cast<int>(st.st_size));
        qint64 used = 0;
        for (;;) {
            // The file may have grown since fstat; one byte beyond the limit
            // is enough to tell.
            if (used == data.size())
                data.resize(static_cast<int>(std::min<qint64>(limit + 1, used + 4096)));
            if (used == data.size()) {
                error = EFBIG;
                break;
            }
            const ssize_t n = ::read(fd, data.data() + used, static_cast<size_t>(data.size() - used));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                error = errno;
                break;
            }
            if (n == 0)
                break;
            used += n;
        }
        data.resize(static_cast<int>(used));
    }
    if (error != 0)
        data.clear();
    return error;
}

// The whole file into data, or the errno why not. ENOENT and ENOTDIR mean
// there is no such file.
int ReadWholeFile(const QByteArray& path, qint64 limit, QByteArray& data)
{
    // Non-blocking, so that a FIFO at the path cannot hang the open.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return errno;
    const int error = ReadOpenFile(fd, limit, data);
    ::close(fd);
    return error;
}

int WriteAll(int fd, const QByteArray& data)
{
    const char* p = data.constData();
    qint64 left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        p += n;
        left -= n;
    }
    return 0;
}

// Temporary files of a save are named "." + the file's name + ".tmp" + one to
// eight lower-case hexadecimal digits, beside the file. A save holds an
// exclusive lock on its temporary file until the file has its final name or
// is gone, so one that nobody holds was left by a save that never finished.
QByteArray TempPrefix(const QByteArray& base)
{
    return '.' + base + ".tmp";
}

bool IsTempName(const QByteArray& name, const QByteArray& prefix)
{
    if (!name.startsWith(prefix))
        return false;
    const QByteArray suffix = name.mid(prefix.size());
    if (suffix.isEmpty() || suffix.size() > 8)
        return false;
    return std::all_of(suffix.begin(), suffix.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
    });
}

// Removes the temporary files of base in dir that a save killed half-way
// left behind; nothing else, and none that a running save holds.
void RemoveStaleTempFiles(const QByteArray& dir, const QByteArray& base)
{
    DIR* folder = ::opendir(dir.isEmpty() ? "." : dir.constData());
    if (!folder)
        return;
    const int folderFd = ::dirfd(folder);
    const QByteArray prefix = TempPrefix(base);
    while (const dirent* entry = ::readdir(folder)) {
        if (!IsTempName(QByteArray(entry->d_name), prefix))
            continue;
        struct stat named {};
        if (::fstatat(folderFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) != 0
            || !S_ISREG(named.st_mode))
            continue;
        const int fd = ::openat(folderFd, entry->d_name,
                                O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        // Still the file that was looked at, under the same name, once the
        // lock shows that no save holds it.
        struct stat opened {};
        struct stat still {};
        if (::fstat(fd, &opened) == 0 && opened.st_ino == named.st_ino
            && opened.st_dev == named.st_dev && ::flock(fd, LOCK_EX | LOCK_NB) == 0
            && ::fstatat(folderFd, entry->d_name, &still, AT_SYMLINK_NOFOLLOW) == 0
            && still.st_ino == opened.st_ino && still.st_dev == opened.st_dev)
            (void)::unlinkat(folderFd, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(folder);
}

// A new file beside target that nobody else uses, created with the mode the
// umask gives and locked; its name goes to tempPath.
int CreateTempFile(const QByteArray& target, QByteArray& tempPath)
{
    const int slash = target.lastIndexOf('/');
    const QByteArray prefix = target.left(slash + 1) + TempPrefix(target.mid(slash + 1));
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = prefix + QByteArray::number(QRandomGenerator::global()->generate(), 16);
        const int fd = ::open(tempPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return fd;
        // Another save's cleaning may have taken the file between its
        // creation and the lock; then it is gone and a new one is made.
        struct stat opened {};
        struct stat named {};
        if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &opened) == 0
            && ::lstat(tempPath.constData(), &named) == 0 && named.st_ino == opened.st_ino
            && named.st_dev == opened.st_dev)
            return fd;
        ::close(fd);
    }
    errno = EEXIST;
    return -1;
}

// A writable file in a folder that takes no new names cannot be replaced:
// its bytes are rewritten where they stand. That is not atomic, so when the
// new text cannot be written whole the old one is put back. 0 or the errno.
int WriteInPlace(const QByteArray& target, const QByteArray& data)
{
    const int fd = ::open(target.constData(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return errno;
    const auto rewrite = [fd](const QByteArray& bytes) {
        if (::lseek(fd, 0, SEEK_SET) != 0)
            return errno;
        if (const int error = WriteAll(fd, bytes))
            return error;
        if (::ftruncate(fd, bytes.size()) != 0)
            return errno;
        return ::fsync(fd) == 0 ? 0 : errno;
    };
    QByteArray old;
    int error = ReadOpenFile(fd, IniFile::MaxFileSize, old);
    if (error == 0) {
        error = rewrite(data);
        if (error != 0)
            (void)rewrite(old);
    }
    if (::close(fd) != 0 && error == 0)
        error = errno;
    return error;
}

// What refuses a new name in a folder, or the rename over a file.
bool TakesNoNewName(int error)
{
    return error == EACCES || error == EPERM;
}

// Writes data to a new file beside target and renames it over target;
// 0 or the errno. target is left as it was on failure.
int ReplaceFile(const QByteArray& target, const QByteArray& data)
{
    const int slash = target.lastIndexOf('/');
    if (slash > 0) {
        if (const int error = MakeDirectories(QFile::decodeName(target.left(slash))))
            return error;
    }
    struct stat old {};
    const bool hadFile = ::stat(target.constData(), &old) == 0;
    if (hadFile && S_ISDIR(old.st_mode))
        return EISDIR;
    // A file the user may not write (made read-only) is refused, which the
    // rename would not do. The open checks the rights the process has on it.
    const bool regular = hadFile && S_ISREG(old.st_mode);
    if (regular) {
        const int fd = ::open(target.constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (fd < 0)
            return errno;
        ::close(fd);
    }
    RemoveStaleTempFiles(target.left(slash + 1), target.mid(slash + 1));

    QByteArray tempPath;
    const int fd = CreateTempFile(target, tempPath);
    if (fd < 0) {
        const int error = errno;
        return regular && TakesNoNewName(error) ? WriteInPlace(target, data) : error;
    }
    int error = WriteAll(fd, data);
    // A mode we cannot keep is no reason to lose the save.
    if (error == 0 && hadFile)
        (void)::fchmod(fd, old.st_mode & 07777);
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    // Renamed while still locked, so that no cleaning takes it first.
    if (error == 0 && ::rename(tempPath.constData(), target.constData()) != 0)
        error = errno;
    if (error != 0)
        ::unlink(tempPath.constData());
    // The text reached the disk with the fsync; the closing only lets the
    // lock go.
    ::close(fd);
    if (error != 0)
        return regular && TakesNoNewName(error) ? WriteInPlace(target, data) : error;
    // The rename itself reaches the disk with the folder; failing here leaves
    // a complete file either way.
    const QByteArray dir = slash > 0 ? target.left(slash) : QByteArray(slash == 0 ? "/" : ".");
    const int dirFd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        (void)::fsync(dirFd);
        ::close(dirFd);
    }
    return 0;
}

} // namespace

IniFile::IniFile(const QString& fileName) : m_fileName(fileName)
{
    Load();
}

void IniFile::Load()
{
    QByteArray data;
    const int error = ReadWholeFile(QFile::encodeName(m_fileName), MaxFileSize, data);
    if (error != 0) {
        m_readError = error == ENOENT || error == ENOTDIR ? 0 : error;
        return;
    }
    m_fileRead = true;
    Parse(std::move(data));
}

IniFile IniFile::FromText(const QByteArray& content)
{
    IniFile ini;
    ini.m_fileRead = true;
    ini.Parse(content);
    return ini;
}

void IniFile::Parse(QByteArray data)
{
    if (data.startsWith(Utf8Bom))
        data.remove(0, 3);
    int start = 0;
    while (start < data.size()) {
        int end = data.indexOf('\n', start);
        if (end < 0)
            end = data.size();
        int stop = end;
        if (stop > start && data[stop - 1] == '\r')
            --stop;
        AddLine(data.mid(start, stop - start));
        start = end + 1;
    }
}

void IniFile::AddLine(const QByteArray& raw)
{
    const QByteArray t = raw.trimmed();
    if (t.isEmpty())
        return;
    if (t.size() >= 2 && t.front() == '[' && t.back() == ']') {
        Section s;
        s.name = QString::fromUtf8(t.mid(1, t.size() - 2)).trimmed();
        s.header = raw;
        if (!m_sectionIndex.contains(Fold(s.name)))
            m_sectionIndex.insert(Fold(s.name), m_sections.size());
        m_sections.append(s);
        return;
    }
    Line line{raw, -1};
    QString key;
    const int eq = raw.indexOf('=');
    if (t.front() != ';' && t.front() != '#' && eq >= 0) {
        key = QString::fromUtf8(raw.left(eq).trimmed());
        if (!key.isEmpty())
            line.valuePos = eq + 1;
    }
    if (m_sections.isEmpty()) {
        m_preamble.append(line);
        return;
    }
    Section& s = m_sections.last();
    if (line.valuePos >= 0 && !s.keyIndex.contains(Fold(key)))
        s.keyIndex.insert(Fold(key), s.lines.size());
    s.lines.append(line);
}

const IniFile::Line* IniFile::FindKey(const QString& section, const QString& key) const
{
    const auto s = m_sectionIndex.constFind(Fold(section));
    if (s == m_sectionIndex.constEnd())
        return nullptr;
    const Section& sec = m_sections[*s];
    const auto k = sec.keyIndex.constFind(Fold(key));
    return k == sec.keyIndex.constEnd() ? nullptr : &sec.lines[*k];
}

bool IniFile::HasSection(const QString& section) const
{
    return m_sectionIndex.contains(Fold(section));
}

QString IniFile::ReadString(const QString& section, const QString& key, const QString& def) const
{
    const Line* line = FindKey(section, key);
    return line ? ValueOf(*line) : def;
}

QString IniFile::ValueOf(const Line& line)
{
    return QString::fromUtf8(line.raw.mid(line.valuePos).trimmed());
}

QVector<IniFile::KeyValue> IniFile::ReadSectionValues(const QString& section) const
{
    QVector<KeyValue> values;
    const auto s = m_sectionIndex.constFind(Fold(section));
    if (s == m_sectionIndex.constEnd())
        return values;
    const Section& sec = m_sections[*s];
    QVector<int> found = sec.keyIndex.values().toVector();
    std::sort(found.begin(), found.end());
    values.reserve(found.size());
    for (const int i : found) {
        const Line& line = sec.lines[i];
        const QString key = QString::fromUtf8(line.raw.left(line.valuePos - 1).trimmed());
        values.append({key, ValueOf(line)});
    }
    return values;
}

int IniFile::ReadInteger(const QString& section, const QString& key, int def) const
{
    int value = 0;
    return TryStrToInt(ReadString(section, key, QString()), value) ? value : def;
}

bool IniFile::ReadBool(const QString& section, const QString& key, bool def) const
{
    const QString text = ReadString(section, key, QString());
    return text.isEmpty() ? def : text[0] == QLatin1Char('1');
}

double IniFile::ReadFloat(const QString& section, const QString& key, double def) const
{
    const QString text = ReadString(section, key, QString());
    double value = 0;
    // Every reader wants a number to compute with: the texts the general
    // format gives for not-a-number and the infinities are no value either.
    if (TryStrToFloat(text, value) && std::isfinite(value))
        return value;
    return def;
}

void IniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    const QByteArray v = OneLine(value);
    auto s = m_sectionIndex.constFind(Fold(section));
    if (s == m_sectionIndex.constEnd()) {
        Section added;
        added.name = section;
        added.header = '[' + OneLine(section) + ']';
        s = m_sectionIndex.insert(Fold(section), m_sections.size());
        m_sections.append(added);
    }
    Section& sec = m_sections[*s];
    const auto k = sec.keyIndex.constFind(Fold(key));
    if (k != sec.keyIndex.constEnd()) {
        Line& line = sec.lines[*k];
        const QByteArray name = line.raw.left(line.valuePos - 1).trimmed();
        line.raw = name + '=' + v;
        line.valuePos = name.size() + 1;
        return;
    }
    const QByteArray name = OneLine(key);
    sec.keyIndex.insert(Fold(key), sec.lines.size());
    sec.lines.append(Line{name + '=' + v, name.size() + 1});
}

void IniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    WriteString(section, key, QString::number(value));
}

void IniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::WriteFloat(const QString& section, const QString& key, double value)
{
    WriteString(section, key, FloatToStrGeneral(value));
}

void IniFile::EraseSection(const QString& section)
{
    const QString name = Fold(section);
    const auto gone = std::remove_if(m_sections.begin(), m_sections.end(),
                                     [&](const Section& s) { return Fold(s.name) == name; });
    if (gone == m_sections.end())
        return;
    m_sections.erase(gone, m_sections.end());
    RebuildSectionIndex();
}

void IniFile::RebuildSectionIndex()
{
    m_sectionIndex.clear();
    for (int i = 0; i < m_sections.size(); ++i) {
        const QString name = Fold(m_sections[i].name);
        if (!m_sectionIndex.contains(name))
            m_sectionIndex.insert(name, i);
    }
}

QByteArray IniFile::Text() const
{
    QByteArray out;
    for (const Line& line : m_preamble)
        out += line.raw + '\n';
    for (const Section& s : m_sections) {
        if (&s != &m_sections.front())
            out += '\n';
        out += s.header + '\n';
        for (const Line& line : s.lines)
            out += line.raw + '\n';
    }
    // A line that began with a byte-order mark behind blank lines would come
    // first, where the mark is dropped when reading and the line would mean
    // something else ("\xEF\xBB\xBF[S]" a section); an empty line keeps it as
    // it was read.
    if (out.startsWith(Utf8Bom))
        out.prepend('\n');
    return out;
}

bool IniFile::UpdateFile()
{
    if (m_readError != 0) {
        m_errorCode = m_readError;
        return false;
    }
    // Content made from a text has no file; a save must not guess one in the
    // working folder.
    if (m_fileName.isEmpty()) {
        m_errorCode = ENOENT;
        return false;
    }
    // Replacing a link would cut it; the file it points to is replaced.
    QString target = m_fileName;
    const QFileInfo info(m_fileName);
    if (info.isSymLink() && !info.canonicalFilePath().isEmpty())
        target = info.canonicalFilePath();
    m_errorCode = ReplaceFile(QFile::encodeName(target), Text());
    return m_errorCode == 0;
}

QString IniFile::ErrorText() const
{
    if (m_errorCode == 0)
        return QString();
    return QString::fromLocal8Bit(std::generic_category().message(m_errorCode).c_str());
}

QString IniFile::ErrorMessage() const
{
    return QStringLiteral("Cannot save \"%1\": %2").arg(m_fileName, ErrorText());
}

QString IniFile::ReadErrorMessage() const
{
    if (m_readError == 0)
        return QString();
    return QStringLiteral("Cannot read \"%1\": %2")
        .arg(m_fileName,
             QString::fromLocal8Bit(std::generic_category().message(m_readError).c_str()));
}
