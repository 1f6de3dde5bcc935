#include "recording/measfile.h"

#include "platform/numtext.h"

#include <QCryptographicHash>

#include <climits>

namespace recording {

namespace {

constexpr char Tab = '\t';
constexpr char LineFeed = '\n';

// A text of the instrument or the user inside a row or a header line: a TAB
// or a line break in it would shift the columns or start a line of its own,
// so each becomes a blank.
QByteArray FieldText(QByteArray bytes)
{
    for (char& c : bytes) {
        if (c == Tab || c == LineFeed || c == '\r')
            c = ' ';
    }
    return bytes;
}

bool OnlyDots(const QString& name)
{
    for (const QChar ch : name) {
        if (ch != QLatin1Char('.'))
            return false;
    }
    return true;
}

// A name longer than a folder may be keeps its beginning, cut between two
// characters, and ends in "~" and a hash of the whole original name, so
// that two long names alike in their beginnings still get folders of their
// own, and the same name finds the same folder in every run.
QString ShortenedName(const QString& safe, const QString& original)
{
    const QByteArray bytes = safe.toUtf8();
    if (bytes.size() <= NAME_MAX)
        return safe;
    const QByteArray tag =
        '~' + QCryptographicHash::hash(original.toUtf8(), QCryptographicHash::Sha1).toHex().left(8);
    int keep = NAME_MAX - tag.size();
    // The first byte left out must begin a character, not continue one.
    while (keep > 0 && (static_cast<uchar>(bytes[keep]) & 0xC0) == 0x80)
        --keep;
    return QString::fromUtf8(bytes.left(keep) + tag);
}

} // namespace

QString SafeFolderName(const QString& name)
{
    if (OnlyDots(name))
        return QStringLiteral("_");
    QString safe = name;
    for (QChar& ch : safe) {
        if (ch == QLatin1Char('/') || ch.category() == QChar::Other_Control)
            ch = QLatin1Char('_');
    }
    return ShortenedName(safe, name);
}

QString MeasurementFolder(const QString& dataDir, bool perDevice, const QString& model,
                          const QString& serial)
{
    const QString measured = dataDir + QStringLiteral("Measured");
    if (!perDevice)
        return measured;
    return measured + QLatin1Char('/') + SafeFolderName(model) + QLatin1Char('/')
           + SafeFolderName(serial);
}

QString FileStamp(TDateTime startTime)
{
    QDate date;
    QTime time;
    DecodeDateTime(startTime, date, time);
    return date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('_')
           + time.toString(QStringLiteral("HH-mm-ss_zzz"));
}

QByteArray HeaderLines(const QString& caption, const QString& idn, bool hasDmm)
{
    QByteArray text;
    text += "# Title: ";
    text += Tab;
    text += FieldText(caption.toUtf8());
    text += LineFeed;
    text += "# PSU IDN: ";
    text += Tab;
    text += FieldText(idn.toUtf8());
    text += LineFeed;
    text += "# date time\tVoltage V\tCurrent A\tFlag DEC";
    if (hasDmm)
        text += "\tDMM Value\tDMM Unit";
    text += LineFeed;
    return text;
}

void AppendRow(QByteArray& out, const LogRecord& record, bool hasDmm,
               const LocaleTimeFormats& formats)
{
    if (!(record.Time > 10.0))
        return;
    out += DateTimeToLocaleText(record.Time, formats).toUtf8();
    out += Tab;
    out += Format(QStringLiteral("%.3f"), {record.Volt}).toLatin1();
    out += Tab;
    out += Format(QStringLiteral("%.3f"), {record.Ampe}).toLatin1();
    out += Tab;
    out += QByteArray::number(static_cast<quint32>(record.Status));
    if (hasDmm) {
        out += Tab;
        out += FloatToStrGeneral(record.DmmValue).toLatin1();
        out += Tab;
        out += FieldText(record.DmmUnit.bytes());
    }
    out += LineFeed;
}

} // namespace recording
