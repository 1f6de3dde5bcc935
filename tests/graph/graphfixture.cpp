#include "graphfixture.h"

#include "graph/graphbuffer.h"
#include "graph/qograf.h"

#include <QCoreApplication>
#include <QTest>
#include <QWheelEvent>

#include <mutex>
#include <ostream>

MainStandIn::MainStandIn()
{
    MainHandle = RegisterWindow(this);
}

MainStandIn::~MainStandIn()
{
    // The handle is unregistered before it is cleared, so no message reaches a destroyed widget.
    UnregisterWindow(MainHandle);
    MainHandle = 0;
}

void MainStandIn::customEvent(QEvent* event)
{
    if (event->type() == static_cast<QEvent::Type>(FrontMsg))
        codes.push_back(static_cast<WindowMessage*>(event)->wparam());
}

void GraphTest::SetUp()
{
    GraphFrozen = false;
    PaintBusy = false;
    HasDmm = false;
    GraphFixedScale = false;
    GraphAdaptiveScale = false;
    graph::ClearGraphBuffer();

    main = std::make_unique<MainStandIn>();
    main->resize(Width + 40, Height + 40);
    window = std::make_unique<TNgrafF>();
    window->setParent(main.get());
    window->setGeometry(10, 10, Width, Height);
    main->show();
    window->show();
    Settle();
}

void GraphTest::TearDown()
{
    // The window is a child of main, which would delete it on its own destruction, so it must be
    // released first to avoid a second delete.
    window.reset();
    main.reset();
}

void GraphTest::Store(qint64 count, const std::function<GraphPoint(int)>& make)
{
    std::lock_guard<std::mutex> lock(CommandLock);
    // Slots past count are set to an empty point, so points from an earlier test never show.
    for (int i = 0; i < GraphBufferSize; ++i)
        GraphBuffer[i] = i < count ? make(i) : GraphPoint{};
    GraphCount = count;
}

void GraphTest::Settle()
{
    QCoreApplication::processEvents();
    // A second pass handles what the first pass posted, such as a repaint requested while a
    // message was being handled.
    QCoreApplication::processEvents();
}

bool GraphTest::Paints(const std::function<void()>& fn)
{
    // Every paint sets LastIndex, which is never below -1.
    LastIndex = -99;
    fn();
    return LastIndex != -99;
}

void GraphTest::Click()
{
    QTest::mouseClick(window->GrafIM, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
}

void GraphTest::MoveMouse(int x)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(x, 50), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(window->GrafIM, &move);
}

void GraphTest::Wheel(int steps)
{
    const QPointF at(50, 50);
    // 120 is one wheel notch in Qt's eighths of a degree, so steps counts notches.
    QWheelEvent wheel(at, window->GrafIM->mapToGlobal(at.toPoint()), QPoint(),
                      QPoint(0, 120 * steps), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QCoreApplication::sendEvent(window->GrafIM, &wheel);
}

QColor GraphTest::Pixel(int x, int y) const
{
    return window->GrafIM->Picture.pixelColor(x, y);
}

int GraphTest::ImageHeight() const
{
    return window->GrafIM->height();
}

QColor GraphTest::Background() const
{
    return window->palette().color(QPalette::Window);
}

void PrintTo(const QColor& color, std::ostream* os)
{
    *os << color.name().toStdString();
}
