// The strict number parsers against the C library's, and the general number
// format read back by them.
#include "fuzzinput.h"

#include "platform/numtext.h"

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

bool Blank(char c) { return c == ' ' || c == '\t'; }
bool Digit(char c) { return c >= '0' && c <= '9'; }

// Blanks, an optional sign, digits with at most one point (at least one
// digit), an optional exponent with digits; nothing after.
// Where the number proper starts: behind the blanks and an optional sign.
size_t NumberStart(const std::string& s)
{
    size_t i = 0;
    while (i < s.size() && Blank(s[i]))
        ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    return i;
}

bool FloatGrammar(const std::string& s)
{
    size_t i = NumberStart(s);
    int digits = 0;
    while (i < s.size() && Digit(s[i]))
        ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && Digit(s[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        int expDigits = 0;
        while (i < s.size() && Digit(s[i]))
            ++i, ++expDigits;
        if (expDigits == 0)
            return false;
    }
    return i == s.size();
}

bool IntGrammar(const std::string& s)
{
    size_t i = NumberStart(s);
    const size_t first = i;
    while (i < s.size() && Digit(s[i]))
        ++i;
    return i > first && i == s.size();
}

void CheckFloat(const std::string& s)
{
    double ours = 12345;
    const bool accepted = TryStrToFloat(QString::fromLatin1(s.data(), int(s.size())), ours);
    if (!FloatGrammar(s)) {
        FUZZ_CHECK_MSG(!accepted, QString::fromStdString(s));
        return;
    }
    errno = 0;
    const double reference = std::strtod(s.c_str(), nullptr);
    const bool overflow = errno == ERANGE && std::fabs(reference) == HUGE_VAL;
    // Too large is no number; too small reads as 0, or as the C library's
    // nearest value when that is not 0.
    FUZZ_CHECK_MSG(accepted == !overflow, QString::fromStdString(s));
    if (accepted)
        FUZZ_CHECK_MSG(ours == reference || (ours == 0 && std::fabs(reference) < DBL_MIN),
                       QString::fromStdString(s));
}

void CheckInts(const std::string& s)
{
    const QString text = QString::fromLatin1(s.data(), int(s.size()));
    int ours32 = 0;
    qint64 ours64 = 0;
    const bool accepted32 = TryStrToInt(text, ours32);
    const bool accepted64 = TryStrToInt64(text, ours64);
    if (!IntGrammar(s)) {
        FUZZ_CHECK(!accepted32 && !accepted64);
        return;
    }
    errno = 0;
    const long long reference = std::strtoll(s.c_str(), nullptr, 10);
    const bool fits64 = errno != ERANGE;
    FUZZ_CHECK_MSG(accepted64 == fits64, QString::fromStdString(s));
    if (fits64)
        FUZZ_CHECK(ours64 == reference);
    const bool fits32 = fits64 && reference >= INT_MIN && reference <= INT_MAX;
    FUZZ_CHECK_MSG(accepted32 == fits32, QString::fromStdString(s));
    if (fits32)
        FUZZ_CHECK(ours32 == reference);
    FUZZ_CHECK(StrToIntDef(text, -7) == (fits32 ? int(reference) : -7));
}

// What is written reads back as the value rounded to 15 significant digits;
// the few values next to the largest one are written rounded toward zero.
void CheckGeneralFormat(double value)
{
    const QString text = FloatToStrGeneral(value);
    double back = 0;
    if (!std::isfinite(value)) {
        FUZZ_CHECK(!TryStrToFloat(text, back));
        return;
    }
    FUZZ_CHECK_MSG(TryStrToFloat(text, back), text);
    char digits[64];
    std::snprintf(digits, sizeof digits, "%.14e", value);
    double rounded = std::strtod(digits, nullptr);
    if (std::isinf(rounded))
        rounded = std::copysign(1.79769313486231e308, value);
    FUZZ_CHECK_MSG(back == rounded, text);
    FUZZ_CHECK(!text.contains(QLatin1Char('+')) && !text.contains(QStringLiteral("E0"))
               && !text.contains(QStringLiteral("E-0")));
    int significant = 0;
    bool leading = true;
    const int exponentAt = text.indexOf(QLatin1Char('E'));
    for (const QChar c : text.left(exponentAt < 0 ? text.size() : exponentAt)) {
        if (c.isDigit() && (c != QLatin1Char('0') || !leading)) {
            leading = false;
            ++significant;
        }
    }
    FUZZ_CHECK_MSG(significant <= 15, text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    DecimalSeparator = '.';
    const std::string text(reinterpret_cast<const char*>(data), size);
    CheckFloat(text);
    CheckInts(text);
    fuzzinput::Input in(data, size);
    CheckGeneralFormat(in.Double());
    return 0;
}
