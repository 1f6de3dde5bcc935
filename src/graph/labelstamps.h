#pragma once
// The texts of the graph's labels, drawn as the canvas draws text on an
// opaque background. Most labels read the same from one paint to the next;
// such a label is drawn once and its pixels are copied from then on, which
// spares the text layout and the glyph drawing of every paint. Other texts of
// digits, signs and units are drawn from glyphs shaped beforehand.

#include "platform/glyphset.h"

#include <QBrush>
#include <QFont>
#include <QImage>
#include <QPen>
#include <QPoint>
#include <QRect>
#include <QString>

#include <vector>

class QPainter;

namespace graph {

class LabelStamps {
public:
    // Draws `text` with its top left corner at (x, y), with the painter's
    // font, pen and background, exactly as drawing it directly would. `slot`
    // names the label's place among the labels of one paint. Returns an area
    // that holds every pixel the text touched.
    QRect Draw(QPainter& painter, int slot, int x, int y, const QString& text);
    // Whether the slot's text is copied from a stamp when it is drawn again.
    bool HasStamp(int slot) const;

private:
    struct Label {
        QString text;
        QFont font;
        QPen pen;
        QBrush background;
        bool tried = false; // a stamp was tried for this text on this format
        QImage::Format format = QImage::Format_Invalid;
        QImage stamp;       // null when the text cannot be stamped
        QPoint offset;      // of the stamp from the text's corner
    };
    static bool Same(const Label& label, const QPainter& painter, const QString& text);
    static void MakeStamp(Label& label, const QPainter& painter, QImage::Format format);

    std::vector<Label> m_labels;
    // New texts of the time span's digits and signs, or of the axis values'
    // digits, prefixes and units, which are kept apart: fonts kern letters far
    // more often, and a set is refused as a whole. Greek letters are left
    // out, as a text that holds them is laid out in parts. "0.00mW" reaches
    // beyond its background and so has no stamp; it is drawn at every paint.
    std::vector<platform::GlyphSet> m_glyphs{
        platform::GlyphSet(QStringLiteral("0123456789<>.: ")),
        platform::GlyphSet(QStringLiteral("0123456789.- mkMGnVAW=~F\u00b1c\u00b0C"))};
};

} // namespace graph
