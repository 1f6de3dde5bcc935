#include "graph/labelstamps.h"

#include <QFontMetrics>
#include <QPainter>

namespace graph {

namespace {

// Text at its top left corner, as the canvas places it, from the first of
// `glyphs` that can draw it. Returns an area that holds all it can touch, found
// without laying the text out again: twice the font's widest glyph per
// character leaves room for a glyph taken from another font, and no glyph
// reaches a line height beyond its box.
QRect DrawText(QPainter& painter, int x, int y, const QString& text,
               std::vector<platform::GlyphSet>* glyphs = nullptr)
{
    const QFontMetrics metrics = painter.fontMetrics();
    const int baseline = y + metrics.ascent();
    bool drawn = false;
    for (size_t i = 0; glyphs && !drawn && i < glyphs->size(); ++i)
        drawn = (*glyphs)[i].Draw(painter, x, baseline, text);
    if (!drawn)
        painter.drawText(x, baseline, text);
    const int reach = metrics.height();
    return QRect(x - reach, y - reach, text.size() * 2 * metrics.maxWidth() + 2 * reach,
                 3 * reach);
}

} // namespace

bool LabelStamps::Same(const Label& label, const QPainter& painter, const QString& text)
{
    return label.text == text && label.pen == painter.pen()
           && label.background == painter.background() && label.font == painter.font();
}

// The text is drawn twice on a spare image, over black and over white. What
// it changed is a stamp only when both drawings agree everywhere in the
// changed rectangle: then the opaque background covers all the text touches,
// and the text looks the same whatever lies beneath it.
void LabelStamps::MakeStamp(Label& label, const QPainter& painter, QImage::Format format)
{
    label.tried = true;
    label.format = format;
    label.stamp = QImage();
    const QFontMetrics metrics(painter.font());
    const int margin = metrics.height();
    const QSize size(metrics.horizontalAdvance(label.text) + 2 * margin, 3 * margin);
    QImage drawn[2];
    const QRgb under[2] = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
    QRect changed;
    for (int i = 0; i < 2; ++i) {
        drawn[i] = QImage(size, format);
        drawn[i].fill(under[i]);
        QPainter p(&drawn[i]);
        p.setFont(painter.font());
        p.setPen(painter.pen());
        p.setBackgroundMode(Qt::OpaqueMode);
        p.setBackground(painter.background());
        DrawText(p, margin, margin, label.text);
        p.end();
        for (int y = 0; y < size.height(); ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(drawn[i].constScanLine(y));
            for (int x = 0; x < size.width(); ++x) {
                if (line[x] != under[i])
                    changed |= QRect(x, y, 1, 1);
            }
        }
    }
    // Text that reaches the spare image's edge may reach further still.
    if (changed.isEmpty() || !QRect(1, 1, size.width() - 2, size.height() - 2).contains(changed))
        return;
    for (int y = changed.top(); y <= changed.bottom(); ++y) {
        const QRgb* a = reinterpret_cast<const QRgb*>(drawn[0].constScanLine(y));
        const QRgb* b = reinterpret_cast<const QRgb*>(drawn[1].constScanLine(y));
        for (int x = changed.left(); x <= changed.right(); ++x) {
            if (a[x] != b[x])
                return;
        }
    }
    label.stamp = drawn[1].copy(changed);
    label.offset = changed.topLeft() - QPoint(margin, margin);
}

QRect LabelStamps::Draw(QPainter& painter, int slot, int x, int y, const QString& text)
{
    if (slot >= static_cast<int>(m_labels.size()))
        m_labels.resize(slot + 1);
    Label& label = m_labels[slot];
    const QImage* device = painter.device()->devType() == QInternal::Image
                               ? static_cast<const QImage*>(painter.device())
                               : nullptr;
    if (!device || painter.backgroundMode() != Qt::OpaqueMode || !Same(label, painter, text)) {
        // A text seen for the first time is drawn directly: a label that
        // changes at every paint never pays for a stamp.
        label.text = text;
        label.font = painter.font();
        label.pen = painter.pen();
        label.background = painter.background();
        label.tried = false;
        label.stamp = QImage();
        return DrawText(painter, x, y, text, &m_glyphs);
    }
    if (!label.tried || label.format != device->format())
        MakeStamp(label, painter, device->format());
    if (label.stamp.isNull())
        return DrawText(painter, x, y, text, &m_glyphs);
    const QPoint corner = QPoint(x, y) + label.offset;
    painter.drawImage(corner, label.stamp);
    return QRect(corner, label.stamp.size());
}

bool LabelStamps::HasStamp(int slot) const
{
    return slot < static_cast<int>(m_labels.size()) && !m_labels[slot].stamp.isNull();
}

} // namespace graph
