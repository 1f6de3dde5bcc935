// The graph buffer as the link fills it and the graph reads it: newest point
// first, whichever slots the points happen to lie in.
#include "foundation/qocommon.h"
#include "graph/graphbuffer.h"
#include "link/qonet.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>

namespace {

// Points numbered 1, 2, 3 ... in the order they were stored.
void StorePoints(int first, int count)
{
    for (int n = first; n < first + count; ++n) {
        GraphPoint p;
        p.Volt = n;
        p.Time = n / 86400.0;
        StoreGraphPoint(p);
    }
}

struct ReadCase {
    int stored;
    qint32 width;
    qint32 position;
};

TEST(GraphBuffer, ReadersSeeTheNewestPointFirstAcrossTheBuffersEnd)
{
    auto snapshot = std::make_unique<graph::GraphSnapshot>();
    const ReadCase cases[] = {
        {5, 400, 0},
        {400, 400, 0},
        {GraphBufferSize, 400, 0},
        {GraphBufferSize + 150, 400, 0},     // the newest points wrap round
        {GraphBufferSize + 150, 400, -100},  // a page that spans the wrap
        {3 * GraphBufferSize + 7, 3599, -4590},
        {GraphBufferSize + 150, 400, -9000}, // the oldest page the buffer keeps
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stored << " points, " << c.width
                                        << " px, position " << c.position);
        graph::ClearGraphBuffer();
        StorePoints(1, c.stored);
        EXPECT_EQ(graph::GraphPointCount(), c.stored);

        graph::CopyGraphView(c.width, c.position, *snapshot);
        const graph::GraphView v = graph::ChooseView(c.stored, c.width, c.position);
        ASSERT_EQ(snapshot->view.lastIndex, v.lastIndex);
        ASSERT_EQ(snapshot->view.historyOffset, v.historyOffset);
        for (int i = 0; i <= v.lastIndex; ++i) {
            ASSERT_EQ(snapshot->points[i].Volt, c.stored - v.historyOffset - i) << "point " << i;
        }
        EXPECT_EQ(snapshot->newestTime, c.stored / 86400.0);
        EXPECT_EQ(snapshot->spanEndTime, (c.stored - v.lastIndex) / 86400.0);
    }
}

TEST(GraphBuffer, AClearedBufferStartsAfreshAndKeepsNoOldPoint)
{
    StorePoints(1, GraphBufferSize + 20);
    graph::ClearGraphBuffer();
    EXPECT_EQ(graph::GraphPointCount(), 0);

    StorePoints(1, 2);
    auto snapshot = std::make_unique<graph::GraphSnapshot>();
    graph::CopyGraphView(5, 0, *snapshot);
    ASSERT_EQ(snapshot->view.lastIndex, 1);
    EXPECT_EQ(snapshot->points[0].Volt, 2);
    EXPECT_EQ(snapshot->points[1].Volt, 1);
    // What lies beyond the stored points is zero, as after the program's start.
    std::lock_guard<std::mutex> lock(CommandLock);
    for (int age = 2; age < GraphBufferSize; ++age)
        ASSERT_EQ(GraphBuffer[GraphSlot(age)].Volt, 0) << "point " << age;
}

} // namespace
