#pragma once
// An INI file in the toolkit's manner: loaded whole into memory, read and
// changed there, written back on request with UpdateFile.
//
// Reading rules:
//  - lines end at LF; a CR before the LF is dropped, so CR LF files read the
//    same; a UTF-8 byte-order mark at the start is ignored;
//  - blank lines are ignored; a line whose first non-blank character is ";"
//    or "#" is a comment; "[name]" (blanks around it allowed) begins a
//    section; a line with "=" and a non-empty key before it is a key line;
//    any other line is kept but means nothing;
//  - names of sections and keys are found regardless of case, blanks around
//    them ignored; the value is the text after the first "=" without the
//    blanks around it (so a text written with leading or trailing blanks
//    reads back without them);
//  - when a section or a key appears twice, the first one counts; the later
//    ones stay in the file as they are;
//  - key lines before the first section belong to no section and are never
//    found, but they stay at the top of the file;
//  - a missing file reads as empty. A file that cannot be read (no
//    permission, a folder, not a regular file, larger than MaxFileSize) also
//    reads as empty, and UpdateFile then refuses to replace it, since the
//    content that would be lost was never seen.
//
// Typed values: Booleans are written "1" and "0" and read true when the
// value's first character is "1", false for any other non-empty value, the
// default when empty or missing. Integers are decimal; a value that is not a
// whole number of the type's range reads as the default. Doubles are written
// in the general number format (up to 15 significant digits, "."), and a
// value that is not a finite number reads as the default: so do "NAN", "INF"
// and "-INF", which the general format writes for values that are none.
//
// Writing keeps every line in place and replaces the value of an existing key
// where it stands (the key keeps its spelling); a new key goes to the end of
// its section, a new section to the end of the file. Line breaks inside a
// written name or value become blanks, so that it can never add lines of its
// own.
// The file is written with LF line ends, one empty line between sections and
// none after the last or before the first; other blank lines of the loaded
// file are not kept.
//
// One object belongs to one thread at a time.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVector>

class IniFile {
public:
    // Files above this size are not read: no configuration comes near it, and
    // a stray huge or binary file must not take the memory.
    static constexpr qint64 MaxFileSize = 1024 * 1024;

    // Loads the file; never fails (see the rules above).
    explicit IniFile(const QString& fileName);
    // The content of a file, read by the same rules, without a file behind
    // it: Text gives what a save would write, and UpdateFile has nowhere to
    // write it.
    static IniFile FromText(const QByteArray& content);

    const QString& FileName() const { return m_fileName; }

    // Whether the file was found and read, and the errno why a file that is
    // there could not be read (0 when it was read or is missing), with a
    // message for the user that carries the path and the reason.
    bool FileRead() const { return m_fileRead; }
    int ReadErrorCode() const { return m_readError; }
    QString ReadErrorMessage() const;

    // Whether the file has a section of that name (in any case).
    bool HasSection(const QString& section) const;
    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    int ReadInteger(const QString& section, const QString& key, int def) const;
    bool ReadBool(const QString& section, const QString& key, bool def) const;
    double ReadFloat(const QString& section, const QString& key, double def) const;

    // The keys of a section that the reads find (the first of each name, in
    // the section that counts), in the order of the file, each spelt as the
    // file has it and with the value ReadString gives; none when there is no
    // such section. One pass, for a reader that wants many keys of a section.
    struct KeyValue {
        QString key;
        QString value;
    };
    QVector<KeyValue> ReadSectionValues(const QString& section) const;

    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    void WriteBool(const QString& section, const QString& key, bool value);
    // A value so close to the largest double that its 15-digit text would
    // read as too large is written as the largest 15-digit value below it.
    void WriteFloat(const QString& section, const QString& key, double value);

    // Removes every section of that name with all its lines.
    void EraseSection(const QString& section);

    // Writes the content to the file: the missing folders are created, the
    // text goes to a new file in the same folder, which is synced and then
    // renamed over the old one, so the old file stays whole until the new
    // one is complete. A symbolic link is followed and stays a link; an
    // existing file keeps its permissions. A file the process may not write
    // (made read-only) is refused with EACCES; a writable one in a folder
    // that takes no new file is rewritten in place, and put back as it was
    // when that fails. Temporary files of this file that an earlier save
    // left behind (killed half-way) are removed first; only names of the
    // writer's own pattern, and none that a running save holds. On failure
    // nothing is replaced and the Error... accessors tell the path and the
    // system's reason. Content made by FromText is refused with ENOENT.
    bool UpdateFile();

    // The bytes UpdateFile writes, as the content stands now.
    QByteArray Text() const;

    // The errno of the last failed UpdateFile (0 after a success), its text
    // from the system, and a message for the user with the path and reason.
    int ErrorCode() const { return m_errorCode; }
    QString ErrorText() const;
    QString ErrorMessage() const;

private:
    struct Line {
        QByteArray raw;   // as it stands in the file, without its line end
        int valuePos = -1; // just after the first "=" of a key line, else -1
    };
    struct Section {
        QString name;
        QByteArray header; // the "[name]" line as it stands
        QVector<Line> lines;
        QHash<QString, int> keyIndex; // folded key -> first key line
    };

    IniFile() = default;
    void Load();
    void Parse(QByteArray data);
    void AddLine(const QByteArray& raw);
    const Line* FindKey(const QString& section, const QString& key) const;
    static QString ValueOf(const Line& line);
    void RebuildSectionIndex();

    QString m_fileName;
    QVector<Line> m_preamble; // lines before the first section
    QVector<Section> m_sections;
    QHash<QString, int> m_sectionIndex; // folded name -> first section
    bool m_fileRead = false;
    int m_readError = 0;  // why an existing file could not be read
    int m_errorCode = 0;
};
