#pragma once
// The texts of the graph's labels, drawn as the canvas draws text on an
// opaque background. Most labels read the same from one paint to the next;
// such a label is drawn once and its pixels are copied from then on, which
// spares the text layout and the glyph drawing of every paint. A glyph that
// reaches beyond the background blends with what lies beneath it; those
// pixels are copied only over the plain background they were made on, and
// over anything else the text is drawn. Other texts of
// digits, signs and units are drawn from glyphs shaped beforehand, and those
// of the time span, new at every paint, from pictures of its glyphs: a paint
// whose labels all stay or tick needs no painter at all.

#include "platform/glyphset.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QString>

#include <optional>
#include <vector>

namespace graph {

// How a label is drawn: its font, the colour of its text and the colour of
// the opaque background behind it.
struct LabelLook {
    QFont font;
    QColor pen;
    QColor background;
    bool operator==(const LabelLook& other) const
    {
        return pen == other.pen && background == other.background && font == other.font;
    }
};

// The bitmap that labels are drawn into, with a painter on it that is begun
// only when a label cannot be copied; it ends with the canvas.
class LabelCanvas {
public:
    explicit LabelCanvas(QImage& image) : m_image(image) {}
    LabelCanvas(const LabelCanvas&) = delete;
    LabelCanvas& operator=(const LabelCanvas&) = delete;

    QImage& Image() { return m_image; }
    // The painter, begun on first use, set to draw as `look` says.
    QPainter& Painter(const LabelLook& look);
    bool Painting() const { return m_painter.has_value(); }

private:
    QImage& m_image;
    std::optional<QPainter> m_painter;
};

class LabelStamps {
public:
    // Draws `text` with its top left corner at (x, y), exactly as a painter
    // on the canvas with the look's font, a pen of its colour and its opaque
    // background would draw it. `slot` names the label's place among the
    // labels of one paint. Returns an area that holds every pixel the text
    // touched.
    QRect Draw(LabelCanvas& canvas, int slot, int x, int y, const QString& text,
               const LabelLook& look);
    // Whether the slot's text is copied from a stamp when it is drawn again.
    bool HasStamp(int slot) const;

private:
    struct Label {
        QString text;
        LabelLook look;
        bool tried = false; // a stamp was tried for this text on this format
        QImage::Format format = QImage::Format_Invalid;
        QImage stamp;       // null when the text cannot be stamped
        QPoint offset;      // of the stamp from the text's corner
        // Per stamp pixel, where it stands apart from a plain copy: Beside
        // (the text leaves it alone) or Blended (it shows what lies beneath,
        // so it is copied only over the background). Empty: copy it all.
        std::vector<quint8> kinds;
    };
    enum PixelKind : quint8 { Covered, Beside, Blended };
    // The font's measures on the canvas, kept while font and resolution stay.
    struct Metrics {
        QFont font;
        int dpi = 0;
        int ascent = 0;
        int height = 0;
        int maxWidth = 0;
    };

    QRect DrawText(LabelCanvas& canvas, int x, int y, const QString& text, const LabelLook& look);
    const Metrics& MetricsOf(const QFont& font, const QImage& image);
    static void MakeStamp(Label& label, const QImage& device);
    // False, with nothing copied, where a blended pixel would land on
    // anything but the background.
    static bool CopyStamp(LabelCanvas& canvas, const Label& label, int x, int y);

    std::vector<Label> m_labels;
    Metrics m_metrics;
    // New texts of the time span's digits and signs, or of the axis values'
    // digits, prefixes and units, which are kept apart: fonts kern letters far
    // more often, and a set is refused as a whole. Greek letters are left
    // out, as a text that holds them is laid out in parts.
    std::vector<platform::GlyphSet> m_glyphs{
        platform::GlyphSet(QStringLiteral("0123456789<>.: ")),
        platform::GlyphSet(QStringLiteral("0123456789.- mkMGnVAW=~F\u00b1c\u00b0C"))};
    // The span's set once more, drawn from glyph pictures without a painter;
    // a set of its own, as a painter's font reads otherwise than the canvas'
    // and would have the set shaped anew at every turn.
    platform::GlyphSet m_pictured{QStringLiteral("0123456789<>.: ")};
};

} // namespace graph
