#include "platform/glyphset.h"

#include <QList>
#include <QPaintDevice>
#include <QPainter>
#include <QRectF>
#include <QTextLayout>
#include <QTextOption>
#include <QVector>

namespace platform {

GlyphSet::GlyphSet(const QString& chars)
    : m_chars(chars), m_glyph(chars.size()), m_advance(chars.size())
{
    Q_ASSERT(!chars.isEmpty());
    // Characters a left-to-right paragraph keeps in their order: a text of
    // them reads left to right whatever the painter's direction leaves to
    // the text itself.
    for (QChar c : chars) {
        Q_ASSERT(c.direction() != QChar::DirR && c.direction() != QChar::DirAL
                 && c.direction() != QChar::DirAN);
    }
}

// Lays out every ordered pair of the set side by side on one line, as
// drawText lays out a text. A kerning pair shows as a character whose
// advance differs from its advance elsewhere, a ligature as a glyph too few,
// and a character taken from another font as a second glyph run. The
// positions are the layout's sums of 64ths of a pixel, exact in a qreal.
void GlyphSet::Shape(const QFont& font, QPaintDevice* device)
{
    m_probed = true;
    m_font = font;
    m_dpi = device->logicalDpiY();
    m_shaped = false;
    // drawText draws these lines itself, to the text's width.
    if (m_font.underline() || m_font.overline() || m_font.strikeOut())
        return;
    QString probe;
    for (QChar a : m_chars) {
        for (QChar b : m_chars) {
            probe += a;
            probe += b;
        }
    }
    // Not at the end of the line, where a space may be left out: every
    // character of the pairs has one after it that gives its advance.
    probe += m_chars.at(0);

    QTextLayout layout(probe, m_font, device);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = line.glyphRuns();
    if (runs.size() != 1)
        return;
    const QVector<quint32> glyphs = runs[0].glyphIndexes();
    const QVector<QPointF> positions = runs[0].positions();
    if (glyphs.size() != probe.size() || positions.size() != probe.size()
        || positions[0].x() != line.x())
        return;
    std::vector<bool> seen(m_chars.size(), false);
    for (int i = 0; i + 1 < probe.size(); ++i) {
        if (positions[i].y() != line.y() + line.ascent())
            return;
        const int c = m_chars.indexOf(probe[i]);
        const int advance = qRound((positions[i + 1].x() - positions[i].x()) * 64);
        if (!seen[c]) {
            seen[c] = true;
            m_glyph[c] = glyphs[i];
            m_advance[c] = advance;
        } else if (glyphs[i] != m_glyph[c] || advance != m_advance[c]) {
            return;
        }
    }
    m_run.setRawFont(runs[0].rawFont());
    m_ascent = line.ascent();
    m_descent = line.descent();
    m_shaped = true;
}

bool GlyphSet::Ready(const QFont& font, QPaintDevice* device)
{
    if (!m_probed || device->logicalDpiY() != m_dpi || font != m_font)
        Shape(font, device);
    return m_shaped;
}

bool GlyphSet::Width(const QFont& font, QPaintDevice* device, const QString& text,
                     int& width64)
{
    if (text.isEmpty() || !Ready(font, device))
        return false;
    int width = 0;
    for (QChar ch : text) {
        const int c = m_chars.indexOf(ch);
        if (c < 0)
            return false;
        width += m_advance[c];
    }
    width64 = width;
    return true;
}

bool GlyphSet::Draw(QPainter& painter, int x, int baseline, const QString& text)
{
    // Right to left, drawText would reorder the text and mirror '<' and '>'.
    if (text.isEmpty() || painter.pen().style() == Qt::NoPen
        || painter.layoutDirection() == Qt::RightToLeft
        || painter.deviceTransform().type() != QTransform::TxNone)
        return false;
    if (!Ready(painter.font(), painter.device()))
        return false;
    m_glyphs.clear();
    m_positions.clear();
    int width = 0;
    for (QChar ch : text) {
        const int c = m_chars.indexOf(ch);
        if (c < 0)
            return false;
        m_glyphs.push_back(m_glyph[c]);
        m_positions.emplace_back(width / 64.0, 0.0);
        width += m_advance[c];
    }
    // The rectangle drawText fills, at the font's own ascent and descent.
    if (painter.backgroundMode() == Qt::OpaqueMode) {
        painter.fillRect(QRectF(x, baseline - m_ascent, width / 64.0, m_ascent + m_descent),
                         painter.background());
    }
    m_run.setRawData(m_glyphs.data(), m_positions.data(), static_cast<int>(m_glyphs.size()));
    painter.drawGlyphRun(QPointF(x, baseline), m_run);
    return true;
}

} // namespace platform
