// Every place where the communication window writes the link's command slot.
#include "comm/psucomf.h"

#include "comm/psucomf_rules.h"
#include "foundation/msgcodes.h"
#include "foundation/qocommon.h"
#include "link/qonet.h"

#include <mutex>

void Tpsucomf::SendSetValues()
{
    if (!LinkRunning)
        return;
    const QString command = comm::SetValuesCommand(SetVoltage, SetCurrent, RequestedOutput);
    WriteCommandSlot(lcSendText, command);
    AddLogLine(QStringLiteral("SEND> ") + command);
    // While paused, one measurement follows the new values (see MeasureNow).
    if (MeasurePaused)
        PostMessage(MainHandle, FrontMsg, fmDelayedMeasure, 1);
}

void Tpsucomf::QueueCommandLines(const QString& lines)
{
    WriteCommandSlot(lcCommandLines, lines);
}

// A measurement request must not wipe out a command the link has not taken
// yet: new set values would then never reach the instrument, and the reading
// meant to follow them would show the old ones. Such a request waits until
// the link has fetched the slot and goes in right behind it. Without a link
// nothing fetches, and the request takes the slot at once (the next link
// drops whatever it holds anyway).
void Tpsucomf::MeasureNow()
{
    bool mayTake = false;
    {
        std::lock_guard<std::mutex> lock(CommandLock);
        mayTake = !LinkRunning || comm::SlotHoldsNoRequest(PendingCommand);
    }
    // Only this thread fills the slot; the link's fetch can only empty it, so
    // the answer still holds when the write follows.
    if (mayTake) {
        m_measureRetry.stop();
        WriteCommandSlot(lcMeasure);
    } else if (!m_measureRetry.isActive()) {
        m_measureRetry.start();
    }
}

void Tpsucomf::RetryMeasureNow()
{
    MeasureNow();
}

// The idle turn after a statistics clear is worth nothing next to a command
// the link has not fetched yet: writing it then would lose that command (the
// clear that follows switching the output on would eat the "output 1").
void Tpsucomf::StatisticsCleared()
{
    {
        std::lock_guard<std::mutex> lock(CommandLock);
        if (LinkRunning && !comm::SlotHoldsNoRequest(PendingCommand))
            return;
    }
    WriteCommandSlot(lcSkipTurn);
}

void Tpsucomf::getdataClick()
{
    WriteCommandSlot(lcReceive);
}

void Tpsucomf::measautomnClick(bool checked)
{
    WriteCommandSlot(checked ? lcMeasure : lcIdle);
    MeasurePaused = !checked;
}

void Tpsucomf::logingmiClick(bool checked)
{
    WriteCommandSlot(checked ? lcDetailedOn : lcDetailedOff);
}
