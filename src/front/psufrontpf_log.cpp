// The measurement log: readings sampled into LogBuffer while a link runs,
// and their hand-over to the measurement writer.
#include "front/psufrontpf.h"

#include "foundation/qocommon.h"
#include "front/peerwindows.h"
#include "front/qofront.h"
#include "front/widgetprops.h"
#include "platform/numtext.h"
#include "platform/tickclock.h"
#include "recording/qosavethu.h"

void TPsuFrontpF::AppendLogRecord(double volt, double amp, double dmmValue, qint32 status,
                                  const BoundedText<4>& dmmUnit)
{
    AppendLogRecord(volt, amp, dmmValue, status, dmmUnit, TickCount64(), NowDateTime());
}

// A reading that waited for the main window is logged as of when it was
// taken, so that the records keep their spacing and their times.
void TPsuFrontpF::AppendLogRecord(double volt, double amp, double dmmValue, qint32 status,
                                  const BoundedText<4>& dmmUnit, qint64 tick, TDateTime time)
{
    if (Tag(connectmi) != 1)
        return;
    if (tick < LastLogTick + qint64(SaveMeasEvery) * 1000)
        return;
    LastLogTick = tick;

    // A full buffer takes no further record while the writer refuses it; the
    // hand-over below is asked for again at every append until it succeeds.
    if (LogIndex < LogBufferSize - 1) {
        LogRecord& record = LogBuffer[++LogIndex];
        record.Volt = volt;
        record.Ampe = amp;
        record.DmmValue = dmmValue;
        record.Status = status;
        record.DmmUnit = dmmUnit;
        record.Time = time;
    }

    if (NextFlushTick < TickCount64())
        FlushLog();
    if (LogIndex > LogBufferSize - 2)
        FlushLog();
}

void TPsuFrontpF::FlushLog()
{
    NextFlushTick = TickCount64() + 300000;
    SaveLogAndShow(HandOver::Periodic);
}

void TPsuFrontpF::SaveLogAndShow(HandOver handOver)
{
    const qint32 result = SaveMeasurements(front::AddCommLogLine, handOver);
    frontstb->showMessage(QStringLiteral(" Writing data to measurement file ")
                          + Format(QStringLiteral("%d"), {result}));
}
