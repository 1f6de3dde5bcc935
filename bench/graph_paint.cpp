// PaintGraph with a full buffer and five traces, at the narrow layout's
// graph size and at the widest image the painter accepts, with a new point's
// time before each paint so that the time span reads anew, as while running.
// Prints the mean and the longest paint in ms, without and with the cursor
// readout, and the event pass in which the window then shows the new picture.
// Then the time span label alone, new at every draw, as drawText draws it and
// as the graph's labels draw it.
#include "benchwindows.h"

#include "foundation/qocommon.h"
#include "foundation/qoinput.h"
#include "graph/graphpaint.h"
#include "graph/labelstamps.h"
#include "graph/ngraff.h"
#include "graph/qograf.h"

#include <QApplication>
#include <QPainter>

#include <cmath>
#include <cstdio>
#include <mutex>
#include <vector>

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

// Microseconds per label, over `count` span texts of minutes and hundredths
// of a second, each unlike the one before.
template <typename DrawLabel>
double LabelMicros(int count, DrawLabel&& draw)
{
    std::vector<QString> texts;
    for (int i = 0; i < count; ++i) {
        const qint32 millis = 65000 + 81 * (i % 40000);
        texts.push_back(QStringLiteral("<") + MillisToStr(millis) + QStringLiteral(">"));
    }
    const auto start = std::chrono::steady_clock::now();
    for (const QString& text : texts)
        draw(text);
    return 1000 * MillisSince(start) / count;
}

void SpanLabel(const QFont& font, int count)
{
    QImage image(486, 204, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(QPen(QColor(0, 0, 160), 1));
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.setBackground(QColor(0xF0, 0xF0, 0xF0));
    const int x = 370;
    const int y = 190;
    const int baseline = y + painter.fontMetrics().ascent();
    graph::LabelStamps labels;
    const double direct =
        LabelMicros(count, [&](const QString& text) { painter.drawText(x, baseline, text); });
    painter.end();
    const graph::LabelLook look{font, QColor(0, 0, 160), QColor(0xF0, 0xF0, 0xF0)};
    const double stamped = LabelMicros(count, [&](const QString& text) {
        graph::LabelCanvas canvas(image);
        labels.Draw(canvas, 0, x, y, text, look);
    });
    std::printf("time span label, %d texts: drawText %.2f us, labels %.2f us\n", count, direct,
                stamped);
}

} // namespace

int main(int argc, char** argv)
{
    const int calls = BenchCalls(argc, argv, 200);
    QApplication app(argc, argv);
    InitializeSharedState();
    HasDmm = true;
    FillBuffer();

    TNgrafF window;
    window.show();

    std::printf("PaintGraph, full buffer, five traces, %d paints per row\n", calls);
    std::printf("%-12s %-8s %12s %12s %14s\n", "image", "cursor", "mean ms", "max ms",
                "event pass ms");
    const QSize sizes[] = {{486, 204}, {3599, 600}};
    for (const QSize& size : sizes) {
        window.resize(size);
        QCoreApplication::processEvents();
        const QSize image = window.GrafIM->size();
        for (bool cursor : {false, true}) {
            CursorX = cursor ? image.width() / 2 : -1;
            PaintGraph(&window); // sizes the bitmap
            CallFigures f;
            for (int i = 0; i < calls; ++i) {
                // A new point every paint, as while running: the time span
                // label reads anew each time.
                {
                    std::lock_guard<std::mutex> lock(CommandLock);
                    GraphBuffer[0].Time += 0.081 / 86400.0;
                }
                f.Time([&window] { PaintGraph(&window); });
            }
            const QByteArray name =
                QStringLiteral("%1 x %2").arg(image.width()).arg(image.height()).toLatin1();
            std::printf("%-12s %-8s %12.3f %12.3f %14.3f\n", name.constData(),
                        cursor ? "on" : "off", f.MeanCall(), f.MaxCall(), f.MeanPass());
        }
    }
    std::printf("smoothed paint time shown by the main window: %.3f ms\n", GraphPaintTime);
    SpanLabel(window.GrafIM->CanvasFont, 100 * calls);
    return 0;
}
