#include "platform/glyphset.h"

#include <QGuiApplication>
#include <QtMath>
#include <QList>
#include <QPaintDevice>
#include <QPainter>
#include <QRectF>
#include <QTextLayout>
#include <QTextOption>
#include <QVector>

#include <algorithm>

namespace platform {

namespace {

// Pens whose glyph pictures are kept at a time; one more drops them all.
constexpr size_t KeptPens = 8;
constexpr int Phases = 64;

} // namespace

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
    m_pictures.clear();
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

GlyphSet::Pictures& GlyphSet::PicturesFor(QRgb pen, QRgb background)
{
    for (Pictures& p : m_pictures) {
        if (p.pen == pen && p.background == background)
            return p;
    }
    if (m_pictures.size() >= KeptPens)
        m_pictures.clear();
    m_pictures.push_back({pen, background, std::vector<GlyphPicture>(m_chars.size() * Phases)});
    return m_pictures.back();
}

// The glyph is drawn three times in a room a line height wider than itself
// all round: over black and over white, where every pixel it touches shows
// in one of them at least, and over the background, whose pixels are the
// picture.
void GlyphSet::Make(GlyphPicture& picture, int c, int phase, QRgb pen, QRgb background,
                    QImage::Format format)
{
    picture.made = true;
    const int line = qCeil(m_ascent + m_descent);
    const int margin = line + 1;
    const QPoint origin(margin, margin + qCeil(m_ascent));
    const QSize size(m_advance[c] / 64 + 1 + 2 * margin, line + 2 * margin);
    const QRgb under[3] = {qRgb(0, 0, 0), qRgb(255, 255, 255), background};
    QImage drawn[3];
    const quint32 glyph = m_glyph[c];
    const QPointF position(phase / 64.0, 0.0);
    QGlyphRun run;
    run.setRawFont(m_run.rawFont());
    run.setRawData(&glyph, &position, 1);
    for (int i = 0; i < 3; ++i) {
        drawn[i] = QImage(size, format);
        drawn[i].fill(under[i]);
        QPainter p(&drawn[i]);
        p.setPen(QPen(QColor::fromRgba(pen), 1));
        p.drawGlyphRun(QPointF(origin), run);
    }
    QRect reach;
    for (int y = 0; y < size.height(); ++y) {
        const QRgb* black = reinterpret_cast<const QRgb*>(drawn[0].constScanLine(y));
        const QRgb* white = reinterpret_cast<const QRgb*>(drawn[1].constScanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            if (black[x] != under[0] || white[x] != under[1])
                reach |= QRect(x, y, 1, 1);
        }
    }
    if (!reach.isEmpty() && !QRect(1, 1, size.width() - 2, size.height() - 2).contains(reach)) {
        picture.exact = false;
        return;
    }
    picture.exact = true;
    picture.reach = reach.translated(-origin);
    if (reach.isEmpty())
        return;
    picture.pixels = drawn[2].copy(reach);
    picture.touched.assign(size_t(reach.width()) * size_t(reach.height()), false);
    for (int y = 0; y < reach.height(); ++y) {
        const QRgb* black = reinterpret_cast<const QRgb*>(drawn[0].constScanLine(reach.y() + y));
        const QRgb* white = reinterpret_cast<const QRgb*>(drawn[1].constScanLine(reach.y() + y));
        for (int x = 0; x < reach.width(); ++x) {
            const int at = reach.x() + x;
            picture.touched[size_t(y) * size_t(reach.width()) + size_t(x)] =
                black[at] != under[0] || white[at] != under[1];
        }
    }
}

// Each glyph blends over nothing but the background that was filled beneath
// it, so where no two glyphs share a pixel the text is its glyphs' pictures
// on that background. Glyphs land on whole pixels plus a 64th-pixel place,
// so one picture per character and place serves every position.
bool GlyphSet::DrawOn(QImage& image, const QFont& font, const QColor& pen,
                      const QColor& background, int x, int baseline, const QString& text)
{
    if (text.isEmpty() || image.format() != QImage::Format_RGB32 || background.alpha() != 255
        || QGuiApplication::layoutDirection() == Qt::RightToLeft)
        return false;
    if (!Ready(font, &image))
        return false;
    for (QChar ch : text) {
        if (!m_chars.contains(ch))
            return false;
    }
    Pictures& pictures = PicturesFor(pen.rgba(), background.rgba());
    m_placed.clear();
    int width = 0;
    for (QChar ch : text) {
        const int c = m_chars.indexOf(ch);
        GlyphPicture& picture = pictures.glyphs[size_t(c) * Phases + size_t(width % Phases)];
        if (!picture.made)
            Make(picture, c, width % Phases, pen.rgba(), background.rgba(), image.format());
        if (!picture.exact)
            return false;
        m_placed.push_back({&picture, QPoint(x + width / Phases, baseline)});
        width += m_advance[c];
    }
    // The rectangle Draw fills, to the nearest pixel edges as the raster
    // engine fills an unaligned one.
    const QRectF area(x, baseline - m_ascent, width / 64.0, m_ascent + m_descent);
    const int left = qRound(area.left());
    const int top = qRound(area.top());
    const QRect fill(left, top, qRound(area.right()) - left, qRound(area.bottom()) - top);
    for (size_t i = 0; i < m_placed.size(); ++i) {
        const QRect reach = m_placed[i].picture->reach.translated(m_placed[i].origin);
        if (reach.isEmpty())
            continue;
        if (!fill.contains(reach))
            return false;
        for (size_t j = 0; j < i; ++j) {
            if (reach.intersects(m_placed[j].picture->reach.translated(m_placed[j].origin)))
                return false;
        }
    }

    const QRect bounds = image.rect();
    const QRect filled = fill & bounds;
    if (filled.isEmpty())
        return true; // the glyphs lie inside the background: none is shown
    // The image is detached once: each scanLine() would detach it again.
    uchar* bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    const QRgb ground = background.rgba();
    for (int y = filled.top(); y <= filled.bottom(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(bits + y * stride);
        std::fill(line + filled.left(), line + filled.left() + filled.width(), ground);
    }
    for (const Placed& placed : m_placed) {
        const GlyphPicture& picture = *placed.picture;
        const QRect reach = picture.reach.translated(placed.origin);
        const QRect shown = reach & bounds;
        for (int y = shown.top(); y <= shown.bottom(); ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(bits + y * stride);
            const int row = y - reach.top();
            const QRgb* source = reinterpret_cast<const QRgb*>(picture.pixels.constScanLine(row));
            const size_t mask = size_t(row) * size_t(reach.width());
            for (int px = shown.left(); px <= shown.right(); ++px) {
                const int column = px - reach.left();
                if (picture.touched[mask + size_t(column)])
                    line[px] = source[column];
            }
        }
    }
    return true;
}

} // namespace platform
