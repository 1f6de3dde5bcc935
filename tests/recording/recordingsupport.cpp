/*
 * Builds log records for the tests and reads back what the writer left on disk: the bytes of one
 * file, or the sorted relative paths of every file under a folder.
 */
#include "recordingsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

LogRecord MakeRecord(double volt, double amp, qint32 status, double time, double dmm,
                     const char* unit)
{
    LogRecord r;
    r.Time = time;
    r.Volt = volt;
    r.Ampe = amp;
    r.Status = status;
    r.DmmValue = dmm;
    r.DmmUnit = QByteArray(unit);
    return r;
}

std::string FileContents(const QString& path)
{
    // Checked before opening, since opening would follow the link.
    if (QFileInfo(path).isSymLink())
        return "(link)";
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "(no file)";
    return file.readAll().toStdString();
}

QStringList FilesBelow(const QString& folder)
{
    QStringList files;
    // System and Hidden make special files and dot files show up too.
    QDirIterator it(folder, QDir::Files | QDir::System | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}
