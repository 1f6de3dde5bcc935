#pragma once
// The graph window's side of the shared graph buffer: every read and the
// clearing go through here, each holding CommandLock only while it copies.

#include "foundation/qocommon.h"

#include <QtGlobal>

namespace graph {

// The most points a view can look back.
constexpr qint32 HistoryPoints = GraphBufferSize - 1;
// Paint is refused at this image width, so a view never holds more points.
constexpr qint32 MaxPlotWidth = 3600;

// Which points a view of `width` pixels plots with the history scroll bar at
// `position` (0 or below) when `count` points are stored.
struct GraphView {
    qint32 lastIndex = -1;    // plotted points minus one
    qint32 historyOffset = 0; // buffer index of the newest plotted point
};
GraphView ChooseView(qint64 count, qint32 width, qint32 position);

// A copy of what one paint needs: the plotted points, newest first, and the
// times of the newest stored point and of the point lastIndex places older.
struct GraphSnapshot {
    GraphView view;
    GraphPoint points[MaxPlotWidth];
    TDateTime newestTime = 0;
    TDateTime spanEndTime = 0;
};
// Reads the count, chooses the view and copies its points, all under one
// hold of the lock. `width` must be below MaxPlotWidth.
void CopyGraphView(qint32 width, qint32 position, GraphSnapshot& out);

qint64 GraphPointCount();
// Every point zero and the count 0.
void ClearGraphBuffer();

} // namespace graph
