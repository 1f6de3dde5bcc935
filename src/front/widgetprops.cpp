/*
 * Maps the main window's properties onto Qt widgets. An integer tag is kept in a dynamic property,
 * 24-bit colours are converted to and from QColor for the window and text palette roles, and grid
 * cells are addressed with the horizontal header as row 0. GridRowCount and SetGridRowCount add
 * and remove that title row, so body row r is table row r - 1.
 */
#include "front/widgetprops.h"

#include <QColor>
#include <QHeaderView>
#include <QTableWidget>
#include <QVariant>
#include <QWidget>

int Tag(const QObject* component)
{
    // A property never set gives an invalid QVariant, whose toInt is 0.
    return component->property("Tag").toInt();
}

void SetTag(QObject* component, int tag)
{
    component->setProperty("Tag", tag);
}

TColor FromQColor(const QColor& color)
{
    // Red goes in the low byte: QColor(0x12, 0x34, 0x56) gives 0x563412.
    return TColor(color.red()) | (TColor(color.green()) << 8) | (TColor(color.blue()) << 16);
}

void SetColor(QWidget* widget, TColor color)
{
    QPalette p = widget->palette();
    p.setColor(QPalette::Window, ToQColor(color));
    widget->setPalette(p);
    // Auto-fill makes the Window colour actually painted behind the widget.
    widget->setAutoFillBackground(true);
}

TColor ColorOf(const QWidget* widget)
{
    return FromQColor(widget->palette().color(QPalette::Window));
}

void SetDefaultColor(QWidget* widget)
{
    QPalette p = widget->palette();
    // Takes the parent's window brush, or a default palette's for a widget with no parent, and
    // then stops filling.
    const QPalette base = widget->parentWidget() ? widget->parentWidget()->palette() : QPalette();
    p.setBrush(QPalette::Window, base.brush(QPalette::Window));
    widget->setPalette(p);
    widget->setAutoFillBackground(false);
}

void SetFontColor(QWidget* widget, TColor color)
{
    QPalette p = widget->palette();
    p.setColor(QPalette::WindowText, ToQColor(color));
    // Both roles are set so that labels (WindowText) and text widgets (Text) follow; FontColorOf
    // reads back only WindowText.
    p.setColor(QPalette::Text, ToQColor(color));
    widget->setPalette(p);
}

TColor FontColorOf(const QWidget* widget)
{
    return FromQColor(widget->palette().color(QPalette::WindowText));
}

int GridRowCount(const QTableWidget* grid)
{
    return grid->rowCount() + 1;
}

void SetGridRowCount(QTableWidget* grid, int rows)
{
    // rows counts the title row, so 0 and 1 both leave an empty body.
    grid->setRowCount(qMax(0, rows - 1));
}

QString GridCell(const QTableWidget* grid, int col, int row)
{
    // A cell with no item reads as an empty string.
    const QTableWidgetItem* item =
        row == 0 ? grid->horizontalHeaderItem(col) : grid->item(row - 1, col);
    return item ? item->text() : QString();
}

void SetGridCell(QTableWidget* grid, int col, int row, const QString& text)
{
    // Cells outside the grid are ignored without notice.
    if (col < 0 || col >= grid->columnCount() || row < 0 || row >= GridRowCount(grid))
        return;
    if (row == 0) {
        QTableWidgetItem* title = grid->horizontalHeaderItem(col);
        if (!title) {
            title = new QTableWidgetItem;
            grid->setHorizontalHeaderItem(col, title);
        }
        title->setText(text);
        return;
    }
    QTableWidgetItem* item = grid->item(row - 1, col);
    if (!item) {
        item = new QTableWidgetItem;
        // Column 0 items are made read-only only when first created here; items that already exist
        // keep their flags.
        if (col == 0)
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        grid->setItem(row - 1, col, item);
    }
    item->setText(text);
}
