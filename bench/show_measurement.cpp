// Cost of the main window's handling of one reading (ShowMeasurement), fed
// at the link's fastest rate of one reading every 80 ms, with and without
// the value displays and with the statistics page shown or not. Prints the
// mean and the maximum time per call, and the mean time of the event-loop
// pass after it (the layout and repaint that the call leaves behind). A
// second table feeds the readings back to back: the difference to the first
// is what a processor pays for waking up to each reading.
//
//   show_measurement [--calls N]   (N readings per configuration, default 100)

#include "benchwindows.h"
#include "foundation/qocommon.h"
#include "platform/numtext.h"
#include "platform/tickclock.h"

#include <QApplication>
#include <QTabWidget>

#include <cmath>
#include <cstdio>
#include <mutex>

namespace {

constexpr int LinkIntervalMs = 80;

// A load that moves: every reading changes the values, now and then a limit
// flag or the output state, as a real run does.
void PublishReading(int i)
{
    const double phase = i * 0.1;
    MeasVoltShown = 12 + 3 * std::sin(phase);
    MeasAmpShown = 1.5 + 0.5 * std::cos(phase);
    FilteredAmpShown = MeasAmpShown.load();
    StatusWordShown = 64 | (i % 17 == 0 ? 1 : 0) | (i % 23 == 0 ? 2 : 0);
    EnergyWhShown = i * 0.01;
    ChargeAhShown = i * 0.001;
    DmmValueShown = 1.2345 + 0.001 * (i % 10);
    DmmRangeShown = 2;
    std::lock_guard<std::mutex> lock(CommandLock);
    DmmUnitShown = QStringLiteral("V");
    DmmRestShown = QStringLiteral("VOLT:DC,AUTO");
}

CallFigures Run(TPsuFrontpF& window, bool show, bool statisticsPage, int calls, int intervalMs)
{
    window.tabInfo->setCurrentWidget(statisticsPage ? window.Tabstatistic : window.Tabcurve);
    QCoreApplication::processEvents();
    CallFigures f;
    qint64 next = TickCount64();
    for (int i = 0; i < calls; ++i) {
        PublishReading(i);
        f.Time([&] { window.ShowMeasurement(show, intervalMs); });
        next += intervalMs;
        while (TickCount64() < next) {
            QCoreApplication::processEvents();
            SleepMs(1);
        }
    }
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    const int calls = BenchCalls(argc, argv, 100);
    QApplication app(argc, argv);
    InitializeSharedState();

    // The windows as start-up makes them, with a multimeter model identified.
    BenchWindows windows;
    TPsuFrontpF& window = windows.window;
    HasDmm = true;
    DisplayMaxVolt = 30;
    DisplayMaxAmp = 5;
    DisplayMaxPower = 150;
    window.ShowDeviceInfo();
    window.vatittlemn->setChecked(true);
    QCoreApplication::processEvents();

    for (int interval : {LinkIntervalMs, 0}) {
        if (interval > 0)
            std::printf("ShowMeasurement, one reading every %d ms, %d readings per row\n",
                        interval, calls);
        else
            std::printf("\nShowMeasurement, readings back to back, %d per row\n", calls * 4);
        std::printf("%-10s %-16s %12s %12s %14s\n", "displays", "statistics page", "mean ms",
                    "max ms", "event pass ms");
        for (bool page : {true, false}) {
            for (bool show : {true, false}) {
                const int count = interval > 0 ? calls : calls * 4;
                const CallFigures f = Run(window, show, page, count, interval);
                std::printf("%-10s %-16s %12.4f %12.4f %14.4f\n", show ? "shown" : "not shown",
                            page ? "shown" : "not shown", f.MeanCall(), f.MaxCall(), f.MeanPass());
            }
        }
    }
    return 0;
}
