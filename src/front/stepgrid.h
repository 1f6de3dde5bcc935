#pragma once
// The step grid's cells as the main window wants them: text colours and
// alignment, an editor whose typed keys pass the window's key handler, and the
// hand-over of edited and finished texts to the window's handlers. Rows count
// the title row, so the first step is row 1.

#include <QColor>
#include <QStyledItemDelegate>

#include <functional>

class QTableWidget;

struct StepGridHandlers {
    // The text colour of a cell; an invalid colour keeps the default.
    std::function<QColor(int column, int row)> textColor;
    // Sees every character typed into the grid or its editor; may replace it,
    // or drop it with a null character.
    std::function<void(QChar& key)> keyPress;
    // The editor's text changed by the user.
    std::function<void(int column, int row, const QString& text)> setEditText;
    // An edit ended with a changed text, which the cell now holds.
    std::function<void(int column, int row)> validateEntry;
};

class StepGridDelegate : public QStyledItemDelegate {
public:
    StepGridDelegate(QTableWidget* grid, StepGridHandlers handlers);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    QTableWidget* m_grid;
    StepGridHandlers m_handlers;
};

// Sets the delegate on the grid and hands the keys typed into the grid
// itself (the first key of an edit) to the key handler as well.
void HookStepGrid(QTableWidget* grid, StepGridHandlers handlers);

// The options the grid's handlers switch: editing, the highlighted current row
// and hot-tracked titles. Grid lines, the Tab key, thumb tracking and smooth
// scrolling stay as the layout has them.
void SetStepGridOptions(QTableWidget* grid, bool editing, bool rowHighlight, bool hotTrack);
bool StepGridEditing(const QTableWidget* grid);
