#pragma once
// Parts of a bench power supply's front, drawn with shapes only (no text, so
// no fonts and no display are needed): shared by the build's picture tools.

#include <QColor>
#include <QPainter>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>

namespace drawing {

// A rounded box shaded from top to bottom, with its outline.
void DrawShadedBox(QPainter& p, QRectF box, double radius, QColor top, QColor bottom,
                   const QPen& outline);

// One segment as a six-sided bar from `a` to `b`, `t` thick.
QPolygonF SegmentBar(QPointF a, QPointF b, double t);

// A seven-segment digit in a cell of w x h at (x, y), its segments
// `thickness` times the width thick; unlit segments glow faintly, as on a
// real display, unless unlitAlpha is 0.
void DrawDigit(QPainter& p, double x, double y, double w, double h, int digit, QColor lit,
               double thickness = 0.2, int unlitAlpha = 28);

// A control knob with its pointer at angleDeg (0 points right, counter-clockwise).
void DrawKnob(QPainter& p, QPointF centre, double radius, double angleDeg);

// An output terminal: a coloured cap of the given radius with its brass hole.
void DrawTerminal(QPainter& p, QPointF centre, QColor colour, double radius = 12);

} // namespace drawing
