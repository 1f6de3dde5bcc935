#pragma once
// Texts made of a few known characters, such as the graph's time span or a
// run time in the menu bar, drawn or measured from glyphs shaped once per
// font. Such a text reads anew at every paint or tick, and laying it out
// costs more than drawing its glyphs.

#include <QColor>
#include <QFont>
#include <QGlyphRun>
#include <QImage>
#include <QPointF>
#include <QRect>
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

    // Draws `text` into `image` as Draw does with a painter on the image set
    // to `font`, a pen of `pen` and the opaque background `background`, but
    // without a painter: from pictures of each glyph, made once per place
    // within a pixel and copied. Draws nothing and returns false where Draw
    // would, on an image other than 32-bit RGB, and where copies cannot be
    // exact: a glyph that reaches beyond the background or shares a pixel
    // with another glyph.
    bool DrawOn(QImage& image, const QFont& font, const QColor& pen, const QColor& background,
                int x, int baseline, const QString& text);

    // The width of `text` in `font` on `device` as a text layout gives it, in
    // 64ths of a pixel, without laying the text out; false where the glyphs
    // cannot stand for the layout, as for Draw.
    bool Width(const QFont& font, QPaintDevice* device, const QString& text,
               int& width64);

private:
    // What one glyph, drawn at a place within a pixel, does to the pixels
    // around its origin (the pixel it starts in, on the baseline).
    struct GlyphPicture {
        bool made = false;
        bool exact = false; // it stays within the room it was drawn in
        QRect reach;        // every pixel it touches, from the origin
        QImage pixels;      // of `reach`, over the background
        std::vector<bool> touched;
    };
    // The pictures for one pen over one background.
    struct Pictures {
        QRgb pen = 0;
        QRgb background = 0;
        std::vector<GlyphPicture> glyphs; // per character and 64th of a pixel
    };

    void Shape(const QFont& font, QPaintDevice* device);
    bool Ready(const QFont& font, QPaintDevice* device);
    Pictures& PicturesFor(QRgb pen, QRgb background);
    void Make(GlyphPicture& picture, int c, int phase, QRgb pen, QRgb background,
              QImage::Format format);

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
    // Made for the font and resolution above; a few pens at a time.
    std::vector<Pictures> m_pictures;
    struct Placed {
        const GlyphPicture* picture;
        QPoint origin;
    };
    std::vector<Placed> m_placed;
};

} // namespace platform
