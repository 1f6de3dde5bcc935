#pragma once
// What the step grid's cells held when the last program evaluation ended.
// An evaluation runs at every displayed reading; reading back every row's
// Duration, V, A and Runtime cells (a QVariant conversion each), only to find
// them as the last one left them, was most of what it cost. So the cells are
// read only after something else changed the grid: any change of its model
// that is not one of the evaluation's own writes (an edit, a load, rows
// inserted or deleted, marks written elsewhere) drops the record. The step
// table is compared by value with what was last shown, which is cheap.

#include "foundation/qocommon.h"
#include "front/steptable.h"

#include <QObject>
#include <QString>

#include <vector>

class QTableWidget;

namespace front {

class ShownStepGrid : public QObject {
public:
    // Watches the grid's model; a child of the grid.
    explicit ShownStepGrid(QTableWidget* grid);

    // Shows the table's rows 1..rows in the Duration, V and A cells, writing
    // only those whose text differs, and returns the Runtime cells' texts by
    // row (rows + 1 entries).
    std::vector<QString> ShowSteps(const ProgramStep* table, int rows);

    // Writes the Runtime texts (as ShowSteps returned them, rewritten) that
    // differ from the cells'.
    void ShowRuntime(const std::vector<QString>& runtime);

private:
    void Write(int column, int row, const QString& text);

    QTableWidget* m_grid;
    // The grid has not changed since m_steps and m_runtime were taken, but
    // by Write: its step cells show the texts of m_steps, its Runtime cells
    // hold m_runtime.
    bool m_current = false;
    bool m_writing = false;
    std::vector<ProgramStep> m_steps;
    std::vector<QString> m_runtime;
    StepTextCache m_texts;
};

} // namespace front
