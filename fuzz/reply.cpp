// A measurement reply as the link receives it: the bytes of a line as text,
// line breaks and runs of commas folded, then the power-supply fields, the
// status word and one reading's arithmetic.
#include "fuzzinput.h"

#include "link/psureply.h"
#include "link/replytext.h"

#include <cmath>

namespace {

// The fold of the line breaks and comma runs written out another way: three
// passes that halve every run leave ceil(n / 8) of a run of n commas.
QString ExpectedShape(const QString& text)
{
    QString out;
    int run = 0;
    auto flush = [&] {
        out += QString((run + 7) / 8, QLatin1Char(','));
        run = 0;
    };
    for (const QChar c : text) {
        if (c == QLatin1Char(',') || c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            ++run;
            continue;
        }
        flush();
        out += c;
    }
    flush();
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzinput::Input in(data, size);
    const bool currentFilter = in.Bool();
    const QByteArray line = in.Rest();

    const QString text = qonet::ReplyText(line);
    const QString reply = qonet::ReshapeReply(text);
    FUZZ_CHECK_MSG(reply == ExpectedShape(text), reply);

    const qonet::PsuReading r = qonet::ParsePsuReply(reply);
    if (!r.ReadingError) {
        FUZZ_CHECK(std::isfinite(r.Volt) && std::isfinite(r.Amp));
        qonet::ReadingState state;
        for (int i = 0; i < 3; ++i)
            qonet::ApplyReading(state, r.Volt, r.Amp, 80, currentFilter, 0.03, 0.97);
        FUZZ_CHECK(state.PeakPower >= 0 || std::isnan(state.PeakPower));
    }
    // Bit 6 (output on) belongs to modes 1 and 2; every other mode leaves the
    // word as the sum of its parts.
    if (r.ModeValue == 1 || r.ModeValue == 2)
        FUZZ_CHECK((r.StatusWord & 64) != 0);
    FUZZ_CHECK(r.Work.endsWith(QLatin1Char(',')) || r.Work.isEmpty());
    return 0;
}
