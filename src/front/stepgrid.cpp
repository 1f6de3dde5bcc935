/*
 * Installs a delegate on the step grid that right-aligns the Duration, V and A columns, colours
 * cell text through the window's handler, and creates line editors whose typed keys first pass the
 * key handler. HookStepGrid also hooks the grid itself, so the key that opens an editor goes
 * through the same filter. Edited texts reach setEditText as they change. A changed finished text
 * is written to the model and then reported to validateEntry. Handlers get view rows plus one, and
 * editing is on exactly while the grid has any edit trigger.
 */
#include "front/stepgrid.h"

#include "front/eventhook.h"
#include "front/steptable.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableWidget>

namespace {

// Runs the key handler on a typed character. Returns true when the key is
// dropped or replaced; a replacement goes to `insert`.
bool FilterKey(QEvent* event, const std::function<void(QChar&)>& keyPress,
               const std::function<void(QChar)>& insert)
{
    // Only key presses are filtered, and none are when no key handler is set.
    if (event->type() != QEvent::KeyPress || !keyPress)
        return false;
    QChar key;
    // When TypedKeyCharacter yields no character, the event passes on untouched.
    if (!TypedKeyCharacter(static_cast<QKeyEvent*>(event), key))
        return false;
    const QChar typed = key;
    keyPress(key);
    // A key the handler leaves alone lets the original event through, so the widget handles it
    // itself.
    if (key == typed)
        return false;
    // A null key means drop: the event is eaten and nothing is inserted. Any other new key is
    // inserted in place of the typed one.
    if (!key.isNull())
        insert(key);
    return true;
}

bool RightAligned(int column)
{
    // Columns 2 to 4, that is Duration, V and A.
    return column >= front::DurationColumn && column <= front::AmpeColumn;
}

} // namespace

StepGridDelegate::StepGridDelegate(QTableWidget* grid, StepGridHandlers handlers)
    : QStyledItemDelegate(grid), m_grid(grid), m_handlers(std::move(handlers))
{
}

QWidget* StepGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                        const QModelIndex& index) const
{
    auto* editor = new QLineEdit(parent);
    editor->setFrame(false);
    if (RightAligned(index.column()))
        editor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const int column = index.column();
    // Handlers count the title row as row 0, so view row 0 is row 1 for them. The row is captured
    // once, when the editor is made.
    const int row = index.row() + 1;
    // This hook sees the keys typed while the editor is open; the grid's own hook sees the key
    // that opens it.
    InstallEventHook(editor, [this, editor](QEvent* event) {
        return FilterKey(event, m_handlers.keyPress, [editor](QChar key) {
            editor->insert(QString(key));
        });
    });
    connect(editor, &QLineEdit::textEdited, this, [this, editor, column, row](const QString& text) {
        if (m_handlers.setEditText)
            m_handlers.setEditText(column, row, text);
        // The handler may have switched editing off: the edit then ends
        // without taking the text.
        if (!StepGridEditing(m_grid)) {
            // closeEditor is a signal and createEditor is const, so the cast is needed to emit it.
            auto* self = const_cast<StepGridDelegate*>(this);
            emit self->closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
        }
    });
    return editor;
}

void StepGridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                    const QModelIndex& index) const
{
    const QString text = static_cast<QLineEdit*>(editor)->text();
    // An unchanged text writes nothing and raises no validateEntry, so entering and leaving a cell
    // leaves the step as it was.
    if (text == index.data(Qt::EditRole).toString())
        return;
    model->setData(index, text, Qt::EditRole);
    if (m_handlers.validateEntry)
        m_handlers.validateEntry(index.column(), index.row() + 1);
}

void StepGridDelegate::initStyleOption(QStyleOptionViewItem* option,
                                       const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (RightAligned(index.column()))
        option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
    if (!m_handlers.textColor)
        return;
    const QColor color = m_handlers.textColor(index.column(), index.row() + 1);
    // An invalid colour keeps the style's colours. HighlightedText is set too, so a selected cell
    // keeps its colour.
    if (color.isValid()) {
        option->palette.setColor(QPalette::Text, color);
        option->palette.setColor(QPalette::HighlightedText, color);
    }
}

void HookStepGrid(QTableWidget* grid, StepGridHandlers handlers)
{
    // Copied before the handlers are moved into the delegate, because the grid's own hook needs
    // the key handler as well.
    auto keyPress = handlers.keyPress;
    grid->setItemDelegate(new StepGridDelegate(grid, std::move(handlers)));
    // Outside an edit a typed key goes to the grid (during one, to the
    // editor), which opens the editor with it; a replaced key goes there in
    // its new form.
    InstallEventHook(grid, [grid, keyPress](QEvent* event) {
        return FilterKey(event, keyPress, [grid](QChar key) {
            // The key code is the upper-cased character and the text carries the new character.
            // Sending it to the grid passes it through this hook again, and a key the handler then
            // leaves as it is goes on to open the editor.
            QKeyEvent replaced(QEvent::KeyPress, key.toUpper().unicode(), Qt::NoModifier,
                               QString(key));
            QApplication::sendEvent(grid, &replaced);
        });
    });
}

void SetStepGridOptions(QTableWidget* grid, bool editing, bool rowHighlight, bool hotTrack)
{
    // Switching editing off leaves no trigger at all, which StepGridEditing reads back as the
    // editing state.
    grid->setEditTriggers(editing ? QAbstractItemView::DoubleClicked
                                        | QAbstractItemView::EditKeyPressed
                                        | QAbstractItemView::AnyKeyPressed
                                  : QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(rowHighlight ? QAbstractItemView::SelectRows
                                            : QAbstractItemView::SelectItems);
    QHeaderView* titles = grid->horizontalHeader();
    // Hover is set on both the header and its viewport so that header sections track the mouse.
    titles->setAttribute(Qt::WA_Hover, hotTrack);
    titles->viewport()->setAttribute(Qt::WA_Hover, hotTrack);
}

bool StepGridEditing(const QTableWidget* grid)
{
    // The editing switch is kept nowhere else than in the edit triggers.
    return grid->editTriggers() != QAbstractItemView::NoEditTriggers;
}
