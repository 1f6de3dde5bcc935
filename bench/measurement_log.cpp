// Cost of the measurement log and its files: one stored record (time and
// heap allocations), the GUI thread's part of a hand-over of the full buffer
// (SaveMeasurements), and the writer thread's time for the 3601 rows, with
// and without the multimeter columns. Files go to a temporary folder.
//
//   measurement_log [--calls N]   (N full buffers per figure, default 20)

#include "benchwindows.h"

#include "foundation/qocommon.h"
#include "foundation/qopaths.h"
#include "front/qofront.h"
#include "front/widgetprops.h"
#include "platform/tickclock.h"
#include "recording/qosavethu.h"

#include <QApplication>
#include <QTemporaryDir>

#include <atomic>
#include <cstdio>
#include <new>

namespace {
std::atomic<long> allocations{0};
} // namespace

void* operator new(std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

int main(int argc, char** argv)
{
    const int rounds = BenchCalls(argc, argv, 20);
    QApplication app(argc, argv);
    InitializeSharedState();
    QTemporaryDir data;
    if (!data.isValid())
        return 1;
    DataDir = data.path() + QStringLiteral("/");
    StartTime = NowDateTime() - 1.0;
    SaveMeasEvery = 0;

    BenchWindows windows;
    TPsuFrontpF& window = windows.window;
    SetTag(window.connectmi, 1);
    const BoundedText<4> unit(QByteArray("V"));

    std::printf("measurement log, %d full buffers of %d records per row\n", rounds, LogBufferSize);
    std::printf("%-12s %14s %14s %12s %16s %16s\n", "multimeter", "append mean us",
                "append max us", "allocs/rec", "hand-over ms", "writer ms");
    for (bool dmm : {false, true}) {
        HasDmm = dmm;
        double appendSum = 0;
        double appendMax = 0;
        double handOverSum = 0;
        double writerSum = 0;
        long allocs = 0;
        for (int round = 0; round < rounds; ++round) {
            // Only the append that fills the buffer hands it over.
            NextFlushTick = TickCount64() + 3600000;
            LogIndex = -1;
            for (int i = 0; i < LogBufferSize - 1; ++i) {
                const long before = allocations.load();
                const auto start = std::chrono::steady_clock::now();
                window.AppendLogRecord(12 + i * 0.001, 1.5, 1.2345, 65, unit);
                const double us = MillisSince(start) * 1000;
                allocs += allocations.load() - before;
                appendSum += us;
                appendMax = std::max(appendMax, us);
            }
            const auto start = std::chrono::steady_clock::now();
            window.AppendLogRecord(12, 1.5, 1.2345, 65, unit);
            handOverSum += MillisSince(start);
            while (WriterBusy)
                SleepMs(0);
            writerSum += MillisSince(start);
        }
        const double records = double(rounds) * (LogBufferSize - 1);
        std::printf("%-12s %14.3f %14.3f %12.3f %16.3f %16.3f\n", dmm ? "yes" : "no",
                    appendSum / records, appendMax, allocs / records, handOverSum / rounds,
                    writerSum / rounds);
    }
    return 0;
}
