// The measurement file's texts: any record gives one row of four or six
// tab-separated fields (or none when it was never filled), and any caption
// and identity give three header lines.
#include "fuzzinput.h"

#include "foundation/qocommon.h"
#include "platform/numtext.h"
#include "recording/measfile.h"

#include <cmath>

namespace {

// The short date and long time of a few locales as the C library gives them.
const LocaleTimeFormats Formats[] = {
    {"%m/%d/%y", "%H:%M:%S"},
    {"%d.%m.%Y", "%T"},
    {"%Y-%m-%d", "%r"},
    {"", ""},
};

void CheckNumberField(const QByteArray& field, double value)
{
    if (!std::isfinite(value) || std::fabs(value) >= 1e15) {
        FUZZ_CHECK(!field.isEmpty());
        return;
    }
    double back = 0;
    FUZZ_CHECK_MSG(TryStrToFloat(QString::fromLatin1(field), back), QString::fromLatin1(field));
    FUZZ_CHECK(std::fabs(back - value) <= 0.0005 + std::fabs(value) * 1e-14);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    DecimalSeparator = '.';
    fuzzinput::Input in(data, size);
    const std::uint8_t choice = in.Byte();
    const bool hasDmm = choice & 1;
    const LocaleTimeFormats& formats = Formats[(choice >> 1) % 4];

    LogRecord record;
    // Days since 1899: the past and the future of the program's own clock,
    // or any value at all.
    record.Time = (choice & 8) ? in.Double() : 1.0 + (in.Raw<quint32>() % 2958465u);
    record.DmmUnit = in.Bytes(8);
    record.Status = in.Raw<qint32>();
    record.DmmValue = in.Double();
    record.Volt = in.Double();
    record.Ampe = in.Double();

    QByteArray row = "kept\n";
    recording::AppendRow(row, record, hasDmm, formats);
    FUZZ_CHECK(row.startsWith("kept\n"));
    row.remove(0, 5);
    if (!(record.Time > 10.0)) {
        FUZZ_CHECK(row.isEmpty());
    } else {
        FUZZ_CHECK(row.endsWith('\n') && row.count('\n') == 1);
        const QList<QByteArray> fields = row.left(row.size() - 1).split('\t');
        FUZZ_CHECK_MSG(fields.size() == (hasDmm ? 6 : 4), QString::fromUtf8(row));
        CheckNumberField(fields[1], record.Volt);
        CheckNumberField(fields[2], record.Ampe);
        FUZZ_CHECK(fields[3] == QByteArray::number(quint32(record.Status)));
        if (hasDmm) {
            FUZZ_CHECK(fields[4] == FloatToStrGeneral(record.DmmValue).toLatin1());
            FUZZ_CHECK(fields[5].size() == record.DmmUnit.bytes().size());
        }
    }

    const QString caption = in.Text(60);
    const QString idn = QString::fromUtf8(in.Rest());
    const QByteArray header = recording::HeaderLines(caption, idn, hasDmm);
    FUZZ_CHECK(header.endsWith('\n') && header.count('\n') == 3);
    FUZZ_CHECK(header.startsWith("# Title: \t"));
    FUZZ_CHECK(header.split('\n')[2].count('\t') == (hasDmm ? 5 : 3));
    return 0;
}
