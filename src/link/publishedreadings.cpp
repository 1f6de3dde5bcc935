#include "link/publishedreadings.h"

#include "foundation/qocommon.h"

#include <mutex>

namespace {

// A fixed ring under CommandLock: queueing and taking only copy.
PublishedReading ring[MaxWaitingReadings];
int first = 0;
int count = 0;

} // namespace

// Copied whole under the lock: the output state the main window follows must
// come from the same measurement as the values that make it a reading.
PublishedReading CurrentPublishedReading(qint64 tick)
{
    PublishedReading r;
    r.tick = tick;
    r.time = NowDateTime();
    std::lock_guard<std::mutex> lock(CommandLock);
    r.volt = MeasVoltShown;
    r.amp = MeasAmpShown;
    r.filteredAmp = FilteredAmpShown;
    r.status = StatusWordShown;
    r.dmmValue = DmmValueShown;
    r.dmmRange = DmmRangeShown;
    r.energyWh = EnergyWhShown;
    r.chargeAh = ChargeAhShown;
    r.dmmUnit = DmmUnitShown;
    return r;
}

bool QueuePublishedReading(const PublishedReading& reading)
{
    std::lock_guard<std::mutex> lock(CommandLock);
    if (count == MaxWaitingReadings)
        return false;
    ring[(first + count) % MaxWaitingReadings] = reading;
    ++count;
    return true;
}

bool TakePublishedReading(PublishedReading& reading)
{
    std::lock_guard<std::mutex> lock(CommandLock);
    if (count == 0)
        return false;
    reading = ring[first];
    first = (first + 1) % MaxWaitingReadings;
    --count;
    return true;
}

void ClearPublishedReadings()
{
    std::lock_guard<std::mutex> lock(CommandLock);
    first = 0;
    count = 0;
}
