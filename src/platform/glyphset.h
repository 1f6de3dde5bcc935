#pragma once
// Texts made of a few known characters, such as the graph's time span or a
// run time in the menu bar, drawn or measured from glyphs shaped once per
// font. Such a text reads anew at every paint or tick, and laying it out
// costs more than drawing its glyphs.

#include <QFont>
#include <QGlyphRun>
#include <QPointF>
#include <QString>

#include <vector>

class QPaintDevice;
class QPainter;

namespace platform {

class GlyphSet {
public:
    explicit GlyphSet(const QString& chars);

    // Draws `text` with its baseline starting at (x, baseline), pixel for
    // pixel as painter.drawText(x, baseline, text) does, background and all.
    // Draws nothing and returns false where the glyphs cannot stand for
    // drawText: a text with another character; a painter that transforms,
    // lays text out right to left or has no pen; a font that draws lines
    // along its texts or shapes a character of the set after its neighbour.
    bool Draw(QPainter& painter, int x, int baseline, const QString& text);

    // The width of `text` in `font` on `device` as a text layout gives it, in
    // 64ths of a pixel, without laying the text out; false where the glyphs
    // cannot stand for the layout, as for Draw.
    bool Width(const QFont& font, QPaintDevice* device, const QString& text,
               int& width64);

private:
    void Shape(const QFont& font, QPaintDevice* device);
    bool Ready(const QFont& font, QPaintDevice* device);

    QString m_chars;
    bool m_probed = false; // the font and resolution below were looked at
    QFont m_font;
    int m_dpi = 0;
    bool m_shaped = false; // each character of the set is one glyph of one font
    QGlyphRun m_run;       // its raw font; the glyphs of a text are set per draw
    std::vector<quint32> m_glyph;
    std::vector<int> m_advance; // in 64ths of a pixel, as the text layout adds them
    qreal m_ascent = 0;
    qreal m_descent = 0;
    std::vector<quint32> m_glyphs;
    std::vector<QPointF> m_positions;
};

} // namespace platform
