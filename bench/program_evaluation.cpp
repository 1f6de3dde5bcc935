// Cost of one evaluation of a running timed program of 999 steps with the step
// grid shown, as each displayed reading makes it. Prints the mean and the
// maximum time per evaluation and the mean time of the event-loop pass after
// it (the repaint it leaves behind), for the active step near the start, in
// the middle and at the end of the table; and the first evaluation after the
// table was loaded, which writes every cell.
//
//   program_evaluation [--calls N]   (N evaluations per row, default 200)

#include "benchwindows.h"
#include "foundation/qocommon.h"
#include "front/qofront.h"
#include "front/steptable.h"
#include "front/widgetprops.h"

#include <QApplication>
#include <QTabWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

constexpr int Steps = 999;
constexpr qint32 StepSeconds = 10;

double MillisSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// A loaded program: every row numbered, its cells empty until the first
// evaluation writes them, as a timing-file load leaves the grid.
void LoadProgram(TPsuFrontpF& window)
{
    SetGridRowCount(window.vacurvesg, Steps + 1);
    for (int row = 1; row <= Steps; ++row) {
        ProgramStep& step = StepTable[row];
        step = ProgramStep();
        step.Duration = StepSeconds;
        step.Volt = 0.5 + (row % 60) * 0.25;
        step.Ampe = 0.1 + (row % 20) * 0.05;
        SetGridCell(window.vacurvesg, front::StepNumberColumn, row, front::StepNumberText(row));
        for (int column = front::RuntimeColumn; column <= front::AmpeColumn; ++column)
            SetGridCell(window.vacurvesg, column, row, QString());
    }
}

struct Figures {
    double meanCall = 0;
    double maxCall = 0;
    double meanPass = 0;
};

// Evaluations at one reading per 200 ms of program clock from `fromSecond`.
Figures Run(TPsuFrontpF& window, qint32 fromSecond, int calls)
{
    Figures f;
    double callSum = 0;
    double passSum = 0;
    for (int i = 0; i < calls; ++i) {
        ProgramClockShown = fromSecond + i / 5;
        const auto start = std::chrono::steady_clock::now();
        window.EvaluateProgram();
        const double call = MillisSince(start);
        const auto passStart = std::chrono::steady_clock::now();
        QCoreApplication::processEvents();
        passSum += MillisSince(passStart);
        callSum += call;
        f.maxCall = std::max(f.maxCall, call);
    }
    f.meanCall = callSum / calls;
    f.meanPass = passSum / calls;
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    const int calls = BenchCalls(argc, argv, 200);
    QApplication app(argc, argv);
    InitializeSharedState();

    BenchWindows windows;
    TPsuFrontpF& window = windows.window;
    window.tabInfo->setCurrentWidget(window.Tabcurve);
    QCoreApplication::processEvents();

    LoadProgram(window);
    QCoreApplication::processEvents();
    ProgramRunning = true;
    LastActivatedLine = -1;
    ProgramClockShown = 0;
    const auto firstStart = std::chrono::steady_clock::now();
    window.EvaluateProgram();
    const double first = MillisSince(firstStart);
    const auto firstPass = std::chrono::steady_clock::now();
    QCoreApplication::processEvents();
    const double firstPassMs = MillisSince(firstPass);

    std::printf("EvaluateProgram, %d steps of %d s, step grid shown, %d evaluations per row\n",
                Steps, StepSeconds, calls);
    std::printf("%-28s %12s %12s %14s\n", "active step", "mean ms", "max ms", "event pass ms");
    std::printf("%-28s %12.4f %12.4f %14.4f\n", "first after loading", first, first, firstPassMs);
    for (int row : {1, 500, Steps}) {
        const Figures f = Run(window, (row - 1) * StepSeconds, calls);
        char label[32];
        std::snprintf(label, sizeof label, "row %d", row);
        std::printf("%-28s %12.4f %12.4f %14.4f\n", label, f.meanCall, f.maxCall, f.meanPass);
    }
    ProgramRunning = false;
    return 0;
}
