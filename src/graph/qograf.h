#pragma once
// State of the graph's unit that other windows read.

// Smoothed duration of one graph paint in ms; below 0 until the first paint
// has been measured. GUI thread only.
extern double GraphPaintTime;
