#include "foundation/sysinfo.h"

#include "foundation/boundedtext.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sys/utsname.h>

#include <cstring>

#if defined(__GLIBC__)
#include <gnu/libc-version.h>
#endif

QString MachineClass;
QString MachineModel;

namespace {

QString& systemRoot()
{
    static QString root;
    return root;
}

QString systemPath(const char* path)
{
    return systemRoot() + QLatin1String(path);
}

// Lines end at CR, LF or CR LF, as a text file reader takes them. Every
// byte of a line is kept, NULs included: the conversion of a whole byte
// array would stop at the first NUL.
QStringList splitLines(const QByteArray& data)
{
    QStringList lines;
    int start = 0;
    for (int i = 0; i < data.size(); ++i) {
        if (data[i] != '\r' && data[i] != '\n')
            continue;
        lines << QString::fromUtf8(data.constData() + start, i - start);
        if (data[i] == '\r' && i + 1 < data.size() && data[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < data.size())
        lines << QString::fromUtf8(data.constData() + start, data.size() - start);
    return lines;
}

// A uname field: up to its first NUL, at most 64 characters.
QString utsText(const char* field, std::size_t size)
{
    const std::size_t limit = size < 64 ? size : 64;
    return QString::fromLocal8Bit(field, int(strnlen(field, limit)));
}

bool readAll(const QString& fileName, QByteArray* data)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *data = file.readAll();
    return true;
}

} // namespace

void SetSystemRootForTest(const QString& root)
{
    systemRoot() = root;
}

QString ReadFirstLine(const QString& fileName)
{
    QByteArray data;
    if (!readAll(fileName, &data))
        return QString();
    const QStringList lines = splitLines(data);
    QString line = lines.isEmpty() ? QString() : lines.first();
    line.remove(QChar(0));
    return line;
}

KernelIdentity ReadKernelIdentity()
{
    struct utsname uts;
    if (uname(&uts) != 0)
        return {};
    return {utsText(uts.sysname, sizeof uts.sysname), utsText(uts.release, sizeof uts.release),
            utsText(uts.machine, sizeof uts.machine)};
}

void ReadMachineModel()
{
    MachineClass = BoundedText<12>(ReadKernelIdentity().machine).text();
    MachineModel =
        BoundedText<48>(ReadFirstLine(systemPath("/sys/firmware/devicetree/base/model"))).text();
}

QString OsPrettyName()
{
    QString name;
    const QString osRelease = systemPath("/etc/os-release");
    // exists() follows a symbolic link to its target.
    if (QFileInfo::exists(osRelease)) {
        QByteArray data;
        readAll(osRelease, &data);
        for (const QString& line : splitLines(data)) {
            if (!line.contains(QLatin1String("PRETTY_NAME"), Qt::CaseInsensitive))
                continue;
            // From the 14th character, without the last one: the text between
            // the quotes of PRETTY_NAME="...".
            const int count = line.size() - 14;
            name = count > 0 ? line.mid(13, count) : QString();
        }
    } else {
        name = ReadFirstLine(systemPath("/etc/issue")) + QLatin1Char(' ');
    }
    // The login banner's escapes for the host name and the terminal.
    name.remove(QLatin1String("\\n"));
    name.remove(QLatin1String("\\l"));
    name.remove(QLatin1Char('\r'));
    name.remove(QLatin1Char('\n'));
    return name;
}

QString DesktopName()
{
    return qEnvironmentVariable("XDG_CURRENT_DESKTOP");
}

QString SessionTypeName()
{
    return qEnvironmentVariable("XDG_SESSION_TYPE");
}

QString LibcVersionText()
{
#if defined(__GLIBC__)
    return QString::fromLatin1(gnu_get_libc_version());
#else
    return QString();
#endif
}
