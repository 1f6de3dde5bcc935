/*
 * Keeps the step grid's Duration, V, A and Runtime cells matching the program's step table while
 * reading and writing as few cells as possible. The constructor watches the grid model's data,
 * row, column, layout and reset signals, and any change that does not come through Write clears
 * m_current. ShowSteps then rereads the Runtime cells and checks every step row against the grid;
 * otherwise it skips rows whose step equals the one last shown. ShowRuntime writes back the
 * runtime texts, comparing with the record when it is still valid.
 */
#include "front/shownsteps.h"

#include "front/widgetprops.h"

#include <QTableWidget>

#include <cstring>

namespace front {

namespace {

// Bit for bit, as the texts may tell -0.0 from 0.0.
bool SameValue(double a, double b)
{
    // Byte comparison: -0.0 and 0.0 differ, and two NaNs with the same bits count as equal.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool SameCells(const ProgramStep& a, const ProgramStep& b)
{
    return a.Duration == b.Duration && SameValue(a.Volt, b.Volt) && SameValue(a.Ampe, b.Ampe);
}

} // namespace

ShownStepGrid::ShownStepGrid(QTableWidget* grid) : QObject(grid), m_grid(grid)
{
    const auto changed = [this] {
        // Write raises m_writing around its own cell writes, so those signals leave the record
        // valid.
        if (!m_writing)
            m_current = false;
    };
    const QAbstractItemModel* model = grid->model();
    connect(model, &QAbstractItemModel::dataChanged, this, changed);
    connect(model, &QAbstractItemModel::rowsInserted, this, changed);
    connect(model, &QAbstractItemModel::rowsRemoved, this, changed);
    connect(model, &QAbstractItemModel::rowsMoved, this, changed);
    connect(model, &QAbstractItemModel::columnsInserted, this, changed);
    connect(model, &QAbstractItemModel::columnsRemoved, this, changed);
    connect(model, &QAbstractItemModel::columnsMoved, this, changed);
    connect(model, &QAbstractItemModel::modelReset, this, changed);
    connect(model, &QAbstractItemModel::layoutChanged, this, changed);
}

std::vector<QString> ShownStepGrid::ShowSteps(const ProgramStep* table, int rows)
{
    // The table and the records are indexed from 1, entry 0 unused, so a change in the row count
    // also makes the record unknown.
    const bool known = m_current && int(m_runtime.size()) == rows + 1;
    if (!known) {
        m_runtime.assign(rows + 1, QString());
        for (int row = 1; row <= rows; ++row)
            m_runtime[row] = GridCell(m_grid, RuntimeColumn, row);
        m_steps.resize(rows + 1);
        m_current = true;
    }
    for (int row = 1; row <= rows; ++row) {
        const ProgramStep& step = table[row];
        // Only with a valid record may a row be skipped; otherwise each of its cells is compared
        // with the grid's text.
        if (known && SameCells(step, m_steps[row]))
            continue;
        for (int column : {DurationColumn, VoltColumn, AmpeColumn}) {
            const QString& text = m_texts.Text(row, column, step);
            if (GridCell(m_grid, column, row) != text)
                Write(column, row, text);
        }
        m_steps[row] = step;
    }
    return m_runtime;
}

void ShownStepGrid::ShowRuntime(const std::vector<QString>& runtime)
{
    // What the evaluation's actions set off may have changed the grid
    // (an event loop run by a handler); then the cells say what they hold.
    const bool known = m_current && m_runtime.size() == runtime.size();
    for (int row = 1; row < int(runtime.size()); ++row) {
        // A valid record spares reading the cell; otherwise the cell itself is read and compared.
        if (known ? m_runtime[row] == runtime[row]
                  : GridCell(m_grid, RuntimeColumn, row) == runtime[row])
            continue;
        Write(RuntimeColumn, row, runtime[row]);
        // Without a valid record m_runtime is left alone; m_current stays false and the next
        // ShowSteps rereads the cells.
        if (known)
            m_runtime[row] = runtime[row];
    }
}

void ShownStepGrid::Write(int column, int row, const QString& text)
{
    m_writing = true;
    SetGridCell(m_grid, column, row, text);
    m_writing = false;
}

} // namespace front
