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
class FormatArg {
public:
    enum class Kind { Int, Float, Text };
    FormatArg(int v) : m_kind(Kind::Int), m_int(v) {}
    FormatArg(unsigned v) : m_kind(Kind::Int), m_int(v) {}
    FormatArg(long v) : m_kind(Kind::Int), m_int(v) {}
    FormatArg(unsigned long v) : m_kind(Kind::Int), m_int(static_cast<qint64>(v)) {}
    FormatArg(long long v) : m_kind(Kind::Int), m_int(v) {}
    FormatArg(unsigned long long v) : m_kind(Kind::Int), m_int(static_cast<qint64>(v)) {}
    FormatArg(double v) : m_kind(Kind::Float), m_float(v) {}
    FormatArg(const QString& v) : m_kind(Kind::Text), m_text(v) {}
    FormatArg(const char* v) : m_kind(Kind::Text), m_text(QString::fromUtf8(v)) {}

    Kind kind() const { return m_kind; }
    qint64 toInt() const { return m_int; }
    double toFloat() const { return m_float; }
    const QString& toText() const { return m_text; }

private:
    Kind m_kind;
    qint64 m_int = 0;
    double m_float = 0;
    QString m_text;
};

// Pascal's Format: %d %u %x (upper-case hex) %f (two decimals unless a
// precision is given) %e %g %n %s %%, with optional "-" (left-justify), width
// and ".precision" ("%2.2d" pads digits with zeros to the precision). A
// directive whose argument is missing or of the wrong kind gives the text
// "[Format error]" for that directive; the rest of the text is still produced.
QString Format(const QString& fmt, std::initializer_list<FormatArg> args);
QString Format(const QString& fmt, const QVector<FormatArg>& args);

// The general number format: shortest text with up to 15 significant
// digits, trailing zeros and a trailing separator dropped; plain notation for
// 1E-5 <= |v| < 1E15 and for 0, otherwise mantissa, "E" and the exponent
// ("1E-6", "1.5E20"; "-" for negative exponents, no "+", no leading zeros).
QString FloatToStrGeneral(double value);

// Strict conversions. Leading blanks are allowed; anything after the number
// (a trailing blank included) makes the text no number. Floats take an
// optional sign, digits with DecimalSeparator, and an exponent; integers are
// decimal and must fit in 32 bits.
bool TryStrToFloat(const QString& text, double& value);
double StrToFloatDef(const QString& text, double fallback);
bool TryStrToInt(const QString& text, int& value);
int StrToIntDef(const QString& text, int fallback);
bool TryStrToInt64(const QString& text, qint64& value);
