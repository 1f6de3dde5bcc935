#include "recording/measfile.h"

#include "platform/numtext.h"

namespace recording {

namespace {

constexpr char Tab = '\t';
constexpr char LineFeed = '\n';

bool OnlyDots(const QString& name)
{
    for (const QChar ch : name) {
        if (ch != QLatin1Char('.'))
            return false;
    }
    return true;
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
    return safe;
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
    text += caption.toUtf8();
    text += LineFeed;
    text += "# PSU IDN: ";
    text += Tab;
    text += idn.toUtf8();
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
        out += record.DmmUnit.bytes();
    }
    out += LineFeed;
}

} // namespace recording
