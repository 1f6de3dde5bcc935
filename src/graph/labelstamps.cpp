#include "graph/labelstamps.h"

#include <QFontMetrics>

#include <cstring>

namespace graph {

QPainter& LabelCanvas::Painter(const LabelLook& look)
{
    if (!m_painter) {
        m_painter.emplace(&m_image);
        m_painter->setBackgroundMode(Qt::OpaqueMode);
    }
    QPainter& painter = *m_painter;
    painter.setFont(look.font);
    painter.setPen(QPen(look.pen, 1));
    painter.setBackground(look.background);
    return painter;
}

const LabelStamps::Metrics& LabelStamps::MetricsOf(const QFont& font, const QImage& image)
{
    const int dpi = image.logicalDpiY();
    if (m_metrics.dpi != dpi || m_metrics.font != font) {
        const QFontMetrics metrics(font, &image);
        m_metrics = {font, dpi, metrics.ascent(), metrics.height(), metrics.maxWidth()};
    }
    return m_metrics;
}

// Text at its top left corner, as the canvas places it, from the first of the
// glyph sets that can draw it. Returns an area that holds all it can touch,
// found without laying the text out again: twice the font's widest glyph per
// character leaves room for a glyph taken from another font, and no glyph
// reaches a line height beyond its box.
QRect LabelStamps::DrawText(LabelCanvas& canvas, int x, int y, const QString& text,
                            const LabelLook& look)
{
    const Metrics& metrics = MetricsOf(look.font, canvas.Image());
    const int baseline = y + metrics.ascent;
    bool drawn =
        m_pictured.DrawOn(canvas.Image(), look.font, look.pen, look.background, x, baseline, text);
    if (!drawn) {
        QPainter& painter = canvas.Painter(look);
        for (size_t i = 0; !drawn && i < m_glyphs.size(); ++i)
            drawn = m_glyphs[i].Draw(painter, x, baseline, text);
        if (!drawn)
            painter.drawText(x, baseline, text);
    }
    const int reach = metrics.height;
    return QRect(x - reach, y - reach, text.size() * 2 * metrics.maxWidth + 2 * reach,
                 3 * reach);
}

// The text is drawn on a spare image three times: over black, over white and
// over its own background. A pixel both first drawings agree on is covered
// by the background and looks the same whatever lies beneath; one they leave
// as they found it the text does not touch; any other shows what lies
// beneath, blended with a glyph, and the third drawing tells how it looks
// over the background.
void LabelStamps::MakeStamp(Label& label, const QImage& device)
{
    label.tried = true;
    label.format = device.format();
    label.stamp = QImage();
    label.kinds.clear();
    const QFontMetrics metrics(label.look.font, &device);
    const int margin = metrics.height();
    const QSize size(metrics.horizontalAdvance(label.text) + 2 * margin, 3 * margin);
    QImage drawn[3];
    const QRgb under[3] = {qRgb(0, 0, 0), qRgb(255, 255, 255), label.look.background.rgb()};
    QRect changed;
    for (int i = 0; i < 3; ++i) {
        drawn[i] = QImage(size, label.format);
        drawn[i].fill(under[i]);
        QPainter p(&drawn[i]);
        p.setFont(label.look.font);
        p.setPen(QPen(label.look.pen, 1));
        p.setBackgroundMode(Qt::OpaqueMode);
        p.setBackground(label.look.background);
        p.drawText(margin, margin + p.fontMetrics().ascent(), label.text);
        p.end();
        for (int y = 0; i < 2 && y < size.height(); ++y) {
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
    std::vector<quint8> kinds(size_t(changed.width()) * size_t(changed.height()), Covered);
    bool plain = true;
    for (int y = changed.top(); y <= changed.bottom(); ++y) {
        const QRgb* a = reinterpret_cast<const QRgb*>(drawn[0].constScanLine(y));
        const QRgb* b = reinterpret_cast<const QRgb*>(drawn[1].constScanLine(y));
        for (int x = changed.left(); x <= changed.right(); ++x) {
            if (a[x] == b[x])
                continue;
            plain = false;
            kinds[size_t(y - changed.top()) * size_t(changed.width()) + size_t(x - changed.left())] =
                a[x] == under[0] && b[x] == under[1] ? Beside : Blended;
        }
    }
    label.stamp = drawn[2].copy(changed);
    label.offset = changed.topLeft() - QPoint(margin, margin);
    if (!plain)
        label.kinds = std::move(kinds);
}

// An opaque stamp drawn over an opaque bitmap of its own format replaces the
// pixels beneath it, so it is copied row by row without a painter.
bool LabelStamps::CopyStamp(LabelCanvas& canvas, const Label& label, int x, int y)
{
    const QPoint corner = QPoint(x, y) + label.offset;
    const QRect area(corner, label.stamp.size());
    QImage& image = canvas.Image();
    const bool copies =
        image.format() == QImage::Format_RGB32 && label.stamp.format() == QImage::Format_RGB32;
    if (!copies) {
        if (!label.kinds.empty())
            return false;
        canvas.Painter(label.look).drawImage(corner, label.stamp);
        return true;
    }
    const QRect shown = area & image.rect();
    if (shown.isEmpty())
        return true;
    // The bitmap is detached once: each scanLine() would detach it again.
    uchar* bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    const uchar* stamp = label.stamp.constBits();
    const qsizetype stampStride = label.stamp.bytesPerLine();
    const auto targetRow = [&](int row) {
        return reinterpret_cast<QRgb*>(bits + row * stride);
    };
    const auto stampRow = [&](int row) {
        return reinterpret_cast<const QRgb*>(stamp + (row - area.top()) * stampStride)
               - area.left();
    };
    if (label.kinds.empty()) {
        const size_t bytes = size_t(shown.width()) * sizeof(QRgb);
        for (int row = shown.top(); row <= shown.bottom(); ++row)
            std::memcpy(targetRow(row) + shown.left(), stampRow(row) + shown.left(), bytes);
        return true;
    }
    const auto kind = [&](int row, int column) {
        return label.kinds[size_t(row - area.top()) * size_t(area.width())
                           + size_t(column - area.left())];
    };
    const QRgb background = label.look.background.rgb();
    for (int row = shown.top(); row <= shown.bottom(); ++row) {
        const QRgb* target = targetRow(row);
        for (int column = shown.left(); column <= shown.right(); ++column) {
            if (kind(row, column) == Blended && target[column] != background)
                return false;
        }
    }
    for (int row = shown.top(); row <= shown.bottom(); ++row) {
        QRgb* target = targetRow(row);
        const QRgb* from = stampRow(row);
        for (int column = shown.left(); column <= shown.right(); ++column) {
            if (kind(row, column) != Beside)
                target[column] = from[column];
        }
    }
    return true;
}

QRect LabelStamps::Draw(LabelCanvas& canvas, int slot, int x, int y, const QString& text,
                        const LabelLook& look)
{
    if (slot >= static_cast<int>(m_labels.size()))
        m_labels.resize(slot + 1);
    Label& label = m_labels[slot];
    if (label.text != text || !(label.look == look)) {
        // A text seen for the first time is drawn directly: a label that
        // changes at every paint never pays for a stamp.
        label.text = text;
        label.look = look;
        label.tried = false;
        label.stamp = QImage();
        return DrawText(canvas, x, y, text, look);
    }
    if (!label.tried || label.format != canvas.Image().format())
        MakeStamp(label, canvas.Image());
    if (label.stamp.isNull() || !CopyStamp(canvas, label, x, y))
        return DrawText(canvas, x, y, text, look);
    return QRect(QPoint(x, y) + label.offset, label.stamp.size());
}

bool LabelStamps::HasStamp(int slot) const
{
    return slot < static_cast<int>(m_labels.size()) && !m_labels[slot].stamp.isNull();
}

} // namespace graph
