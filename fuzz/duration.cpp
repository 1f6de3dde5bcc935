// Duration texts: any text reads as whole seconds or as invalid, and the
// texts written for a number of seconds read back as that number where they
// hold all of it.
#include "fuzzinput.h"

#include "foundation/qoinput.h"

#include <limits>

namespace {

QString Seconds(qint32 s) { return QString::number(s); }

void CheckRoundTrips(qint32 s)
{
    const qint32 positive = s > 0 ? s : 0;
    FUZZ_CHECK_MSG(StrToDuration(DurationToLongStr(s)) == positive, Seconds(s));
    FUZZ_CHECK_MSG(StrToDuration(DurationToFixedStr(s)) == positive, Seconds(s));
    // The short text keeps the two largest units (three with weeks): it reads
    // back as s with the smaller units dropped.
    const qint32 shortBack = StrToDuration(DurationToStr(s));
    qint32 unit = 1;
    if (positive >= 3600)
        unit = 60;
    if (positive >= 86400)
        unit = 3600;
    FUZZ_CHECK_MSG(shortBack == positive - positive % unit, Seconds(s));
    FUZZ_CHECK(StrToDuration(Seconds(positive)) == positive);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzinput::Input in(data, size);
    CheckRoundTrips(in.Raw<qint32>());

    const qint32 millis = in.Raw<qint32>();
    FUZZ_CHECK(MillisToStr(millis).size() <= 9);
    const QString three = IntTo3Digits(in.Raw<quint16>());
    FUZZ_CHECK(three.size() == 3 && three.toInt() <= 999);

    const QString text = QString::fromUtf8(in.Rest());
    const qint32 seconds = StrToDuration(text);
    FUZZ_CHECK_MSG(seconds == -3 || seconds >= 0, text);
    // A text that reads is the same duration as its long form.
    if (seconds >= 0)
        CheckRoundTrips(seconds);

    for (const QChar c : StripControlChars(text))
        FUZZ_CHECK(c.unicode() >= 31);
    const QString kept = FilterFloatChars(text);
    FUZZ_CHECK(kept.size() <= text.size());
    for (const QChar c : kept)
        FUZZ_CHECK(FloatKeyFilter(c) != QChar(0));
    return 0;
}
