#pragma once
// Number texts that never depend on the process locale: a Pascal-style Format,
// the general number format, and strict text-to-number conversions. All of
// them use DecimalSeparator, which the program keeps at '.'.

#include <QString>
#include <QVector>

#include <atomic>
#include <initializer_list>

// The decimal separator of all number formatting and parsing.
extern std::atomic<char> DecimalSeparator;

// One argument of Format: an integer, a floating-point value or a text.
// Integers remember whether they came from a 32-bit type, so that "%u" and
// "%x" show a negative value as its 32-bit or 64-bit pattern, as Pascal does.
class FormatArg {
public:
    enum class Kind { Int, Float, Text };
    FormatArg(int v) : m_kind(Kind::Int), m_int(v), m_narrow(true) {}
    FormatArg(unsigned v) : m_kind(Kind::Int), m_int(v), m_narrow(true) {}
    FormatArg(long v) : m_kind(Kind::Int), m_int(v) {}
    FormatArg(unsigned long v) : FormatArg(static_cast<unsigned long long>(v)) {}
    FormatArg(long long v) : m_kind(Kind::Int), m_int(v) {}
    FormatArg(unsigned long long v)
        : m_kind(Kind::Int), m_int(static_cast<qint64>(v)), m_unsigned(true)
    {
    }
    FormatArg(double v) : m_kind(Kind::Float), m_float(v) {}
    FormatArg(const QString& v) : m_kind(Kind::Text), m_text(v) {}
    FormatArg(const char* v) : m_kind(Kind::Text), m_text(QString::fromUtf8(v)) {}

    Kind kind() const { return m_kind; }
    qint64 toInt() const { return m_int; }
    // The value as "%u" and "%x" see it.
    quint64 toUnsigned() const
    {
        if (m_narrow && m_int < 0)
            return static_cast<quint32>(m_int);
        return static_cast<quint64>(m_int);
    }
    // True when toInt() must be read as unsigned (a 64-bit unsigned source).
    bool isUnsigned() const { return m_unsigned; }
    double toFloat() const { return m_float; }
    const QString& toText() const { return m_text; }

private:
    Kind m_kind;
    qint64 m_int = 0;
    bool m_narrow = false;
    bool m_unsigned = false;
    double m_float = 0;
    QString m_text;
};

// Pascal's Format: %d %u %x (upper-case hex, no leading zeros) %f (two
// decimals unless a precision is given) %s %%, with optional "-" (left-justify),
// width and ".precision" ("%2.2d" pads digits with zeros to the precision, "%.3s"
// keeps at most three characters). Fixed notation rounds the value's 15
// significant digits half away from zero, as Pascal does (0.125 -> "0.13").
// A directive whose argument is missing or of the wrong kind (an int for %f, a
// double for %d), or that is no known directive, gives the text
// "[Format error]" in its place; the rest of the text is still produced.
QString Format(const QString& fmt, std::initializer_list<FormatArg> args);
QString Format(const QString& fmt, const QVector<FormatArg>& args);

// The general number format: shortest text with up to 15 significant
// digits, trailing zeros and a trailing separator dropped; plain notation for
// 1E-5 <= |v| < 1E15 and for 0, otherwise mantissa, "E" and the exponent
// ("1E-6", "1.5E20"; "-" for negative exponents, no "+", no leading zeros).
// Not-a-number and the infinities read "NAN", "INF" and "-INF", here and in
// Format's %f.
QString FloatToStrGeneral(double value);

// Strict conversions. Leading blanks are allowed; anything after the number
// (a trailing blank included) makes the text no number. Floats take an
// optional sign, digits with DecimalSeparator, and an exponent (a value too
// small for a double reads as 0, one too large is no number); integers are
// decimal with an optional sign and must fit their width.
bool TryStrToFloat(const QString& text, double& value);
double StrToFloatDef(const QString& text, double fallback);
bool TryStrToInt(const QString& text, int& value);
int StrToIntDef(const QString& text, int fallback);
bool TryStrToInt64(const QString& text, qint64& value);
