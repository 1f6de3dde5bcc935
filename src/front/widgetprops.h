#pragma once
// Small accessors that give Qt widgets the properties the main window's code
// works with: an integer tag per component, 24-bit colours (red in the low
// byte) for backgrounds and fonts, and string-grid cells addressed with the
// title row as row 0.

#include "foundation/qocommon.h"

#include <QString>

class QObject;
class QTableWidget;
class QWidget;

// The tag lives in the dynamic property "Tag" (0 when never set), so the
// window's layout file can carry start values such as connectmi's 2.
int Tag(const QObject* component);
void SetTag(QObject* component, int tag);

TColor FromQColor(const QColor& color);

// Background of a panel or label; filled from then on.
void SetColor(QWidget* widget, TColor color);
TColor ColorOf(const QWidget* widget);
// Back to the background of the style (the toolkit's default colour).
void SetDefaultColor(QWidget* widget);
void SetFontColor(QWidget* widget, TColor color);
TColor FontColorOf(const QWidget* widget);

// Grid rows count the title row, which is the table's horizontal header:
// row 0 reads and writes the header texts, rows 1.. the body. Column 0 is the
// fixed title column; its cells are never editable.
int GridRowCount(const QTableWidget* grid);
void SetGridRowCount(QTableWidget* grid, int rows);
QString GridCell(const QTableWidget* grid, int col, int row);
void SetGridCell(QTableWidget* grid, int col, int row, const QString& text);
