#pragma once
// Text routines of the numeric input fields and of the duration displays.

#include <QChar>
#include <QString>
#include <QtGlobal>

// The decimal separator that FloatKeyFilter produces; always '.'.
extern const QChar KeyDecimalSeparator;

// The character to insert for a typed key, or QChar(0) to drop the key.
QChar FloatKeyFilter(QChar key);
QChar IntKeyFilter(QChar key);
// Keeps the characters that FloatKeyFilter lets through, unchanged.
QString FilterFloatChars(const QString& text);

QString DurationCharToken(QChar c);
// Seconds; -3 when the text is no duration (or the sum leaves 32 bits).
qint32 StrToDuration(const QString& text);
QString DurationToStr(qint32 seconds);
QString DurationToLongStr(qint32 seconds);
QString DurationToFixedStr(qint32 seconds);
QString MillisToStr(qint32 millis);
QString IntTo3Digits(quint16 value);
QString StripControlChars(const QString& text);
