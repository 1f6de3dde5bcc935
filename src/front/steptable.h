#pragma once
// The rules of the step grid that need no widget: how a step's cells read,
// what a finished cell edit makes of the step, the sums of durations, and how
// the table follows inserted and deleted grid rows. Entry n of the table is
// grid row n; row 0 is the title row and holds no step.

#include "foundation/qocommon.h"

#include <QString>
#include <QtGlobal>

#include <vector>

namespace front {

// Columns of the step grid.
enum StepColumn : int {
    StepNumberColumn = 0,
    RuntimeColumn = 1,
    DurationColumn = 2,
    VoltColumn = 3,
    AmpeColumn = 4,
};

// The title row and 999 steps.
constexpr int MaxStepGridRows = 1000;

// What an empty cell turns into: a duration text that does not parse.
constexpr qint32 InvalidStepDuration = -3;

// " 7" for row 7.
QString StepNumberText(int row);

// The text of a step's Duration, V or A cell as the table gives it; empty for
// the other columns.
QString StepCellText(const ProgramStep& step, int column);

// The cell texts of the step rows as last formatted: a running program
// rewrites every row at each reading, and a row whose values did not change
// gives its texts again without formatting them anew.
class StepTextCache {
public:
    // StepCellText of the step in row `row`, column Duration, V or A.
    const QString& Text(int row, int column, const ProgramStep& step);

private:
    struct Entry {
        quint64 bits[3] = {};
        bool known[3] = {};
        QString texts[3];
    };
    std::vector<Entry> m_rows;
};

// The value of a selected Duration, V or A cell for the label beside the
// grid; false (label unchanged) for the other columns.
bool SelectedCellText(const ProgramStep& step, int column, QString& text);

// Takes a finished edit of a Duration, V or A cell into the step: a text
// that is no duration becomes -3, one that is no number 0. False for the other
// columns, which take nothing into the table.
bool TakeCellText(ProgramStep& step, int column, const QString& text);

// Sum of the durations of rows first to last. Counted in 64 bits: 999 steps
// of the longest duration leave the 32-bit range.
qint64 DurationSum(const ProgramStep* table, int first, int last);

// A duration sum as the duration texts take it: held within 32 bits.
qint32 ClampedSeconds(qint64 seconds);

// The entry of a new, empty grid row: what the edit rules make of empty cells.
ProgramStep EmptyStep();

// The table follows the grid. rowCount is the grid's row count (title row
// included) before the change; `at` is the grid row inserted or deleted.
// Insert moves rows at.. one down and empties row at; delete moves the rows
// below `at` one up.
void InsertStepRow(ProgramStep* table, int rowCount, int at);
void DeleteStepRow(ProgramStep* table, int rowCount, int at);

// Reads one row's cells into the step, in the order Duration, V, A. A cell
// shows less than the step holds (a duration in its two largest units, three
// decimals), so a cell whose text is the one StepCellText gives for the step
// keeps the step's value; only a text that differs, such as one typed while a
// program runs, is read. A V or A cell read that is not a number (an empty
// one included) stops the reading there: the result is that cell's column,
// and what was read before stays read. StepNumberColumn (0) when the whole
// row was read.
int ReadStepCells(ProgramStep& step, const QString& duration, const QString& volt,
                  const QString& ampe);

// The text that tells the user which cell could not be read.
QString StepReadErrorText(int row, int column, const QString& cellText);

} // namespace front
