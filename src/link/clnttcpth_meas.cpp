#include "link/clnttcpth.h"

#include "foundation/msgcodes.h"
#include "foundation/qocommon.h"
#include "link/dmmdecode.h"
#include "link/publishedreadings.h"
#include "link/psureply.h"
#include "link/qonet.h"
#include "link/replytext.h"
#include "platform/datetime.h"
#include "platform/numtext.h"
#include "platform/tickclock.h"

#include <functional>

using qonet::IntText;

namespace {
// Least time between two fmShowReading posts, ms.
constexpr qint64 ShowEveryMs = 190;

// Collects a measurement's messages to the main window and posts them as one
// when the measurement ends, whichever way it ends, unless they are to wait
// for the next shown reading.
class MainPostBatch {
public:
    MainPostBatch(bool& queue, std::function<void()> post) : m_queue(queue), m_post(std::move(post))
    {
        m_queue = true;
    }
    ~MainPostBatch()
    {
        m_queue = false;
        if (!m_wait)
            m_post();
    }
    void Wait() { m_wait = true; }

private:
    bool& m_queue;
    std::function<void()> m_post;
    bool m_wait = false;
};

// Messages that change nothing on the screen before the next shown reading:
// the statistics and the log take every reading, but the displays and the
// graph are shown with the next frame, which the shown reading brings.
bool OnlyReadings(const std::vector<QueuedMessage>& posts)
{
    for (const QueuedMessage& m : posts) {
        if (m.wparam != fmProcessReading && m.wparam != fmNewGraphPoint)
            return false;
    }
    return true;
}

} // namespace

void TClntTcpTh::Measure()
{
    MainPostBatch batch(QueueMainPosts, [this] { PostQueuedToMain(); });
    const qint64 now = TickCount64();
    const qint64 interval = now - LastMeasureTick;
    // One decision per reading, even if the option changes meanwhile.
    const bool currentFilter = CurrentFilter;

    LastQueryTick = now;
    // The same bytes at every measurement, made once.
    static const QByteArray query = QByteArrayLiteral("MEAS:ALL:INFO?\n");
    static const QByteArray dmmQuery = QByteArrayLiteral("MEAS:ALL:INFO?;CONF:ALL?\n");
    SendLine(HasDmm ? dmmQuery : query);
    const QString reply = ReceiveReply();
    if (reply.isEmpty()) {
        // Nothing to parse or publish. LastMeasureTick stays, so the next
        // reading's interval covers the whole gap; a failed read has already
        // said why, only an empty line is told here.
        if (LastSerialError == 0)
            NoteEmptyReply();
        return;
    }
    if (EmptyReplies > 0) {
        Log(qonet::AnswerAgainNote(EmptyReplies));
        EmptyReplies = 0;
    }

    const qonet::PsuReading r = qonet::ParsePsuReply(reply);
    MeasVolt = r.Volt;
    MeasAmp = r.Amp;
    MeasPowerField = r.PowerField;
    ModeValue = r.ModeValue;
    StatusWord = r.StatusWord;

    if (DetailedLog)
        PendingLogLine = IntText(LastSerialError) + QLatin1Char('\t') + reply + QLatin1Char(' ')
            + Format(QStringLiteral("%f %f %f %d"), {MeasVolt, MeasAmp, MeasPowerField, StatusWord});

    qonet::ReadingState s{EnergyWh, ChargeAh, FilteredAmp, Power, AbsPower, PeakPower, Resistance};
    // Only a reading without error moves the sums, the filter and the peak:
    // the marker value, or a product beyond the double range, would
    // otherwise stay in them long after this reading.
    const bool readingError = r.ReadingError
        || !qonet::ApplyReading(s, MeasVolt, MeasAmp, now - LastGoodReadingTick, currentFilter,
                                CurrentAlpha, CurrentBeta);
    if (readingError) {
        Log(IntText(LastSerialError) + QLatin1Char('\t') + QStringLiteral("Reading Error: [")
            + reply + QLatin1Char(']'));
        if (MeasVolt == NoReading)
            PostToMain(fmFixDecimalSeparator, 0);
        if (r.ReadingError) {
            ReceiveReply(); // may be the rest of the failed exchange
        } else {
            // Numbers out of range in a well-formed reply: nothing more is
            // due. Published as no reading, so that the windows pass over it
            // as they pass over any reading error.
            MeasVolt = NoReading;
            MeasAmp = NoReading;
        }
    } else {
        EnergyWh = s.EnergyWh;
        ChargeAh = s.ChargeAh;
        FilteredAmp = s.FilteredAmp;
        Power = s.Power;
        AbsPower = s.AbsPower;
        PeakPower = s.PeakPower;
        Resistance = s.Resistance;
        LastGoodReadingTick = now;

        if (HasDmm)
            DecodeDmmPart(reply, r.Work);
        AddGraphPoint(now, currentFilter);
    }

    PublishMeasurement();
    if (!ShowBusy && QueuePublishedReading(CurrentPublishedReading(now)))
        PostToMain(fmProcessReading, interval);
    LastMeasureTick = now;
    if (now > NextShowTick) {
        PostToMain(fmShowReading, interval);
        NextShowTick = now + ShowEveryMs;
    } else if (OnlyReadings(QueuedMainPosts)) {
        // Waking the main window for each of them would cost more than all
        // they do; they go with the next shown reading, in their order.
        batch.Wait();
    }
}

void TClntTcpTh::NoteEmptyReply()
{
    ++EmptyReplies;
    const QString note = qonet::EmptyReplyNote(EmptyReplies);
    if (!note.isEmpty())
        Log(note);
}

void TClntTcpTh::DecodeDmmPart(const QString& reply, const QString& work)
{
    qonet::DmmSettings settings;
    settings.Zero = DmmZeroCopy;
    settings.ThermistorMode = ThermistorMode;
    settings.CoefA = ThermCoefA;
    settings.CoefB = ThermCoefB;
    settings.CoefC = ThermCoefC;
    settings.Multiplier = DmmMultiplier;
    settings.Offset = DmmOffset;
    settings.MathActive = DmmMathActive;
    {
        std::lock_guard<std::mutex> lock(CommandLock);
        settings.UnitOverride = DmmUnitOverride.text();
    }

    const qonet::DmmReading d = qonet::DecodeDmm(reply, work, settings, FilteredDmm);
    DmmRest = d.Rest;
    DmmUnit = d.Unit.bytes();
    DmmFunction = d.Function;
    DmmValue = d.Value;
    DmmRange = d.Range;
    DmmAuto = d.Auto;
    FilteredDmm = d.FilteredDmm;
    if (!d.Complaint.isEmpty())
        Log(IntText(LastSerialError) + QLatin1Char('\t') + d.Complaint);
}

void StoreGraphPoint(const GraphPoint& point)
{
    std::lock_guard<std::mutex> lock(CommandLock);
    GraphHead = GraphHead > 0 ? GraphHead - 1 : GraphBufferSize - 1;
    GraphBuffer[GraphHead] = point;
    ++GraphCount;
}

void TClntTcpTh::AddGraphPoint(qint64 now, bool currentFilter)
{
    if (!qonet::GraphPointDue(now, LastGraphTick, GraphAddEvery, GraphFrozen))
        return;

    GraphPoint point;
    point.Volt = MeasVolt;
    point.Ampe = currentFilter ? FilteredAmp : MeasAmp;
    point.Watt = Power;
    point.Ohm = Resistance;
    point.Dmm = qonet::GraphDmmValue(DmmValue, FilteredDmm, DmmGraphFilter, LastGraphDmm);
    point.Time = NowDateTime();
    StoreGraphPoint(point);
    if (!PaintBusy)
        PostToMain(fmNewGraphPoint, 0);
    LastGraphTick = now;
}
