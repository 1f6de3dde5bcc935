// PaintGraph with a full buffer and five traces, at the narrow layout's
// graph size and at the widest image the painter accepts. Prints the mean
// and the longest paint in ms, without and with the cursor readout, and the
// time the window then takes to show the new picture.
#include "foundation/qocommon.h"
#include "graph/graphpaint.h"
#include "graph/ngraff.h"
#include "graph/qograf.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

// Readings that move on every channel, so that every trace crosses the plot.
void FillBuffer()
{
    std::lock_guard<std::mutex> lock(CommandLock);
    const TDateTime start = NowDateTime();
    for (int i = 0; i < GraphBufferSize; ++i) {
        GraphPoint& p = GraphBuffer[i];
        p.Time = start - i * 0.08 / 86400.0;
        p.Volt = 12 + 6 * std::sin(i * 0.01);
        p.Ampe = 1.5 + std::sin(i * 0.037);
        p.Watt = p.Volt * p.Ampe;
        p.Ohm = p.Volt / std::max(p.Ampe, 0.1);
        p.Dmm = 1.2345 + 0.5 * std::cos(i * 0.02);
    }
    GraphCount = 20000;
}

struct Figures {
    double meanPaint = 0;
    double maxPaint = 0;
    double meanShow = 0;
};

Figures Run(TNgrafF& window, int paints)
{
    Figures f;
    QElapsedTimer timer;
    double total = 0;
    double shown = 0;
    for (int i = 0; i < paints; ++i) {
        timer.start();
        PaintGraph(&window);
        const double ms = timer.nsecsElapsed() / 1e6;
        total += ms;
        f.maxPaint = std::max(f.maxPaint, ms);
        timer.start();
        QCoreApplication::processEvents();
        shown += timer.nsecsElapsed() / 1e6;
    }
    f.meanPaint = total / paints;
    f.meanShow = shown / paints;
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    int paints = 200;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--paints") == 0)
            paints = std::max(1, std::atoi(argv[i + 1]));
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InitializeSharedState();
    HasDmm = true;
    FillBuffer();

    TNgrafF window;
    window.show();

    std::printf("PaintGraph, full buffer, five traces, %d paints per row\n", paints);
    std::printf("%-12s %-8s %12s %12s %14s\n", "image", "cursor", "mean ms", "max ms",
                "show ms");
    const QSize sizes[] = {{486, 204}, {3599, 600}};
    for (const QSize& size : sizes) {
        window.resize(size);
        QCoreApplication::processEvents();
        const QSize image = window.GrafIM->size();
        for (bool cursor : {false, true}) {
            CursorX = cursor ? image.width() / 2 : -1;
            PaintGraph(&window); // sizes the bitmap
            const Figures f = Run(window, paints);
            std::printf("%-12s %-8s %12.3f %12.3f %14.3f\n",
                        QStringLiteral("%1 x %2").arg(image.width()).arg(image.height())
                            .toLatin1().constData(),
                        cursor ? "on" : "off", f.meanPaint, f.maxPaint, f.meanShow);
        }
    }
    std::printf("smoothed paint time shown by the main window: %.3f ms\n", GraphPaintTime);
    return 0;
}
