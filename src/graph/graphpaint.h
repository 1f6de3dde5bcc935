#pragma once
// Drawing the whole picture of the graph window: up to five traces over the
// newest stored points (or a page of the history while paused), the limits
// of each shown trace, the time span, and the cursor with its markers and
// readout.

class TNgrafF;

// GUI thread. Copies the points under CommandLock, then draws outside it
// into the image's bitmap, which shows the finished picture once. Returns
// whether the paint posted the cursor's readout to the main window.
bool PaintGraph(TNgrafF* window);
