/*
 * Reads steady_clock in milliseconds plus an atomic offset that tests add to, so any thread can
 * read while a test moves it.
 */
#include "platform/tickclock.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {
std::atomic<qint64> testOffset{0};
}

qint64 TickCount64()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::milliseconds>(now).count() + testOffset.load();
}

void AdvanceTickClock(qint64 ms)
{
    testOffset.fetch_add(ms);
}

void SleepMs(int ms)
{
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
