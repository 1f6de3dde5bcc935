#include "link/replytext.h"

#include "platform/numtext.h"

namespace qonet {

QString ReplyText(const QByteArray& bytes)
{
    return QString::fromUtf8(bytes.constData(), bytes.size());
}

QString ReshapeReply(const QString& text)
{
    // A reply of one line, as the link joins them, has nothing to reshape.
    if (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r'))
        && !text.contains(QLatin1String(",,")))
        return text;
    QString out = text;
    out.replace(QLatin1Char('\n'), QLatin1Char(','));
    out.replace(QLatin1Char('\r'), QLatin1Char(','));
    for (int pass = 0; pass < 3; ++pass)
        out.replace(QStringLiteral(",,"), QStringLiteral(","));
    return out;
}

QString FoldDoubleSemicolons(const QString& text)
{
    QString out = text;
    out.replace(QStringLiteral(";;"), QStringLiteral(";"));
    return out;
}

namespace {
// The speed used when the speed text is no number.
constexpr qint32 FallbackSpeed = 8462;
} // namespace

qint32 SpeedFromText(const QString& speedText)
{
    return StrToIntDef(speedText, FallbackSpeed);
}

QString IntText(qint64 value)
{
    return Format(QStringLiteral("%d"), {static_cast<long long>(value)});
}

} // namespace qonet
