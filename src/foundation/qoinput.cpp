/*
 * Filters typed keys for the numeric input fields and converts durations between text and seconds.
 * The key filters return the character to insert, or QChar(0) to drop the key; FilterFloatChars
 * applies the float filter to a whole text. StrToDuration first turns each character into a token
 * through DurationCharToken. It then reads a plain run of digits as seconds, or walks the unit
 * tokens and adds number times unit seconds with an overflow check. The three duration printers
 * share SplitDuration and differ only in how many parts they show.
 */
#include "foundation/qoinput.h"

#include "platform/numtext.h"

#include <limits>

// Both the ',' and '.' keys become this character, so a typed number always uses '.' whichever of
// the two keys was pressed.
const QChar KeyDecimalSeparator = QLatin1Char('.');

namespace {

constexpr QChar NoKey = QChar(0);
// Backspace passes both key filters so the field can still be edited.
constexpr ushort Backspace = 8;
constexpr int InvalidDuration = -3;

constexpr qint32 SecondsPerWeek = 604800;
constexpr qint32 SecondsPerDay = 86400;
constexpr qint32 SecondsPerHour = 3600;
constexpr qint32 SecondsPerMinute = 60;

bool IsDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool AllDigits(const QString& text)
{
    for (QChar c : text) {
        if (!IsDigit(c))
            return false;
    }
    // A text with no characters is not a number, so an empty remainder adds nothing in
    // StrToDuration.
    return !text.isEmpty();
}

// A non-empty run of digits whose value fits 0 .. 2147483647.
bool ToDurationNumber(const QString& text, qint32& value)
{
    return AllDigits(text) && TryStrToInt(text, value);
}

qint32 UnitSeconds(QChar unit)
{
    // 'S' and any other character count as single seconds; only unit letters reach here, already
    // uppercased by DurationCharToken.
    switch (unit.unicode()) {
    case 'W':
        return SecondsPerWeek;
    case 'D':
        return SecondsPerDay;
    case 'H':
        return SecondsPerHour;
    case 'M':
        return SecondsPerMinute;
    default:
        return 1;
    }
}

// Adds to the sum; false when it would leave the 32-bit range.
bool AddChecked(qint32& sum, qint64 addend)
{
    // Widening to 64 bits first lets the overflow be seen; the addend is never negative here, so
    // only the top of the range is checked.
    const qint64 total = static_cast<qint64>(sum) + addend;
    if (total > std::numeric_limits<qint32>::max())
        return false;
    sum = static_cast<qint32>(total);
    return true;
}

struct DurationParts {
    qint32 weeks, days, hours, minutes, seconds;
};

DurationParts SplitDuration(qint32 s)
{
    // Example: 90061 seconds splits into 0 weeks, 1 day, 1 hour, 1 minute and 1 second.
    return {s / SecondsPerWeek, (s % SecondsPerWeek) / SecondsPerDay,
            (s % SecondsPerDay) / SecondsPerHour, (s % SecondsPerHour) / SecondsPerMinute,
            s % SecondsPerMinute};
}

} // namespace

QChar FloatKeyFilter(QChar key)
{
    if (key == QLatin1Char(',') || key == QLatin1Char('.'))
        return KeyDecimalSeparator;
    // E and e let exponent notation through; '-' is accepted at any position, since position is
    // not checked here.
    if (key.unicode() == Backspace || key == QLatin1Char('-') || IsDigit(key) ||
        key == QLatin1Char('E') || key == QLatin1Char('e'))
        return key;
    return NoKey;
}

QChar IntKeyFilter(QChar key)
{
    if (key.unicode() == Backspace || key == QLatin1Char('-') || IsDigit(key))
        return key;
    return NoKey;
}

QString FilterFloatChars(const QString& text)
{
    QString out;
    // A comma passes unchanged here; only FloatKeyFilter maps it to the separator.
    for (QChar c : text) {
        if (FloatKeyFilter(c) != NoKey)
            out += c;
    }
    return out;
}

QString DurationCharToken(QChar c)
{
    if (IsDigit(c))
        return QString(c);
    const ushort code = c.unicode();
    // Only ASCII a to z are uppercased, so 'h' and 'H' give the same token.
    const QChar upper = (code >= 'a' && code <= 'z') ? QChar(ushort(code - 'a' + 'A')) : c;
    switch (upper.unicode()) {
    case 'W':
    case 'D':
    case 'H':
    case 'M':
    case 'S':
        // Each unit becomes '!' unit '*', so "1h30m" gives "1!H*30!M*"; any other character
        // vanishes, so blanks are ignored.
        return QLatin1Char('!') + QString(upper) + QLatin1Char('*');
    default:
        return QString();
    }
}

qint32 StrToDuration(const QString& text)
{
    QString tokens;
    for (QChar c : text)
        tokens += DurationCharToken(c);

    qint32 plain = 0;
    // A text with no units at all, such as "90", is read as plain seconds.
    if (ToDurationNumber(tokens, plain))
        return plain;

    qint32 sum = 0;
    for (;;) {
        const int star = tokens.indexOf(QLatin1Char('*'));
        // No unit token left means the text cannot be read; "abc", for example, gives an empty
        // token text and -3.
        if (star < 0)
            return InvalidDuration;
        const int bang = tokens.indexOf(QLatin1Char('!'));
        qint32 number = 0;
        // The digits before the first '!' are this pair's number; a unit with no number, as in
        // "h", fails here.
        if (!ToDurationNumber(tokens.left(bang), number))
            return InvalidDuration;
        if (!AddChecked(sum, static_cast<qint64>(number) * UnitSeconds(tokens[bang + 1])))
            return InvalidDuration;
        tokens.remove(0, star + 1);
        // Fewer than three characters cannot hold another '!' unit '*' token, so what remains is
        // at most a two-digit count of seconds: "1h30m15" adds 15 for 5415.
        if (tokens.size() < 3) {
            qint32 seconds = 0;
            // An empty remainder fails ToDurationNumber and simply adds nothing.
            if (ToDurationNumber(tokens, seconds) && !AddChecked(sum, seconds))
                return InvalidDuration;
            return sum;
        }
    }
}

QString DurationToStr(qint32 seconds)
{
    // Zero and negative durations, including -3 from StrToDuration, show as "0s".
    if (seconds <= 0)
        return QStringLiteral("0s");
    const DurationParts p = SplitDuration(seconds);
    // Only the two or three largest parts are shown: 90061 gives "1d 1h".
    if (p.weeks > 0)
        return Format(QStringLiteral("%dw %dd %dh"), {p.weeks, p.days, p.hours});
    if (p.days > 0)
        return Format(QStringLiteral("%dd %dh"), {p.days, p.hours});
    if (p.hours > 0)
        return Format(QStringLiteral("%dh %dm"), {p.hours, p.minutes});
    return Format(QStringLiteral("%dm %ds"), {p.minutes, p.seconds});
}

QString DurationToLongStr(qint32 seconds)
{
    if (seconds <= 0)
        return QStringLiteral("0s");
    const DurationParts p = SplitDuration(seconds);
    if (p.weeks > 0)
        return Format(QStringLiteral("%dw %dd %dh %dm %ds"),
                      {p.weeks, p.days, p.hours, p.minutes, p.seconds});
    if (p.days > 0)
        return Format(QStringLiteral("%dd %dh %dm %ds"), {p.days, p.hours, p.minutes, p.seconds});
    if (p.hours > 0)
        return Format(QStringLiteral("%dh %dm %ds"), {p.hours, p.minutes, p.seconds});
    return Format(QStringLiteral("%dm %ds"), {p.minutes, p.seconds});
}

QString DurationToFixedStr(qint32 seconds)
{
    if (seconds <= 0)
        return QStringLiteral("0s");
    const DurationParts p = SplitDuration(seconds);
    // Every part is shown, each padded to two places, so the texts line up in columns.
    return Format(QStringLiteral("%2dw%2dd%2dh%2dm%2ds"),
                  {p.weeks, p.days, p.hours, p.minutes, p.seconds});
}

QString MillisToStr(qint32 millis)
{
    if (millis <= 0)
        return QStringLiteral("0");
    // Whole days are dropped: the graph's time axis spans far less.
    const qint32 hours = (millis % 86400000) / 3600000;
    const qint32 minutes = (millis % 3600000) / 60000;
    const qint32 seconds = (millis % 60000) / 1000;
    if (hours > 0)
        return Format(QStringLiteral("%2d:%2.2d:%2.2d"), {hours, minutes, seconds});
    // Under a minute this shows seconds and milliseconds, so 5123 gives "05.123"; otherwise it
    // shows minutes, seconds and hundredths, so 83456 gives " 1:23.45".
    if (minutes == 0)
        return Format(QStringLiteral("%2.2d.%3.3d"), {seconds, millis % 1000});
    return Format(QStringLiteral("%2d:%2.2d.%2.2d"), {minutes, seconds, (millis % 1000) / 10});
}

QString IntTo3Digits(quint16 value)
{
    // Values above 999 are clamped; smaller ones are zero-padded, so 7 gives "007".
    return Format(QStringLiteral("%3.3d"), {value > 999 ? 999 : int(value)});
}

QString StripControlChars(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        // Codes 0 to 30, tab and line ends among them, are dropped; 31 and above are kept.
        if (c.unicode() >= 31)
            out += c;
    }
    return out;
}
