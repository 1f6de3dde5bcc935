#include "graph/ngraff.h"

#include "foundation/msgcodes.h"
#include "foundation/qocommon.h"
#include "graph/graphbuffer.h"
#include "graph/graphpaint.h"
#include "graph/qograf.h"

#include <QFontMetrics>
#include <QShowEvent>

#include <algorithm>
#include <cmath>

TNgrafF* NgrafF = nullptr;

namespace {
// Label line height for a font whose text height cannot be measured.
constexpr int FallbackTextHeight = 16;
} // namespace

TNgrafF::TNgrafF(QWidget* parent) : QWidget(parent)
{
    setupUi(this);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    // Until the main window embeds it, it must not keep the program running.
    setAttribute(Qt::WA_QuitOnClose, false);
    MakeConnections();
    FormCreate();
}

TNgrafF::~TNgrafF()
{
    UnregisterWindow(m_handle);
    if (GraphWindowHandle == m_handle)
        GraphWindowHandle = 0;
    if (NgrafF == this)
        NgrafF = nullptr;
}

void TNgrafF::MakeConnections()
{
    connect(GrafIM, &TGraphImage::Click, this, &TNgrafF::GrafIMClick);
    connect(GrafIM, &TGraphImage::MouseMove, this, &TNgrafF::GrafIMMouseMove);
    connect(GrafIM, &TGraphImage::MouseLeave, this, &TNgrafF::GrafIMMouseLeave);
    connect(GrafIM, &TGraphImage::MouseWheelDown, this, &TNgrafF::GrafIMMouseWheelDown);
    connect(GrafIM, &TGraphImage::MouseWheelUp, this, &TNgrafF::GrafIMMouseWheelUp);
    // The image changes its size with the window and when the scroll bar
    // comes or goes; either way the bitmap must follow.
    connect(GrafIM, &TGraphImage::Resized, this, [] { SizeChanged = true; });
    // A frame that did not come through the main window (the window system
    // uncovering the graph, a graph of its own) still shows a fresh picture.
    connect(GrafIM, &TGraphImage::AboutToPaint, this, &TNgrafF::PaintIfDue);
    connect(GrafHistScB, &QScrollBar::valueChanged, this, &TNgrafF::GrafHistScBChange);
}

void TNgrafF::FormCreate()
{
    m_handle = RegisterWindow(this);
    GraphWindowHandle = m_handle;
    GraphShowVolt = true;
    GraphShowAmp = true;
    GraphShowWatt = true;
    GraphShowOhm = true;
    GraphShowDmm = true;
    GraphPaintTime = -1.0;
    CursorX = -1;
}

void TNgrafF::FormShow()
{
    GrafHistScB->hide();
    // Without a font name (none found yet) the fonts stay as they are.
    if (!MonospaceFont.isEmpty()) {
        QFont windowFont = font();
        windowFont.setFamily(MonospaceFont);
        setFont(windowFont);
        GrafIM->CanvasFont.setFamily(MonospaceFont);
    }

    int h = QFontMetrics(font()).height();
    if (h <= 0)
        h = FallbackTextHeight;
    LineHeight = static_cast<qint32>(std::trunc(h * 1.81));
    GraphWindowHandle = m_handle;
}

void TNgrafF::FormChangeBounds()
{
    SizeChanged = true;
}

void TNgrafF::FormWindowStateChange()
{
    SizeChanged = true;
}

void TNgrafF::GrafIMClick()
{
    GraphFrozen = !GraphFrozen;
    GrafHistScB->setVisible(GraphFrozen);
    Paint();
    PostMessage(MainHandle, FrontMsg, GraphFrozen ? fmGraphPaused : fmGraphResumed, 0);
}

// While running, the cursor and its readout follow the mouse with the next
// frame, which input lets out at once.
void TNgrafF::GrafIMMouseMove(int x)
{
    if (PaintBusy)
        return;
    CursorX = x;
    if (GraphFrozen)
        Paint();
    else
        RequestPaint();
}

// The last cursor stays in the picture until the next paint.
void TNgrafF::GrafIMMouseLeave()
{
    CursorX = -1;
}

// The scroll bar keeps its position within its range; its change repaints.
void TNgrafF::GrafIMMouseWheelDown()
{
    if (GrafHistScB->isVisible())
        GrafHistScB->setValue(GrafHistScB->value() - 1);
}

void TNgrafF::GrafIMMouseWheelUp()
{
    if (GrafHistScB->isVisible())
        GrafHistScB->setValue(GrafHistScB->value() + 1);
}

void TNgrafF::GrafHistScBChange()
{
    if (GraphFrozen)
        Paint();
}

void TNgrafF::RefreshGraph()
{
    if (!isVisible())
        return;
    const qint64 count = graph::GraphPointCount();
    const qint32 width = GrafIM->PictureSize().width();
    if (width < count) {
        // The history reaches at most as far back as the buffer holds. A
        // minimum above the maximum would move the maximum with it.
        const qint64 reach = std::min<qint64>(count, graph::HistoryPoints);
        GrafHistScB->setMinimum(
            static_cast<int>(std::min<qint64>(width - reach, GrafHistScB->maximum())));
    }
    if (!GraphFrozen)
        RequestPaint();
}

bool TNgrafF::Paint()
{
    m_paintDue = false;
    return PaintGraph(this);
}

void TNgrafF::RequestPaint()
{
    m_paintDue = true;
    GrafIM->update();
}

bool TNgrafF::PaintIfDue()
{
    if (!m_paintDue || !isVisible())
        return false;
    return Paint();
}

void TNgrafF::GraphMessage(WindowMessage* message)
{
    switch (message->wparam()) {
    case gmRepaint:
        Paint();
        break;
    default:
        break;
    }
}

void TNgrafF::customEvent(QEvent* event)
{
    if (event->type() == static_cast<QEvent::Type>(GraphMsg))
        GraphMessage(static_cast<WindowMessage*>(event));
}

void TNgrafF::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TNgrafF::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FormChangeBounds();
}

void TNgrafF::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    FormChangeBounds();
}

void TNgrafF::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        FormWindowStateChange();
}
