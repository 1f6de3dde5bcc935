/*
 * Turns numbers into text and text into numbers without using the process locale. For
 * floating-point output, SignificantDigits first gets 15 correctly rounded digits and a point
 * position. FixedText then rounds those digits to a number of decimals for %f, and
 * FloatToStrGeneral trims them into plain or E notation. Format walks the format string:
 * ParseDirective reads each directive, FormatOne converts the next argument, and the result is
 * padded to the width. The parsers are strict: ParseInteger limits the magnitude separately for
 * each sign, and TryStrToFloat builds an ASCII copy for from_chars while tracking where the point
 * falls, so it can tell underflow from overflow.
 */
#include "platform/numtext.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <system_error>

// Each formatting or parsing call loads this once and uses that character throughout.
std::atomic<char> DecimalSeparator{'.'};

namespace {

const QString FormatError = QStringLiteral("[Format error]");

// A finite, non-negative value as decimal digits d1d2d3... with the point
// after the first pointPos of them (pointPos may be 0, negative or beyond the
// last digit; missing digits are zeros).
struct Digits {
    std::string d;
    int pointPos = 0;
};

// The 15 significant digits that Pascal's conversions work from, correctly
// rounded from the binary value; any further rounding is done on these.
Digits SignificantDigits(double magnitude)
{
    Digits out;
    if (magnitude == 0) {
        out.d = "0";
        out.pointPos = 1;
        return out;
    }
    char buf[64];
    // Scientific notation with 14 decimals gives one leading digit plus 14, so 15 significant
    // digits. For example, 0.125 becomes "1.25000000000000e-01": the digits are "125000000000000",
    // the exponent is -1 and pointPos is 0.
    const auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, 14);
    const std::string text(buf, res.ptr);
    const auto ePos = text.find('e');
    // For a finite value to_chars always writes an 'e', so ePos is found; the '.' after the first
    // digit is skipped.
    for (std::size_t i = 0; i < ePos; ++i) {
        if (text[i] != '.')
            out.d += text[i];
    }
    int exponent = 0;
    const char* expBegin = text.data() + ePos + 1;
    // from_chars for integers rejects a leading '+', so it is stepped over here.
    if (*expBegin == '+')
        ++expBegin;
    std::from_chars(expBegin, text.data() + text.size(), exponent);
    out.pointPos = exponent + 1;
    return out;
}

// Rounds half away from zero to the given number of decimals.
void RoundToDecimals(Digits& v, int decimals)
{
    // keep is the number of digits that survive. For 0.125 with 2 decimals, pointPos is 0 and keep
    // is 2; d[2] is '5', so the digits round up to "13" and the result is "0.13".
    const long keep = static_cast<long>(v.pointPos) + decimals;
    if (keep >= static_cast<long>(v.d.size()))
        return;
    // A negative keep means the first digit lies more than one place beyond the last kept decimal,
    // so the value rounds to nothing. With the digits cleared, DigitAt yields only zeros.
    if (keep < 0) {
        v.d.clear();
        return;
    }
    const bool up = v.d[static_cast<std::size_t>(keep)] >= '5';
    v.d.resize(static_cast<std::size_t>(keep));
    if (!up)
        return;
    std::size_t i = v.d.size();
    // Carries through trailing nines. For 9.996 with 2 decimals, "999" becomes "000" and a '1' is
    // inserted, which raises pointPos to 2; the text is "10.00".
    while (i > 0 && v.d[i - 1] == '9') {
        v.d[i - 1] = '0';
        --i;
    }
    // Also covers keep == 0: 0.5 with 0 decimals leaves no digits, gains a '1' and reads "1".
    if (i == 0) {
        v.d.insert(v.d.begin(), '1');
        ++v.pointPos;
    } else {
        ++v.d[i - 1];
    }
}

// Positions outside the stored digits are zeros, as Digits defines.
char DigitAt(const Digits& v, long index)
{
    if (index < 0 || index >= static_cast<long>(v.d.size()))
        return '0';
    return v.d[static_cast<std::size_t>(index)];
}

QString NonFinite(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

QString FixedText(double value, int decimals)
{
    if (!std::isfinite(value))
        return NonFinite(value);
    Digits v = SignificantDigits(std::fabs(value));
    RoundToDecimals(v, decimals);
    std::string out;
    if (value < 0)
        out += '-';
    if (v.pointPos <= 0) {
        out += '0';
    } else {
        for (long i = 0; i < v.pointPos; ++i)
            out += DigitAt(v, i);
    }
    if (decimals > 0) {
        out += DecimalSeparator.load();
        for (long i = 0; i < decimals; ++i)
            out += DigitAt(v, static_cast<long>(v.pointPos) + i);
    }
    return QString::fromLatin1(out.data(), static_cast<int>(out.size()));
}

// Upper-cases the hex letters; decimal text is unaffected.
QString UnsignedText(quint64 value, int base)
{
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, base);
    QString out = QString::fromLatin1(buf, static_cast<int>(res.ptr - buf));
    return out.toUpper();
}

// Digits zero-padded to the precision, the sign in front of them.
QString PadDigits(const QString& digits, bool negative, int precision)
{
    QString out = digits;
    if (precision > out.size())
        out.prepend(QString(precision - out.size(), QLatin1Char('0')));
    if (negative)
        out.prepend(QLatin1Char('-'));
    return out;
}

struct Directive {
    bool leftJustify = false;
    int width = 0;
    int precision = -1;
    QChar type;
};

// A width or precision above this makes the directive malformed.
constexpr int MaxFieldSize = 9999;

// Reads the directive after '%' at pos, up to and including its type letter;
// false when it is malformed.
bool ParseDirective(const QString& fmt, int& pos, Directive& dir)
{
    const int n = fmt.size();
    bool tooLarge = false;
    auto readNumber = [&](int& target) {
        long value = 0;
        // Digits beyond the cap are still consumed, so that pos ends after the number. The value
        // stops growing once it exceeds the cap, so the long cannot overflow.
        for (; pos < n && fmt[pos] >= QLatin1Char('0') && fmt[pos] <= QLatin1Char('9'); ++pos) {
            if (value <= MaxFieldSize)
                value = value * 10 + (fmt[pos].unicode() - '0');
        }
        tooLarge = tooLarge || value > MaxFieldSize;
        target = static_cast<int>(value);
    };
    if (pos < n && fmt[pos] == QLatin1Char('-')) {
        dir.leftJustify = true;
        ++pos;
    }
    readNumber(dir.width);
    if (pos < n && fmt[pos] == QLatin1Char('.')) {
        ++pos;
        readNumber(dir.precision);
    }
    // A directive cut off by the end of the text has no type letter.
    if (pos >= n)
        return false;
    // Lower-cased, so upper-case type letters act like their lower-case forms.
    dir.type = fmt[pos].toLower();
    ++pos;
    return !tooLarge;
}

// The text of one directive, or nothing when the argument does not fit.
std::optional<QString> FormatOne(const Directive& dir, const FormatArg& arg)
{
    const char type = static_cast<char>(dir.type.unicode());
    switch (type) {
    case 'd':
        if (arg.kind() != FormatArg::Kind::Int)
            return std::nullopt;
        // An unsigned 64-bit source is stored in a qint64 and may look negative there; toUnsigned
        // gives its true value.
        if (arg.isUnsigned() || arg.toInt() >= 0)
            return PadDigits(UnsignedText(arg.toUnsigned(), 10), false, dir.precision);
        // The magnitude of the most negative value does not fit a qint64.
        return PadDigits(UnsignedText(0 - static_cast<quint64>(arg.toInt()), 10), true,
                         dir.precision);
    case 'u':
    case 'x':
        if (arg.kind() != FormatArg::Kind::Int)
            return std::nullopt;
        // For a negative source, toUnsigned gives its bit pattern: -1 from an int gives
        // 4294967295, or "FFFFFFFF" in hex, while -1 from a long long gives the 64-bit pattern.
        return PadDigits(UnsignedText(arg.toUnsigned(), type == 'u' ? 10 : 16), false,
                         dir.precision);
    case 'f':
        if (arg.kind() != FormatArg::Kind::Float)
            return std::nullopt;
        // Without a precision, two decimals are shown.
        return FixedText(arg.toFloat(), dir.precision < 0 ? 2 : dir.precision);
    case 's':
        if (arg.kind() != FormatArg::Kind::Text)
            return std::nullopt;
        // The precision keeps at most that many characters; it never pads.
        return dir.precision < 0 ? arg.toText() : arg.toText().left(dir.precision);
    default:
        return std::nullopt;
    }
}

bool KnownType(QChar type)
{
    return type == QLatin1Char('d') || type == QLatin1Char('u') || type == QLatin1Char('x') ||
           type == QLatin1Char('f') || type == QLatin1Char('s');
}

bool IsBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

int SkipBlanks(const QString& text)
{
    int i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    return i;
}

bool IsDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Optional sign and decimal digits, nothing else; the magnitude must not
// exceed limit (which differs for the two signs).
bool ParseInteger(const QString& text, quint64 positiveLimit, quint64 negativeLimit,
                  bool& negative, quint64& magnitude)
{
    int i = SkipBlanks(text);
    const int n = text.size();
    negative = false;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    // An empty text, blanks only, or a lone sign is no number.
    if (i >= n)
        return false;
    const quint64 limit = negative ? negativeLimit : positiveLimit;
    magnitude = 0;
    for (; i < n; ++i) {
        if (!IsDigit(text[i]))
            return false;
        const quint64 digit = static_cast<quint64>(text[i].unicode() - '0');
        // This is magnitude * 10 + digit <= limit, rearranged so it cannot overflow. For an int,
        // "2147483648" stops at 214748364 against (2147483647 - 8) / 10 = 214748363. "-2147483648"
        // passes, because the negative limit is one higher.
        if (magnitude > (limit - digit) / 10)
            return false;
        magnitude = magnitude * 10 + digit;
    }
    return true;
}

// A signed decimal integer that fits Integer, the lowest value included.
template <typename Integer>
bool TryStrToSigned(const QString& text, Integer& value)
{
    bool negative = false;
    quint64 magnitude = 0;
    const auto max = static_cast<quint64>(std::numeric_limits<Integer>::max());
    // The negative limit is max + 1, so the lowest value of the type is accepted.
    if (!ParseInteger(text, max, max + 1, negative, magnitude))
        return false;
    if (!negative)
        value = static_cast<Integer>(magnitude);
    else if (magnitude > max)
        value = std::numeric_limits<Integer>::min();
    else
        value = -static_cast<Integer>(magnitude);
    return true;
}

} // namespace

QString Format(const QString& fmt, std::initializer_list<FormatArg> args)
{
    // Copies the arguments into a QVector and uses the same formatter.
    return Format(fmt, QVector<FormatArg>(args));
}

QString Format(const QString& fmt, const QVector<FormatArg>& args)
{
    QString out;
    int argIndex = 0;
    int pos = 0;
    const int n = fmt.size();
    while (pos < n) {
        const QChar c = fmt[pos++];
        if (c != QLatin1Char('%')) {
            out += c;
            continue;
        }
        // "%%" writes one percent sign and uses no argument.
        if (pos < n && fmt[pos] == QLatin1Char('%')) {
            out += QLatin1Char('%');
            ++pos;
            continue;
        }
        Directive dir;
        if (!ParseDirective(fmt, pos, dir) || !KnownType(dir.type) || argIndex >= args.size()) {
            out += FormatError;
            continue;
        }
        const std::optional<QString> text = FormatOne(dir, args[argIndex++]);
        if (!text) {
            out += FormatError;
            continue;
        }
        QString field = *text;
        // The width only pads with blanks; a longer field is never cut.
        if (field.size() < dir.width) {
            const QString pad(dir.width - field.size(), QLatin1Char(' '));
            field = dir.leftJustify ? field + pad : pad + field;
        }
        out += field;
    }
    return out;
}

QString FloatToStrGeneral(double value)
{
    if (!std::isfinite(value))
        return NonFinite(value);
    if (value == 0)
        return QStringLiteral("0");
    Digits v = SignificantDigits(std::fabs(value));
    // The few doubles next to the largest one round up to 1.79769313486232E308,
    // which lies beyond the range and would not read back; write them rounded
    // toward zero instead, so that everything written reads back finite.
    if (v.pointPos == 309 && v.d > "179769313486231")
        v.d = "179769313486231";
    // Dropping trailing zeros turns "125000000000000" into "125".
    while (v.d.size() > 1 && v.d.back() == '0')
        v.d.pop_back();
    const int exponent = v.pointPos - 1;
    const char sep = DecimalSeparator.load();
    std::string out;
    if (value < 0)
        out += '-';
    // For 0.125 the exponent is -1 and pointPos is 0, which gives "0." with no zeros, then "125".
    // For 1.5E20 the exponent is 20, so E notation applies.
    if (exponent >= -5 && exponent <= 14) {
        if (v.pointPos <= 0) {
            out += '0';
            out += sep;
            out.append(static_cast<std::size_t>(-v.pointPos), '0');
            out += v.d;
        } else {
            // DigitAt fills the positions past the stored digits with zeros: 1500 has the digits
            // "15" and pointPos 4, and is written "1500".
            for (long i = 0; i < v.pointPos; ++i)
                out += DigitAt(v, i);
            if (static_cast<long>(v.d.size()) > v.pointPos) {
                out += sep;
                out += v.d.substr(static_cast<std::size_t>(v.pointPos));
            }
        }
    } else {
        out += v.d[0];
        if (v.d.size() > 1) {
            out += sep;
            out += v.d.substr(1);
        }
        out += 'E';
        // to_string writes "-" for a negative exponent, and no "+" or leading zeros.
        out += std::to_string(exponent);
    }
    return QString::fromLatin1(out.data(), static_cast<int>(out.size()));
}

bool TryStrToFloat(const QString& text, double& value)
{
    const char sep = DecimalSeparator.load();
    const int n = text.size();
    int i = SkipBlanks(text);
    std::string ascii;
    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    // Where the first non-zero digit stands (value = 0.d... x 10^pointPos),
    // to tell an underflow (reads as 0) from an overflow (no number).
    long pointPos = 0;
    bool seenNonZero = false;
    bool seenPoint = false;
    int mantissaDigits = 0;
    for (; i < n; ++i) {
        const QChar c = text[i];
        if (IsDigit(c)) {
            ++mantissaDigits;
            seenNonZero = seenNonZero || c != QLatin1Char('0');
            // Counts integer digits from the first non-zero one, and leading zeros after the point
            // as negative steps. "12.5" gives pointPos 2; "0.001" gives -2, since 0.001 = 0.1 x
            // 10^-2.
            if (!seenPoint && seenNonZero)
                ++pointPos;
            else if (seenPoint && !seenNonZero)
                --pointPos;
            ascii += static_cast<char>(c.unicode());
        } else if (c == QLatin1Char(sep) && !seenPoint) {
            seenPoint = true;
            // The copy always uses '.' and 'e', which from_chars expects whatever DecimalSeparator
            // is. The sign is kept out of the copy and applied at the end.
            ascii += '.';
        } else {
            break;
        }
    }
    if (mantissaDigits == 0)
        return false;
    long exponent = 0;
    if (i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        ascii += 'e';
        ++i;
        bool expNegative = false;
        if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
            expNegative = text[i] == QLatin1Char('-');
            ascii += expNegative ? '-' : '+';
            ++i;
        }
        int expDigits = 0;
        for (; i < n && IsDigit(text[i]); ++i, ++expDigits) {
            ascii += static_cast<char>(text[i].unicode());
            // The exponent stops growing at this size, which keeps the long from overflowing; it
            // is still far beyond any double exponent.
            if (exponent < 100000)
                exponent = exponent * 10 + (text[i].unicode() - '0');
        }
        if (expDigits == 0)
            return false;
        if (expNegative)
            exponent = -exponent;
    }
    if (i != n)
        return false;
    double parsed = 0;
    const auto res = std::from_chars(ascii.data(), ascii.data() + ascii.size(), parsed);
    if (res.ptr != ascii.data() + ascii.size())
        return false;
    if (res.ec == std::errc::result_out_of_range) {
        // The sum is the decimal exponent of the value. "1e400" gives 401, which is too large, so
        // it is no number. "1e-400" gives -399, which reads as 0.
        if (pointPos + exponent > 0)
            return false;
        parsed = 0;
    } else if (res.ec != std::errc()) {
        return false;
    }
    // The sign is applied after parsing, so "-0" reads as negative zero.
    value = negative ? -parsed : parsed;
    return true;
}

double StrToFloatDef(const QString& text, double fallback)
{
    double value = 0;
    // Any text that is no number, including an empty one, yields fallback.
    return TryStrToFloat(text, value) ? value : fallback;
}

bool TryStrToInt(const QString& text, int& value)
{
    return TryStrToSigned(text, value);
}

int StrToIntDef(const QString& text, int fallback)
{
    int value = 0;
    // Returns fallback for text that is no number or does not fit an int.
    return TryStrToInt(text, value) ? value : fallback;
}

bool TryStrToInt64(const QString& text, qint64& value)
{
    return TryStrToSigned(text, value);
}
