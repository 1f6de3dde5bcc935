// Every place where the communication window writes the link's command slot.
#include "link/psucomf.h"

#include "foundation/msgcodes.h"
#include "foundation/qocommon.h"
#include "link/psucomf_rules.h"
#include "link/qonet.h"

#include <mutex>

void Tpsucomf::WriteCommand(qint32 code)
{
    std::lock_guard<std::mutex> lock(CommandLock);
    PendingCommand = code;
}

void Tpsucomf::WriteCommand(qint32 code, const QString& text)
{
    std::lock_guard<std::mutex> lock(CommandLock);
    PendingCommandText = text;
    PendingCommand = code;
}

void Tpsucomf::SendSetValues()
{
    if (!LinkRunning)
        return;
    const QString command = comm::SetValuesCommand(SetVoltage, SetCurrent, RequestedOutput);
    WriteCommand(lcSendText, command);
    AddLogLine(QStringLiteral("SEND> ") + command);
    // While paused, one measurement follows the new values (see MeasureNow).
    if (MeasurePaused)
        PostMessage(MainHandle, FrontMsg, fmDelayedMeasure, 1);
}

void Tpsucomf::QueueCommandLines(const QString& lines)
{
    WriteCommand(lcCommandLines, lines);
}

// A measurement request must not wipe out a command the link has not taken
// yet: new set values would then never reach the instrument, and the reading
// meant to follow them would show the old ones. Such a request waits until
// the link has fetched the slot and goes in right behind it. Without a link
// nothing fetches, and the request takes the slot at once (the next link
// drops whatever it holds anyway).
void Tpsucomf::MeasureNow()
{
    bool taken = false;
    {
        std::lock_guard<std::mutex> lock(CommandLock);
        taken = !LinkRunning || comm::MeasureMayTakeSlot(PendingCommand);
        if (taken)
            PendingCommand = lcMeasure;
    }
    if (taken)
        m_measureRetry.stop();
    else if (!m_measureRetry.isActive())
        m_measureRetry.start();
}

void Tpsucomf::RetryMeasureNow()
{
    MeasureNow();
}

void Tpsucomf::getdataClick()
{
    WriteCommand(lcReceive);
}

void Tpsucomf::measautomnClick(bool checked)
{
    WriteCommand(checked ? lcMeasure : lcIdle);
    MeasurePaused = !checked;
}

void Tpsucomf::logingmiClick(bool checked)
{
    WriteCommand(checked ? lcDetailedOn : lcDetailedOff);
}
