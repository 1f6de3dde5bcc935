#pragma once
// State of the graph's unit: what the graph window, its painter and the main
// window's graph options share. All of it lives on the GUI thread; the two
// flags the link thread reads (GraphFrozen, PaintBusy) are in qocommon.

#include <QString>
#include <QtGlobal>

// Channels of the plot, in the order of a graph point's values.
enum GraphChannel : int { chVolt = 0, chAmp = 1, chWatt = 2, chOhm = 3, chDmm = 4 };
constexpr int GraphChannels = 5;

// The five traces are visible; all true when the window is created.
extern bool GraphShowVolt;
extern bool GraphShowAmp;
extern bool GraphShowWatt;
extern bool GraphShowOhm;
extern bool GraphShowDmm;

// Scale mode: dynamic while GraphFixedScale is off; fixed from the statistics
// (adaptive) or from the model's maxima otherwise.
extern bool GraphFixedScale;
extern bool GraphAdaptiveScale;

// The image x of the mouse over the plot, -1 when there is none.
extern qint32 CursorX;
// The bitmap must be sized anew at the next paint.
extern bool SizeChanged;
// Pixel height of one label line, for the bottom labels.
extern qint32 LineHeight;

// The limits and pixels per unit of each channel as last computed; a mode
// that does not compute a channel leaves its values.
extern double ScaleMax[GraphChannels];
extern double ScaleMin[GraphChannels];
extern double ScaleFactor[GraphChannels];
// Plotted points minus one (-1 when nothing is plotted), and the buffer index
// of the newest plotted point.
extern qint32 LastIndex;
extern qint32 HistoryOffset;

extern quint64 PaintStartTick;
// Smoothed duration of one graph paint in ms; below 0 until the first paint
// has been measured.
extern double GraphPaintTime;
// The readout of the point under the cursor.
extern QString GraphCursorText;

// The text of a limit label or a readout value: two decimals with m, k, M or
// G (and μ, n while the multimeter's math is active).
QString FormatAxisValue(double x);

// One paint of elapsedMs into the smoothed paint time (the first paint is
// taken as it is).
double SmoothedPaintTime(double previous, qint64 elapsedMs);
// Called at the end of every paint, also when nothing was drawn.
void UpdatePaintTime();
