#pragma once
// The graph window as the main window holds it, with a stand-in for the main
// window that records the FrontMsg codes it receives, and a buffer that the
// tests fill.

#include "foundation/qocommon.h"
#include "graph/ngraff.h"
#include "platform/windowmessages.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

// Registered as MainHandle; keeps the codes of the FrontMsg it receives.
class MainStandIn : public QWidget {
public:
    MainStandIn();
    ~MainStandIn() override;
    std::vector<qint64> codes;

protected:
    void customEvent(QEvent* event) override;
};

class GraphTest : public ::testing::Test {
protected:
    static constexpr int Width = 400;
    // The window's height; the image loses the scroll bar's 13 pixels while paused.
    static constexpr int Height = 217;

    void SetUp() override;
    void TearDown() override;

    // count points stored; point i (0 the newest) from make, for the indices
    // the buffer holds.
    static void Store(qint64 count, const std::function<GraphPoint(int)>& make);
    // Lets posted messages and repaints be handled.
    static void Settle();
    // True when fn painted the graph.
    static bool Paints(const std::function<void()>& fn);

    void Click();
    void MoveMouse(int x);
    void Wheel(int steps);
    QColor Pixel(int x, int y) const;
    int ImageHeight() const;
    QColor Background() const;

    std::unique_ptr<MainStandIn> main;
    std::unique_ptr<TNgrafF> window;
};

// Readable colours in failure messages.
void PrintTo(const QColor& color, std::ostream* os);
