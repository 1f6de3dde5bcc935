// Texts drawn from a set's glyphs shaped beforehand look pixel for pixel as
// drawText draws them, and texts or fonts the glyphs cannot stand for are
// left to drawText.
#include "platform/glyphset.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTextLayout>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

const QString SpanChars = QStringLiteral("0123456789<>.: ");

// Stripes of changing colours with a dark bar across, so that a pixel
// blended or filled where drawText leaves it alone shows. A resolution other
// than the screen's, when given, is that of the image.
QImage Beneath(int dpi = 0)
{
    QImage image(260, 70, QImage::Format_RGB32);
    if (dpi > 0) {
        image.setDotsPerMeterX(qRound(dpi / 0.0254));
        image.setDotsPerMeterY(qRound(dpi / 0.0254));
    }
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((x * 7) % 256, (y * 31) % 256, ((x + y) * 13) % 256));
    }
    QPainter p(&image);
    p.fillRect(0, 20, image.width(), 3, QColor(20, 20, 20));
    return image;
}

// Equal images, or the first pixel where they differ.
testing::AssertionResult Same(const QImage& drawn, const QImage& expected)
{
    if (drawn == expected)
        return testing::AssertionSuccess();
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            if (drawn.pixel(x, y) != expected.pixel(x, y)) {
                return testing::AssertionFailure()
                       << "pixel " << x << "," << y << " is " << std::hex << drawn.pixel(x, y)
                       << " instead of " << expected.pixel(x, y);
            }
        }
    }
    return testing::AssertionFailure() << "the images differ in size or format";
}

struct Style {
    QFont font;
    QRgb pen;
    Qt::BGMode mode;
    int dpi = 0;
};

void Prepare(QPainter& painter, const Style& style)
{
    painter.setFont(style.font);
    painter.setPen(QPen(QColor(style.pen), 1));
    painter.setBackgroundMode(style.mode);
    painter.setBackground(QColor(0xF0, 0xF0, 0xF0));
}

QImage DrawnText(const Style& style, QPoint at, const QString& text)
{
    QImage image = Beneath(style.dpi);
    QPainter p(&image);
    Prepare(p, style);
    p.drawText(at, text);
    return image;
}

QFont Font(const char* family, qreal points, bool italic = false)
{
    QFont font(QString::fromLatin1(family));
    font.setPointSizeF(points);
    font.setItalic(italic);
    return font;
}

// Whether the font lays the pair out other than as its two characters' own
// glyphs side by side: kerned, joined, or in part from another font.
bool ShapesTogether(const QFont& font, const QString& pair)
{
    const QFontMetricsF metrics(font);
    QTextLayout layout(pair, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = line.glyphRuns();
    const qreal apart =
        metrics.horizontalAdvance(pair.left(1)) + metrics.horizontalAdvance(pair.mid(1));
    return runs.size() != 1 || runs[0].glyphIndexes().size() != pair.size()
           || metrics.horizontalAdvance(pair) != apart;
}

TEST(GlyphSet, ATextOfTheSetIsPixelForPixelTheDrawnOne)
{
    // One set draws them all, in turn: the glyphs follow each font.
    const struct {
        const char* name;
        QFont font;
        int dpi;
    } fonts[] = {
        {"monospace 9", Font("DejaVu Sans Mono", 9), 0},
        // The same font, equal as a QFont, has other glyphs here.
        {"monospace 9 at 144 dpi", Font("DejaVu Sans Mono", 9), 144},
        {"monospace 10.5", Font("DejaVu Sans Mono", 10.5), 0},
        {"proportional 9", Font("DejaVu Sans", 9), 0},
        {"proportional italic 11", Font("DejaVu Serif", 11, true), 0},
        // The canvas asks for a family that may be missing; another stands in.
        {"a family that is not installed", Font("Absent Mono", 12), 0},
    };
    // The monospace digits' advance is what makes the positions of the
    // glyphs after the first fall between pixels.
    const qreal digit = QFontMetricsF(fonts[0].font).horizontalAdvance(QLatin1Char('0'));
    EXPECT_NE(digit, std::floor(digit)) << "no case of fractional advances left";

    const char* texts[] = {"<14.199>", "< 1:23.45>", "< 2:03:04>", "<0>",
                           "<00.001>", "0123456789", " :. ", "<23:59:59>"};
    const QPoint corners[] = {{20, 4}, {3, 31}};
    const struct {
        QRgb pen;
        Qt::BGMode mode;
    } inks[] = {{qRgb(0, 0, 160), Qt::OpaqueMode}, {qRgb(160, 40, 0), Qt::TransparentMode}};

    platform::GlyphSet glyphs(SpanChars);
    for (const auto& f : fonts) {
        for (const auto& ink : inks) {
            const Style style{f.font, ink.pen, ink.mode, f.dpi};
            for (const QPoint corner : corners) {
                for (const char* t : texts) {
                    SCOPED_TRACE(testing::Message()
                                 << f.name << ", " << t << " at " << corner.x() << "," << corner.y()
                                 << (ink.mode == Qt::OpaqueMode ? ", opaque" : ", transparent"));
                    const QString text = QString::fromLatin1(t);
                    QImage image = Beneath(f.dpi);
                    QPainter p(&image);
                    Prepare(p, style);
                    const int baseline = corner.y() + p.fontMetrics().ascent();
                    EXPECT_TRUE(glyphs.Draw(p, corner.x(), baseline, text));
                    p.end();
                    EXPECT_TRUE(Same(image, DrawnText(style, QPoint(corner.x(), baseline), text)));
                }
            }
        }
    }
}

// Drawn without a painter, from the glyphs' pictures, a text is what
// drawText draws on its opaque background, also where it lies partly outside
// the image.
TEST(GlyphSet, ATextComposedFromGlyphPicturesIsTheDrawnOne)
{
    const struct {
        const char* name;
        QFont font;
        int dpi;
    } fonts[] = {
        {"monospace 9", Font("DejaVu Sans Mono", 9), 0},
        {"monospace 8", Font("DejaVu Sans Mono", 8), 0},
        {"monospace 9 at 144 dpi", Font("DejaVu Sans Mono", 9), 144},
        {"monospace 10.5", Font("DejaVu Sans Mono", 10.5), 0},
        {"proportional 9", Font("DejaVu Sans", 9), 0},
        {"proportional italic 11", Font("DejaVu Serif", 11, true), 0},
    };
    const char* texts[] = {"<14.199>", "< 1:23.45>", "< 2:03:04>", "<0>",
                           "<00.001>", "0123456789", " :. ", "<23:59:59>"};
    const QPoint corners[] = {{20, 4}, {3, 31}, {-9, 60}, {230, -6}};
    const QRgb pens[] = {qRgb(0, 0, 160), qRgb(160, 40, 0)};
    const QColor background(0xF0, 0xF0, 0xF0);

    platform::GlyphSet glyphs(SpanChars);
    for (const auto& f : fonts) {
        for (const QRgb pen : pens) {
            const Style style{f.font, pen, Qt::OpaqueMode, f.dpi};
            for (const QPoint corner : corners) {
                for (const char* t : texts) {
                    SCOPED_TRACE(testing::Message() << f.name << ", " << t << " at " << corner.x()
                                                    << "," << corner.y());
                    const QString text = QString::fromLatin1(t);
                    QImage image = Beneath(f.dpi);
                    const int baseline = corner.y() + QFontMetrics(f.font, &image).ascent();
                    ASSERT_TRUE(glyphs.DrawOn(image, f.font, QColor(pen), background, corner.x(),
                                              baseline, text));
                    EXPECT_TRUE(Same(image, DrawnText(style, QPoint(corner.x(), baseline), text)));
                }
            }
        }
    }
}

// Where copies of the glyphs' pictures could not be exact, nothing is drawn:
// on an image with an alpha channel, for a character outside the set, and
// where two glyphs share a pixel or one reaches beyond the background, as
// some of the axis values do at some sizes.
TEST(GlyphSet, AComposedTextIsTheDrawnOneOrLeftUntouched)
{
    const QColor background(0xF0, 0xF0, 0xF0);
    const QColor pen(0, 0, 160);
    const QFont mono = Font("DejaVu Sans Mono", 9);
    {
        platform::GlyphSet glyphs(SpanChars);
        QImage alpha = Beneath().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QImage before = alpha;
        EXPECT_FALSE(glyphs.DrawOn(alpha, mono, pen, background, 20, 20, QStringLiteral("<1.5>")));
        EXPECT_TRUE(Same(alpha, before));
        QImage image = Beneath();
        EXPECT_FALSE(glyphs.DrawOn(image, mono, pen, background, 20, 20, QStringLiteral("<1s>")));
        EXPECT_TRUE(Same(image, Beneath()));
    }

    const char* texts[] = {"0.00mW", "-1.50kA", "3.00mV=", "120.0MA~", "0.50GW", "12.35V"};
    platform::GlyphSet glyphs(QStringLiteral("0123456789.- mkMGnVAW=~F\u00b1c\u00b0C"));
    int refused = 0;
    for (const qreal points : {8.0, 9.0, 10.0}) {
        const QFont font = Font("DejaVu Sans Mono", points);
        for (const char* t : texts) {
            SCOPED_TRACE(testing::Message() << points << " pt " << t);
            const QString text = QString::fromLatin1(t);
            QImage image = Beneath();
            const int baseline = 10 + QFontMetrics(font, &image).ascent();
            if (glyphs.DrawOn(image, font, pen, background, 20, baseline, text)) {
                const Style style{font, pen.rgb(), Qt::OpaqueMode};
                EXPECT_TRUE(Same(image, DrawnText(style, QPoint(20, baseline), text)));
            } else {
                ++refused;
                EXPECT_TRUE(Same(image, Beneath()));
            }
        }
    }
    EXPECT_GT(refused, 0) << "no text whose glyphs share a pixel left";
}

TEST(GlyphSet, WhatTheGlyphsCannotStandForIsLeftUntouched)
{
    const QFont mono = Font("DejaVu Sans Mono", 9);
    QFont underlined = mono;
    underlined.setUnderline(true);
    const struct {
        const char* name;
        QFont font;
        const char* text;
        std::function<void(QPainter&)> setup;
    } cases[] = {
        {"a character outside the set", mono, "<14.199s>", {}},
        {"a unit after digits", mono, "1.50V", {}},
        {"no text", mono, "", {}},
        // drawText would reorder the text and mirror the brackets.
        {"right to left", mono, "< 1:23.45>",
         [](QPainter& p) { p.setLayoutDirection(Qt::RightToLeft); }},
        // drawText draws the line beneath, as wide as the text.
        {"an underlined font", underlined, "<14.199>", {}},
        {"a turned painter", mono, "<14.199>", [](QPainter& p) { p.rotate(5); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::GlyphSet glyphs(SpanChars);
        QImage image = Beneath();
        QPainter p(&image);
        Prepare(p, {c.font, qRgb(0, 0, 160), Qt::OpaqueMode});
        if (c.setup)
            c.setup(p);
        EXPECT_FALSE(glyphs.Draw(p, 20, 20, QString::fromLatin1(c.text)));
        p.end();
        EXPECT_TRUE(Same(image, Beneath()));
    }
}

// Other characters stand in for the span's here: fonts kern and join
// letters far more often than digits and signs. Such a font is refused as a
// whole, even for a text without the pair.
TEST(GlyphSet, AFontThatDoesNotDrawTheSetGlyphByGlyphIsLeftToDrawText)
{
    const struct {
        const char* family;
        const char* chars;
        const char* pair;
    } cases[] = {
        {"DejaVu Sans", "0AV", "AV"},    // kerned
        {"DejaVu Serif", "0To", "To"},   // kerned
        {"DejaVu Sans", "0fi", "fi"},    // one glyph
        {"C059", "0\u2714", "0\u2714"}, // the tick from another font
    };
    int shown = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.family + std::string(" ") + c.pair);
        const QFont font = Font(c.family, 9);
        const QString pair = QString::fromUtf8(c.pair);
        if (!ShapesTogether(font, pair))
            continue;
        ++shown;
        platform::GlyphSet glyphs(QString::fromUtf8(c.chars));
        for (const QString& text : {pair, QStringLiteral("0")}) {
            QImage image = Beneath();
            QPainter p(&image);
            Prepare(p, {font, qRgb(0, 0, 0), Qt::OpaqueMode});
            EXPECT_FALSE(glyphs.Draw(p, 10, 30, text)) << qPrintable(text);
        }
    }
    if (shown == 0)
        GTEST_SKIP() << "no installed font draws these pairs other than glyph by glyph";
}

TEST(GlyphSet, AnInstalledFontThatKernsTheSpansCharactersIsLeftToDrawText)
{
    int shown = 0;
    for (const QString& family : QFontDatabase().families()) {
        QFont font(family);
        font.setPointSizeF(9);
        bool kerns = false;
        for (QChar a : SpanChars) {
            for (QChar b : SpanChars)
                kerns = kerns || ShapesTogether(font, QString(a) + b);
        }
        if (!kerns)
            continue;
        ++shown;
        platform::GlyphSet glyphs(SpanChars);
        QImage image = Beneath();
        QPainter p(&image);
        Prepare(p, {font, qRgb(0, 0, 0), Qt::OpaqueMode});
        EXPECT_FALSE(glyphs.Draw(p, 10, 30, QStringLiteral("<14.199>"))) << qPrintable(family);
    }
    if (shown == 0)
        GTEST_SKIP() << "no installed font kerns or joins two of the span's characters";
}

// A width told from the glyphs is the one a layout of the text gives; a set
// the font kerns (here a letter before a full stop) tells none.
TEST(GlyphSet, AWidthIsTheLaidOutOneOrNone)
{
    QImage device = Beneath();
    const struct {
        const char* family;
        const char* chars;
        bool told;
    } cases[] = {
        {"DejaVu Sans", "0123456789 wdhms?", true},
        {"DejaVu Sans Mono", "0123456789 wdhms?", true},
        {"DejaVu Serif", "0123456789 wdhms?", true},
        {"DejaVu Sans", "0123456789 wdhms?.", false},
    };
    const char* texts[] = {" 0w 0d 0h 0m 1s", " 1w 2d 3h 4m 5s", "?s", "10d 9h", "0s"};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.family << " [" << c.chars << "]");
        const QFont font = Font(c.family, 9);
        platform::GlyphSet glyphs(QString::fromLatin1(c.chars));
        for (const char* t : texts) {
            const QString text = QString::fromLatin1(t);
            int width64 = -1;
            ASSERT_EQ(glyphs.Width(font, &device, text, width64), c.told) << t;
            if (!c.told)
                continue;
            QTextLayout layout(text, font, &device);
            layout.beginLayout();
            QTextLine line = layout.createLine();
            layout.endLayout();
            EXPECT_EQ(width64 / 64.0, line.horizontalAdvance()) << t;
        }
        int width64 = -1;
        EXPECT_FALSE(glyphs.Width(font, &device, QStringLiteral("1.5V"), width64));
    }
}

// Every installed family either takes the glyphs and draws as drawText, or
// refuses them and draws nothing; the canvas' monospace font takes them.
TEST(GlyphSet, EveryInstalledFontDrawsAsDrawTextOrIsLeftToIt)
{
    const struct {
        const char* name;
        QString chars;
        std::vector<QString> texts;
    } alphabets[] = {
        {"span", SpanChars,
         {QStringLiteral("<14.199>"), QStringLiteral("< 1:23.45>"), QStringLiteral("< 2:03:04>")}},
        {"axis values", QStringLiteral("0123456789.- mkMGnVAW=~F\u00b1c\u00b0C"),
         {QStringLiteral("0.00mW"), QStringLiteral("-1.50kA"), QStringLiteral("3.00mV="),
          QStringLiteral("36.6\u00b0C"), QStringLiteral("2.01V\u00b1"), QStringLiteral("4.70nF"),
          QStringLiteral("120.0MA~"), QStringLiteral("0.50GW")}},
    };
    for (const auto& alphabet : alphabets) {
        for (const QString& family : QFontDatabase().families()) {
            SCOPED_TRACE(testing::Message() << alphabet.name << ", " << qPrintable(family));
            QFont font(family);
            font.setPointSizeF(9);
            const Style style{font, qRgb(0, 0, 160), Qt::OpaqueMode};
            platform::GlyphSet glyphs(alphabet.chars);
            for (const QString& text : alphabet.texts) {
                QImage image = Beneath();
                QPainter p(&image);
                Prepare(p, style);
                const int baseline = 10 + p.fontMetrics().ascent();
                const bool drawn = glyphs.Draw(p, 10, baseline, text);
                p.end();
                if (family == QLatin1String("DejaVu Sans Mono")) {
                    EXPECT_TRUE(drawn) << qPrintable(text);
                }
                const QImage expected =
                    drawn ? DrawnText(style, QPoint(10, baseline), text) : Beneath();
                EXPECT_TRUE(Same(image, expected)) << qPrintable(text);
            }
        }
    }
}

} // namespace
