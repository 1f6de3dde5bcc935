#include "link/publishedreadings.h"

#include "foundation/qocommon.h"

#include <mutex>

namespace {

// A fixed ring under CommandLock: queueing and taking only copy.
PublishedReading ring[MaxWaitingReadings];
int first = 0;
int count = 0;

} // namespace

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
