#include "graph/graphbuffer.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace graph {

GraphView ChooseView(qint64 count, qint32 width, qint32 position)
{
    GraphView view;
    if (count < width) {
        view.lastIndex = static_cast<qint32>(count) - 1;
        view.historyOffset = 0;
        return view;
    }
    // A position left over from before a clear or a widening must not reach
    // past the stored points.
    const qint64 stored = std::min<qint64>(count, HistoryPoints);
    const qint64 back = std::clamp<qint64>(-static_cast<qint64>(position), 0, stored - width);
    view.lastIndex = width - 1;
    view.historyOffset = static_cast<qint32>(back);
    return view;
}

void CopyGraphView(qint32 width, qint32 position, GraphSnapshot& out)
{
    std::lock_guard<std::mutex> lock(CommandLock);
    out.view = ChooseView(GraphCount, width, position);
    const qint32 n = out.view.lastIndex + 1;
    if (n > 0) {
        // The view's points lie in at most two runs of the ring.
        const qint32 first = GraphSlot(out.view.historyOffset);
        const qint32 run = std::min(n, GraphBufferSize - first);
        std::memcpy(out.points, &GraphBuffer[first], run * sizeof(GraphPoint));
        if (run < n)
            std::memcpy(out.points + run, &GraphBuffer[0], (n - run) * sizeof(GraphPoint));
    }
    out.newestTime = GraphBuffer[GraphSlot(0)].Time;
    out.spanEndTime = GraphBuffer[GraphSlot(std::max(out.view.lastIndex, 0))].Time;
}

qint64 GraphPointCount()
{
    std::lock_guard<std::mutex> lock(CommandLock);
    return GraphCount;
}

void ClearGraphBuffer()
{
    std::lock_guard<std::mutex> lock(CommandLock);
    std::fill(std::begin(GraphBuffer), std::end(GraphBuffer), GraphPoint{});
    GraphHead = 0;
    GraphCount = 0;
}

} // namespace graph
