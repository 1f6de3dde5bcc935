#pragma once
// Reshaping of the instrument's reply lines into one comma-separated text.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace qonet {

// The bytes of a received line as text, all of them: a NUL byte (a break on
// the line reads as one) neither ends the text nor drops what follows it.
QString ReplyText(const QByteArray& bytes);

// Line breaks become commas, then three left-to-right passes fold ",," into
// ",": runs of 2 to 8 commas end as one, a run of 9 as two.
QString ReshapeReply(const QString& text);

// Every ";;" becomes ";" (left to right, non-overlapping).
QString FoldDoubleSemicolons(const QString& text);

// The connect rule for the speed edit: a decimal integer, 8462 when the text is
// not one (anything behind the digits, a blank included, makes it none).
qint32 SpeedFromText(const QString& speedText);

// A 32-bit value as decimal text.
QString IntText(qint64 value);

} // namespace qonet
