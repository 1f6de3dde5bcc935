/*
 * Implements the communication window's rules that need no widget, and none of them keeps state.
 * Some build console text: the time stamp, the split of an entry into lines, and the byte bound of
 * each line. Others build the set-value command and convert the save and graph interval edits
 * between text and numbers. Two are checks, one comparing multimeter math values in single
 * precision and one telling whether the command slot is free for a measurement request.
 */
#include "comm/psucomf_rules.h"

#include "foundation/qoinput.h"
#include "link/qonet.h"
#include "platform/numtext.h"

#include <cfloat>
#include <cmath>

namespace comm {

namespace {
// Stored when saving is off; SaveIntervalText shows any negative value as "Disabled", so -1 reads
// back as that text.
constexpr qint32 NoSaving = -1;
// What an unreadable graph interval counts as before the lower bound applies.
constexpr qint32 UnreadableGraphInterval = 8;
constexpr qint32 ShortestGraphInterval = 25;
} // namespace

QString ConsoleStamp(const QDateTime& time)
{
    const QDate date = time.date();
    const QTime clock = time.time();
    // The year modulo 100 and each zero-padded field give a stamp of fixed width: six digits, a
    // dash, six digits and a blank, 14 characters.
    return Format(QStringLiteral("%2.2d%2.2d%2.2d-%2.2d%2.2d%2.2d "),
                  {date.year() % 100, date.month(), date.day(), clock.hour(), clock.minute(),
                   clock.second()});
}

QStringList EntryLines(const QString& text)
{
    QString unified = text;
    // CR LF goes first, so a pair counts as one line end: "a\r\nb" gives "a" and "b", not "a", "",
    // "b"; a trailing line end leaves an empty last line.
    unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    unified.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return unified.split(QLatin1Char('\n'));
}

QString BoundedConsoleLine(const QString& line)
{
    // A UTF-16 unit never takes more than three bytes of UTF-8.
    if (line.size() <= ConsoleLineBytes / 3)
        return line;
    const QByteArray bytes = line.toUtf8();
    if (bytes.size() <= ConsoleLineBytes)
        return line;
    // bytes[keep] exists, since the text is longer than ConsoleLineBytes. With a three-byte
    // character at 2046 to 2048, keep steps back from 2048 past 2047 to the lead byte at 2046, and
    // the two bytes before it are kept.
    int keep = ConsoleLineBytes;
    while (keep > 0 && (static_cast<unsigned char>(bytes[keep]) & 0xC0) == 0x80)
        --keep; // bytes[keep] continues a character: cut before it starts
    return QString::fromUtf8(bytes.constData(), keep)
           + Format(QStringLiteral("... [%d bytes cut]"), {bytes.size() - keep});
}

QString SetValuesCommand(double volt, double amp, bool output)
{
    return Format(QStringLiteral("volt %.3f;curr %.3f;output %s"),
                  {volt, amp, output ? "1" : "0"});
}

SaveInterval SaveIntervalFromText(const QString& text)
{
    // A "-" anywhere in the text turns saving off, whatever digits surround it.
    if (text.contains(QLatin1Char('-')))
        return {NoSaving, QStringLiteral("Disabled")};
    const qint32 seconds = StrToDuration(text);
    return {seconds, DurationToStr(seconds)};
}

QString SaveIntervalText(qint32 seconds)
{
    return seconds < 0 ? QStringLiteral("Disabled") : DurationToStr(seconds);
}

qint32 GraphIntervalFromText(const QString& text)
{
    int end = 0;
    // The number ends at the first character IntKeyFilter rejects; a rejected first character
    // leaves an empty prefix.
    while (end < text.size() && !IntKeyFilter(text.at(end)).isNull())
        ++end;
    int value = 0;
    if (!TryStrToInt(text.left(end), value))
        value = UnreadableGraphInterval;
    // An unreadable prefix falls back to 8 and is then raised to 25, as is any smaller value: a
    // text read as 10 gives 25, one read as 100 stays 100.
    return qMax(value, ShortestGraphInterval);
}

QString GraphIntervalText(qint32 ms)
{
    return Format(QStringLiteral("%d ms"), {ms});
}

bool DiffersInSingle(double value, float reference)
{
    // Beyond the single range the conversion itself is undefined; such a
    // value differs from 0 and 1 anyway.
    if (std::isfinite(value) && std::fabs(value) > FLT_MAX)
        return true;
    return static_cast<float>(value) != reference;
}

bool SlotHoldsNoRequest(qint32 pendingCommand)
{
    // lcNone is what a new link leaves in the slot after dropping its command.
    return pendingCommand == lcMeasure || pendingCommand == lcIdle || pendingCommand == lcNone;
}

} // namespace comm
