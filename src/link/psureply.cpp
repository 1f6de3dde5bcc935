#include "link/psureply.h"

#include "foundation/qocommon.h"
#include "link/replytext.h"
#include "platform/numtext.h"

#include <cmath>
#include <limits>

namespace qonet {

namespace {
// Milliseconds to hours, as the instrument's sums have always used it.
constexpr double HoursPerMs = 2.778e-7;
}

void SkipField(QString& work)
{
    const int comma = work.indexOf(QLatin1Char(','));
    if (comma >= 0)
        work.remove(0, comma + 1);
}

qint32 StatusWordOf(const QString& f4, const QString& f5, const QString& f6, qint32 mode)
{
    const QString on = QStringLiteral("ON");
    // Unsigned, so that any mode value the instrument sends wraps instead of
    // overflowing.
    quint32 word = 0;
    if (f4 == on)
        word += 2048;
    if (f5 == on)
        word += 1024;
    if (f6 == on)
        word += 512;
    word += quint32(mode);
    if (mode == 1 || mode == 2)
        word += 64;
    return qint32(word);
}

PsuReading ParsePsuReply(const QString& reply)
{
    PsuReading r;
    QString work = reply + QLatin1Char(',');
    // A replacement sets up a pattern search first; most replies have no
    // empty field, which a plain search tells more cheaply.
    if (work.contains(QLatin1String(",,")))
        work.replace(QStringLiteral(",,"), QStringLiteral(","));

    // Each field is the text before the next comma, and the rest goes on
    // behind it; with no comma left a field is empty and the rest stays.
    // The fields are read in place: work stays as it is until its rest is
    // taken, so nothing is copied per field.
    int at = 0;
    const auto take = [&work, &at] {
        const int comma = work.indexOf(QLatin1Char(','), at);
        if (comma < 0)
            return QString();
        const QString field = QString::fromRawData(work.constData() + at, comma - at);
        at = comma + 1;
        return field;
    };
    r.Volt = StrToFloatDef(take(), NoReading);
    r.Amp = StrToFloatDef(take(), NoReading);
    r.PowerField = StrToFloatDef(take(), NoReading);
    const QString f4 = take();
    const QString f5 = take();
    const QString f6 = take();
    // The rest begins with the mode field, which is read but stays in it.
    const int rest = at;
    r.ModeValue = StrToIntDef(take(), 128);
    at = rest;
    r.StatusWord = StatusWordOf(f4, f5, f6, r.ModeValue);
    r.Work = work.mid(at);
    r.ReadingError = !(r.Volt > NoReading) || !(r.Amp > NoReading);
    return r;
}

bool ApplyReading(ReadingState& state, double volt, double amp, qint64 intervalMs,
                  bool currentFilter, double alpha, double beta)
{
    ReadingState s = state;
    if (amp > 0) {
        const double hours = double(intervalMs) * HoursPerMs;
        s.EnergyWh += volt * amp * hours;
        s.ChargeAh += amp * hours;
    }
    s.FilteredAmp = alpha * amp + beta * s.FilteredAmp;
    const double ampUsed = currentFilter ? s.FilteredAmp : amp;
    s.Power = volt * ampUsed;
    s.AbsPower = std::fabs(s.Power);
    if (s.AbsPower > s.PeakPower)
        s.PeakPower = s.AbsPower;
    else
        s.PeakPower = 0.9 * s.PeakPower + 0.1 * s.AbsPower;
    s.Resistance = s.AbsPower > 0 ? volt / ampUsed : 0;

    for (double v : {s.EnergyWh, s.ChargeAh, s.FilteredAmp, s.Power, s.PeakPower, s.Resistance}) {
        if (!std::isfinite(v))
            return false;
    }
    // The raw product too: with the filter on, power may stay finite while
    // the reading itself is beyond any power supply.
    if (!std::isfinite(volt * amp))
        return false;
    state = s;
    return true;
}

bool GraphPointDue(qint64 now, qint64 lastGraphTick, qint32 addEveryMs, bool frozen)
{
    return !frozen && now - lastGraphTick >= addEveryMs;
}

double GraphDmmValue(double dmmValue, double filteredDmm, bool useFilter, double& lastGraphDmm)
{
    if (dmmValue > -1000.0)
        lastGraphDmm = useFilter ? filteredDmm : dmmValue;
    return lastGraphDmm;
}

QString EmptyReplyNote(qint64 emptyInARow)
{
    if (emptyInARow == 1)
        return QStringLiteral("No answer to the measurement query (empty reply)");
    qint64 decade = 10;
    while (decade < emptyInARow && decade <= std::numeric_limits<qint64>::max() / 10)
        decade *= 10;
    if (decade != emptyInARow)
        return QString();
    return QStringLiteral("No answer to the measurement query: ") + IntText(emptyInARow)
           + QStringLiteral(" empty replies in a row");
}

QString AnswerAgainNote(qint64 emptyInARow)
{
    return QStringLiteral("The instrument answers the measurement query again after ")
           + IntText(emptyInARow)
           + (emptyInARow == 1 ? QStringLiteral(" empty reply") : QStringLiteral(" empty replies"));
}

} // namespace qonet
