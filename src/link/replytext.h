#pragma once
// Reshaping of the instrument's reply lines into one comma-separated text.

#include <QString>

namespace qonet {

// Line breaks become commas, then three left-to-right passes fold ",," into
// ",": runs of 2 to 8 commas end as one, a run of 9 as two.
QString ReshapeReply(const QString& text);

// Every ";;" becomes ";" (left to right, non-overlapping).
QString FoldDoubleSemicolons(const QString& text);

// A 32-bit value as decimal text.
QString IntText(qint64 value);

} // namespace qonet
