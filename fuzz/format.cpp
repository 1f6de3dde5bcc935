// Format with any format text and any arguments, one directive against the C
// library's printf where the two agree, and the display texts of values.
#include "fuzzinput.h"

#include "foundation/qocommon.h"
#include "platform/numtext.h"

#include <QVector>

#include <cmath>
#include <cstdio>

namespace {

FormatArg TakeArg(fuzzinput::Input& in)
{
    switch (in.Byte() % 6) {
    case 0:
        return FormatArg(in.Raw<int>());
    case 1:
        return FormatArg(in.Raw<unsigned>());
    case 2:
        return FormatArg(in.Raw<long long>());
    case 3:
        return FormatArg(in.Raw<unsigned long long>());
    case 4:
        return FormatArg(in.Double());
    default:
        return FormatArg(in.Text(40));
    }
}

// One integer or text directive built from flags, width and precision, the
// way printf writes it too.
void CheckAgainstPrintf(fuzzinput::Input& in)
{
    const std::uint8_t shape = in.Byte();
    const bool left = shape & 1;
    const int width = (shape & 2) ? in.Byte() % 40 : -1;
    const int precision = (shape & 4) ? in.Byte() % 40 : -1;
    QString directive = QStringLiteral("%");
    std::string c = "%";
    if (left) {
        directive += QLatin1Char('-');
        c += '-';
    }
    if (width >= 0) {
        directive += QString::number(width);
        c += std::to_string(width);
    }
    if (precision >= 0) {
        directive += QLatin1Char('.') + QString::number(precision);
        c += '.' + std::to_string(precision);
    }
    char out[512];
    QString ours;
    switch ((shape >> 3) % 4) {
    case 0: {
        const int v = in.Raw<int>();
        ours = Format(directive + QLatin1Char('d'), {v});
        std::snprintf(out, sizeof out, (c + 'd').c_str(), v);
        break;
    }
    case 1: {
        const int v = in.Raw<int>();
        ours = Format(directive + QLatin1Char('u'), {v});
        std::snprintf(out, sizeof out, (c + 'u').c_str(), unsigned(v));
        break;
    }
    case 2: {
        const long long v = in.Raw<long long>();
        ours = Format(directive + QLatin1Char('x'), {v});
        std::snprintf(out, sizeof out, (c + "llX").c_str(), v);
        break;
    }
    default: {
        // Plain ASCII, where characters and bytes are the same.
        QByteArray text = in.Bytes(60);
        for (char& ch : text)
            ch = char(0x20 + (static_cast<unsigned char>(ch) % 0x5F));
        ours = Format(directive + QLatin1Char('s'), {QString::fromLatin1(text)});
        std::snprintf(out, sizeof out, (c + 's').c_str(), text.constData());
        break;
    }
    }
    // printf writes no digit for 0 at precision 0; Pascal writes "0".
    if (precision == 0 && ours.trimmed() == QLatin1String("0"))
        return;
    FUZZ_CHECK_MSG(ours == QString::fromLatin1(out), directive + QStringLiteral(" -> ") + ours);
}

// Fixed notation rounds from 15 significant digits, so it is checked by
// reading it back.
void CheckFixed(fuzzinput::Input& in)
{
    const double v = in.Double();
    const int decimals = in.Byte() % 20;
    const QString text = Format(QStringLiteral("%.") + QString::number(decimals) + QLatin1Char('f'), {v});
    if (!std::isfinite(v) || std::fabs(v) >= 1e15)
        return;
    double back = 0;
    FUZZ_CHECK_MSG(TryStrToFloat(text, back), text);
    FUZZ_CHECK_MSG(std::fabs(back - v) <= 0.5 * std::pow(10.0, -decimals) + std::fabs(v) * 1e-14 + 1e-300,
                   text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    DecimalSeparator = '.';
    fuzzinput::Input in(data, size);
    CheckAgainstPrintf(in);
    CheckFixed(in);

    const double value = in.Double();
    DmmMathActive = in.Bool();
    DmmFunctionShown = in.Byte() % 10 - 1;
    (void)FmtSI(value);
    (void)FmtSI2(value);

    const QString fmt = in.Text(200);
    QVector<FormatArg> args;
    const int count = in.Byte() % 9;
    for (int i = 0; i < count; ++i)
        args.push_back(TakeArg(in));
    const QString text = Format(fmt, args);
    // Every directive gives at most its width, its precision or its text, so
    // the result stays within reach of the format's own length.
    FUZZ_CHECK(text.size() <= (fmt.size() + 1) * (9999 + 400));
    return 0;
}
