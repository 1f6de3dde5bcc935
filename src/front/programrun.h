#pragma once
// The timed program's evaluation over the step table, without widgets. It
// finds the step the program clock is in, marks the Runtime column, decides
// which rows become the set values (and which of them go to the instrument)
// and when the program restarts or ends. The main window applies what it
// returns, in order.

#include "foundation/qocommon.h"

#include <QString>
#include <QtGlobal>

#include <vector>

namespace front {

extern const QString DoneMark;    // "Done"
extern const QString WaitingMark; // "Waiting"

// The program's state as one evaluation reads and leaves it.
struct ProgramState {
    qint32 clock = 0; // seconds since the program's start
    bool running = false;
    bool finished = false;
    qint32 activeLine = 0;
    // The row whose values were last sent; -1 makes the next activation send.
    qint32 lastActivatedLine = 0;
    bool restartAtEnd = false;
};

struct ProgramAction {
    enum class Kind {
        // The row's values become the set values; with `apply` they go to
        // the instrument, as a slow change when `slow`.
        Activate,
        // The program restarts: the clock goes back to 0 and it runs.
        Restart,
        // The restart's own evaluation is done: the output is wanted as
        // `running` says, and the values are applied at once.
        RestartApply,
    };
    Kind kind = Kind::Activate;
    qint32 row = 0;
    bool apply = false;
    bool slow = false;
    bool running = false;
};

struct ProgramEvaluation {
    std::vector<ProgramAction> actions;
    qint64 timeLeft = 0; // to the program's end
    qint64 total = 0;    // of all durations
};

// A step longer than this is entered as a slow change.
constexpr qint32 SlowStepDuration = 15;

// One evaluation of rows 1 to `rows` at state.clock. `table` is the step
// table (Remaining of the active row is written); `runtime` holds the Runtime
// column's texts by row (at least rows + 1 entries) and is rewritten as the
// grid must show it. With restartAtEnd, reaching the end restarts at once,
// within this evaluation.
ProgramEvaluation EvaluateProgramSteps(ProgramStep* table, int rows,
                                       std::vector<QString>& runtime, ProgramState& state);

// The user's restart: every row waits, the clock goes to 0, the program runs
// and is evaluated. The actions begin with Restart and end with RestartApply.
ProgramEvaluation RestartProgramSteps(ProgramStep* table, int rows, std::vector<QString>& runtime,
                                      ProgramState& state);

} // namespace front
