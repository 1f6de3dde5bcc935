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

#include <cstdio>

namespace {

constexpr int Steps = 999;
constexpr qint32 StepSeconds = 10;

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

// Evaluations at one reading per 200 ms of program clock from `fromSecond`.
CallFigures Run(TPsuFrontpF& window, qint32 fromSecond, int calls)
{
    CallFigures f;
    for (int i = 0; i < calls; ++i) {
        ProgramClockShown = fromSecond + i / 5;
        f.Time([&] { window.EvaluateProgram(); });
    }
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
    CallFigures first;
    first.Time([&] { window.EvaluateProgram(); });

    std::printf("EvaluateProgram, %d steps of %d s, step grid shown, %d evaluations per row\n",
                Steps, StepSeconds, calls);
    std::printf("%-28s %12s %12s %14s\n", "active step", "mean ms", "max ms", "event pass ms");
    std::printf("%-28s %12.4f %12.4f %14.4f\n", "first after loading", first.MeanCall(),
                first.MaxCall(), first.MeanPass());
    for (int row : {1, 500, Steps}) {
        const CallFigures f = Run(window, (row - 1) * StepSeconds, calls);
        char label[32];
        std::snprintf(label, sizeof label, "row %d", row);
        std::printf("%-28s %12.4f %12.4f %14.4f\n", label, f.MeanCall(), f.MaxCall(), f.MeanPass());
    }
    ProgramRunning = false;
    return 0;
}
