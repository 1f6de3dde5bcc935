// The narrow and wide layouts, the embedding of the graph window, and the
// small view handlers: resize, double click, the statistics grid's styles and
// the current filter.
#include "front/psufrontpf.h"

#include "foundation/qocommon.h"
#include "front/eventhook.h"
#include "front/layoutsizes.h"
#include "front/qofront.h"
#include "graph/ngraff.h"
#include "platform/eventpump.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <QWindow>

#include <algorithm>

namespace {

constexpr int NarrowWidth = front::NarrowClientWidth;
// Heights count the client area, below the menu bar.
constexpr int NarrowHeight = front::NarrowClientHeight;
constexpr int DblClickHeight = 798;

// No limit on the window's width.
constexpr int NoMaximumWidth = QWIDGETSIZE_MAX;

// The grid asks the window how to draw each cell.
class StatSGDelegate : public QStyledItemDelegate {
public:
    StatSGDelegate(const TPsuFrontpF* window, QObject* parent)
        : QStyledItemDelegate(parent), m_window(window)
    {
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // The table's rows are the grid's rows below its title row.
        m_window->StatSGPrepareCanvas(index.column(), index.row() + 1, *option);
    }

private:
    const TPsuFrontpF* m_window;
};

void SetTop(QWidget* widget, int top)
{
    widget->move(widget->x(), top);
}

} // namespace

void TPsuFrontpF::MakeLayoutConnections()
{
    connect(narrowMN, &QAction::triggered, this, &TPsuFrontpF::narrowMNClick);
    connect(wideMN, &QAction::triggered, this, &TPsuFrontpF::wideMNClick);
    connect(cur_filter_mn, &QAction::triggered, this, &TPsuFrontpF::cur_filter_mnClick);

    StatSG->setItemDelegate(new StatSGDelegate(this, StatSG));
    // The title row is the table's header, styled once.
    for (int col = 0; col < StatSG->columnCount(); ++col) {
        QTableWidgetItem* title = StatSG->horizontalHeaderItem(col);
        if (!title)
            continue;
        QStyleOptionViewItem canvas;
        canvas.displayAlignment = StatSG->horizontalHeader()->defaultAlignment();
        StatSGPrepareCanvas(col, 0, canvas);
        title->setTextAlignment(canvas.displayAlignment);
    }
}

void TPsuFrontpF::narrowMNClick()
{
    // The narrow layout is never maximised: a maximised wide window is
    // restored first, and the size the wide layout keeps is the one it is
    // restored to.
    const bool maximized = isMaximized();
    if (WideLayout) {
        const QSize wide = maximized ? normalGeometry().size() : size();
        WideWidth = wide.width();
        WideHeight = wide.height() - MenuBarHeight();
    }
    if (maximized)
        setWindowState(windowState() & ~Qt::WindowMaximized);
    WideLayout = false;
    resize(NarrowWidth, NarrowHeight + MenuBarHeight());
    SetTop(tabInfo, 464);
    SetTop(runpan, 424);
    SetTop(Output, 424);
    SetTop(freezel, 424);
    SetTop(statuslabel, 424);
    AnchorTabInfo(centralwidget->height());
    setMaximumWidth(NarrowWidth);
    narrowMN->setChecked(true);
    wideMN->setChecked(false);
    SetMaximizeButton(false);
    FormChangeBounds();
}

void TPsuFrontpF::wideMNClick()
{
    WideLayout = true;
    setMaximumWidth(NoMaximumWidth);
    // What is queued is handled before the window grows.
    PumpEvents();
    resize(WideWidth, WideHeight + MenuBarHeight());
    SetTop(tabInfo, 248);
    // The status label stands on the line of the status and output panels
    // in both layouts; left at its narrow place the page control would
    // cover it.
    SetTop(runpan, 211);
    SetTop(Output, 211);
    SetTop(freezel, 211);
    SetTop(statuslabel, 211);
    AnchorTabInfo(centralwidget->height());
    setMaximumWidth(NoMaximumWidth);
    narrowMN->setChecked(false);
    wideMN->setChecked(true);
    SetMaximizeButton(true);
    FormChangeBounds();
}

// A window on the screen gets its title-bar buttons changed in place. The
// toolkit's own way, withdrawing the window and mapping it anew, hands it
// back to the window manager, which places it again by its frame (the window
// creeps by the frame's size at every switch) and, busy with the withdrawal,
// may hold it to the old layout's maximum width.
void TPsuFrontpF::SetMaximizeButton(bool shown)
{
    Qt::WindowFlags flags = windowFlags();
    if (flags.testFlag(Qt::WindowMaximizeButtonHint) == shown)
        return;
    flags.setFlag(Qt::WindowMaximizeButtonHint, shown);
    if (QWindow* native = windowHandle()) {
        overrideWindowFlags(flags);
        native->setFlags(flags);
    } else {
        setWindowFlags(flags);
    }
}

// The graph window is placed in the area the layout leaves it, in the
// coordinates of the client area, and embedded there.
void TPsuFrontpF::FormChangeBounds()
{
    TNgrafF* graph = NgrafF;
    if (!graph)
        return;
    int left;
    int top;
    int width;
    int height;
    if (WideLayout) {
        top = panelv->y();
        left = panelv->x() + tabInfo->x() + tabInfo->width();
        width = centralwidget->width() - left - panelv->x();
        height = tabInfo->y() + tabInfo->height() - top;
    } else {
        top = panelp->y() + panelv->height() + 5;
        left = panelp->x();
        width = this->width() - 2 * panelp->x();
        height = runpan->y() - 8 - top;
    }
    if (graph->parentWidget() != centralwidget) {
        // Shown or hidden as before: a child never hidden on purpose would
        // otherwise appear with the main window.
        const bool visible = graph->isVisible();
        graph->setParent(centralwidget);
        graph->setVisible(visible);
    }
    // A window too narrow for the graph leaves it empty rather than folded.
    graph->setGeometry(left, top, std::max(width, 0), std::max(height, 0));
}

void TPsuFrontpF::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    FormResize();
    FormChangeBounds();
}

void TPsuFrontpF::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    FormChangeBounds();
}

// The point count stays on the line of the run-time label (its row on the
// statistics page keeps it there as well).
void TPsuFrontpF::FormResize()
{
    spointsl->move(spointsl->x(), sruntime->y());
}

void TPsuFrontpF::FormDblClick()
{
    SetClientHeight(DblClickHeight);
}

void TPsuFrontpF::StatSGPrepareCanvas(int col, int row, QStyleOptionViewItem& canvas) const
{
    if (col == 0)
        return;
    if (row == 0) {
        canvas.displayAlignment = Qt::AlignCenter;
        return;
    }
    canvas.displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
    if (!MonospaceFont.isEmpty())
        canvas.font.setFamily(MonospaceFont);
    static const TColor* const rowColors[] = {&VoltColor, &AmpColor,    &OhmColor,
                                              &WattColor, &EnergyColor, &DmmColor};
    if (row <= 6)
        canvas.palette.setColor(QPalette::Text, ToQColor(*rowColors[row - 1]));
}

void TPsuFrontpF::cur_filter_mnClick()
{
    CurrentFilter = cur_filter_mn->isChecked();
}
