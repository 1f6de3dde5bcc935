// The multimeter part of a measurement reply, decoded under any settings.
#include "fuzzinput.h"

#include "foundation/qocommon.h"
#include "link/dmmdecode.h"
#include "link/psureply.h"
#include "link/replytext.h"

#include <cmath>

namespace {

// Exact comparison: the decoder must yield one of these values exactly, not a nearby computed one.
bool IsRangeValue(double range)
{
    static const double ranges[] = {
        -1.0, 2.01, 200.1, 0.2, 2, 20, 10, 200, 750, 1000, 201, 2000, 20000, 200000, 2000000,
        20000000, 100000000, 0.01, 0.002, 0.0002, 0.00002, 0.000002, 0.0000002, 0.00000002,
        0.000000002,
    };
    for (const double r : ranges) {
        if (r == range)
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzinput::Input in(data, size);
    qonet::DmmSettings settings;
    // Each flag bit pulls optional settings from the input; settings left out keep their
    // DmmSettings defaults.
    const std::uint8_t flags = in.Byte();
    settings.ThermistorMode = flags & 1;
    settings.MathActive = flags & 2;
    if (flags & 4) {
        settings.Zero = in.Double();
        settings.Multiplier = in.Double();
        settings.Offset = in.Double();
    }
    if (flags & 8) {
        settings.CoefA = in.Double();
        settings.CoefB = in.Double();
        settings.CoefC = in.Double();
    }
    settings.UnitOverride = in.Text(5);
    const double filtered = (flags & 16) ? in.Double() : 0;

    // The rest of the input is the reply; the PSU part is parsed first because DecodeDmm needs its
    // Work value.
    const QString reply = qonet::ReshapeReply(qonet::ReplyText(in.Rest()));
    const qonet::PsuReading psu = qonet::ParsePsuReply(reply);
    const qonet::DmmReading d = qonet::DecodeDmm(reply, psu.Work, settings, filtered);

    // The unit is capped at 20 UTF-8 bytes, matching the override check below.
    FUZZ_CHECK(d.Unit.bytes().size() <= 20);
    FUZZ_CHECK(d.Function >= qonet::dfNone && d.Function <= qonet::dfContinuity);
    FUZZ_CHECK_MSG(IsRangeValue(d.Range), QString::number(d.Range));
    if (d.Function == qonet::dfDiode)
        FUZZ_CHECK(d.Range == 2.01);
    if (d.Function == qonet::dfContinuity)
        FUZZ_CHECK(d.Range == 200.1);
    // A missing value never enters the graph filter.
    if (d.Value == NoReading)
        FUZZ_CHECK(d.FilteredDmm == filtered || (std::isnan(filtered) && std::isnan(d.FilteredDmm)));
    // Any complaint the decoder raises carries the "DMM " prefix.
    FUZZ_CHECK(d.Complaint.isEmpty() || d.Complaint.startsWith(QStringLiteral("DMM ")));
    // The user's unit replaces the instrument's on every value.
    if (settings.MathActive && !settings.UnitOverride.isEmpty() && d.Value > NoReading)
        FUZZ_CHECK(d.Unit.bytes() == settings.UnitOverride.toUtf8().left(20));
    return 0;
}
