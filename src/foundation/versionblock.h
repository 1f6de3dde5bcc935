#pragma once
// Reader of a version block in the VS_VERSIONINFO layout: a tree of nodes,
// each a 16-bit length, value length and type, a NUL-terminated UTF-16 key and
// a value, with every key end, value and child aligned to 32 bits. The root
// "VS_VERSION_INFO" carries the fixed part; its "StringFileInfo" child holds
// string tables of key and value texts.

#include <QByteArray>
#include <QString>
#include <QVector>
#include <QtGlobal>

struct FixedVersionInfo {
    quint16 FileVersion[4] = {0, 0, 0, 0}; // major, minor, release, build
    quint16 ProductVersion[4] = {0, 0, 0, 0};
    quint32 FileFlags = 0;
    quint32 FileOS = 0;
    quint32 FileType = 0;
};

struct VersionString {
    QString Key;
    QString Value;
};

struct VersionStringTable {
    QString Key; // language and code page, e.g. "040904B0"
    QVector<VersionString> Strings;
};

struct VersionBlock {
    FixedVersionInfo Fixed;
    QVector<VersionStringTable> VersionStringTables;
};

// Parses the whole block; false (and block left empty) when the data is not a
// well-formed version block with a fixed part.
bool ParseVersionBlock(const QByteArray& data, VersionBlock& block);
