// Label texts copied from a stamp look exactly as the texts drawn directly,
// over whatever the picture holds beneath them.
#include "graph/labelstamps.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// Stripes of changing colours, so that any text blended over the wrong
// pixels shows.
QImage Beneath()
{
    QImage image(240, 60, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((x * 7) % 256, (y * 31) % 256, ((x + y) * 13) % 256));
    }
    return image;
}

const QColor Background(0xF0, 0xF0, 0xF0);

void Prepare(QPainter& painter, const QFont& font, QRgb pen)
{
    painter.setFont(font);
    painter.setPen(QPen(QColor(pen), 1));
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.setBackground(Background);
}

struct StampCase {
    const char* text;
    const char* family;
    bool italic;
    QRgb pen;
};

TEST(LabelStamps, AStampedLabelIsPixelForPixelTheDrawnOne)
{
    const StampCase cases[] = {
        {"12.35V", "DejaVu Sans Mono", false, qRgb(0, 0, 160)},
        // Its glyphs reach beyond the background onto the stripes: drawn.
        {"0.00mW", "DejaVu Sans Mono", false, qRgb(0, 0, 160)},
        {"-1.50k\u03a9", "DejaVu Sans Mono", false, qRgb(0, 0, 160)},
        {"36.6\u00b0C", "DejaVu Sans Mono", false, qRgb(0, 0, 160)},
        {"-50.00mA", "DejaVu Sans Mono", false, qRgb(160, 0, 0)},
        {"1000000000000000.00G\u03a9", "DejaVu Sans Mono", false, qRgb(0, 128, 0)},
        {"3.00\u03bcV=", "DejaVu Sans", false, qRgb(128, 128, 0)},
        {"<07.392>", "DejaVu Serif", true, qRgb(0, 128, 128)},
        {"fff", "DejaVu Serif", true, qRgb(0, 0, 0)},
    };
    for (const StampCase& c : cases) {
        SCOPED_TRACE(c.text);
        QFont font(QString::fromLatin1(c.family), 9);
        font.setItalic(c.italic);
        const QString text = QString::fromUtf8(c.text);

        QImage expected = Beneath();
        {
            QPainter p(&expected);
            Prepare(p, font, c.pen);
            p.drawText(20, 15 + p.fontMetrics().ascent(), text);
        }

        graph::LabelStamps stamps;
        for (int paint = 0; paint < 3; ++paint) {
            QImage image = Beneath();
            {
                graph::LabelCanvas canvas(image);
                stamps.Draw(canvas, 0, 20, 15, text, {font, QColor(c.pen), Background});
            }
            EXPECT_EQ(image, expected) << "paint " << paint;
        }
    }
}

// Glyphs that reach beyond the background blend with the picture beneath:
// over the plain background such a label is copied as well, and where a
// trace runs beneath the reaching glyph it is drawn.
TEST(LabelStamps, ALabelReachingBeyondItsBackgroundIsCopiedOnlyOverTheBackground)
{
    const QRgb pen = qRgb(128, 0, 255);
    const struct {
        const char* text;
        qreal points;
    } cases[] = {{"0.23W", 9}, {"0.00mW", 11}, {"0.23W", 11}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " at " << c.points << " pt");
        QFont font(QStringLiteral("DejaVu Sans Mono"));
        font.setPointSizeF(c.points);
        const QString text = QString::fromUtf8(c.text);
        QImage plain(120, 40, QImage::Format_RGB32);
        plain.fill(Background);
        // A trace down the column right of the text, where the last glyph
        // reaches beyond the background.
        QImage crossed = plain;
        const int right = 10 + QFontMetrics(font, &plain).horizontalAdvance(text);
        for (int y = 0; y < crossed.height(); ++y) {
            for (int x = right - 1; x <= right + 1; ++x)
                crossed.setPixel(x, y, qRgb(0, 160, 0));
        }

        graph::LabelStamps stamps;
        const graph::LabelLook look{font, QColor(pen), Background};
        int paint = 0;
        for (const QImage& beneath : {plain, plain, crossed, plain}) {
            QImage expected = beneath;
            {
                QPainter p(&expected);
                Prepare(p, font, pen);
                p.drawText(10, 10 + p.fontMetrics().ascent(), text);
            }
            QImage image = beneath;
            {
                graph::LabelCanvas canvas(image);
                stamps.Draw(canvas, 0, 10, 10, text, look);
            }
            EXPECT_EQ(image, expected) << "paint " << paint;
            ++paint;
        }
        EXPECT_TRUE(stamps.HasStamp(0));
    }
}

TEST(LabelStamps, ALabelThatChangesIsDrawnAnewAndStampedOnceItStays)
{
    const QFont font(QStringLiteral("DejaVu Sans Mono"), 9);
    graph::LabelStamps stamps;
    QImage image = Beneath();
    graph::LabelCanvas canvas(image);
    const graph::LabelLook blue{font, QColor(0, 0, 160), Background};
    stamps.Draw(canvas, 3, 10, 10, QStringLiteral("1.00V"), blue);
    EXPECT_FALSE(stamps.HasStamp(3));
    stamps.Draw(canvas, 3, 10, 10, QStringLiteral("1.00V"), blue);
    EXPECT_TRUE(stamps.HasStamp(3));
    stamps.Draw(canvas, 3, 10, 10, QStringLiteral("1.01V"), blue);
    EXPECT_FALSE(stamps.HasStamp(3));
    // The same text in another colour is another label.
    stamps.Draw(canvas, 3, 10, 10, QStringLiteral("1.01V"), blue);
    stamps.Draw(canvas, 3, 10, 10, QStringLiteral("1.01V"), {font, QColor(160, 0, 0), Background});
    EXPECT_FALSE(stamps.HasStamp(3));
}

// A paint whose labels are copied from their stamps, or are the span's
// digits drawn from glyph pictures, begins no painter; a new axis value, or
// a text with a letter of no set, does.
TEST(LabelStamps, OnlyATextThatNeitherCopiesNorPicturesGiveBeginsAPainter)
{
    const QFont font(QStringLiteral("DejaVu Sans Mono"), 9);
    const graph::LabelLook look{font, QColor(0, 0, 160), Background};
    graph::LabelStamps stamps;
    QImage image = Beneath();
    const auto painted = [&](std::initializer_list<std::pair<int, const char*>> labels) {
        graph::LabelCanvas canvas(image);
        for (const auto& [slot, text] : labels)
            stamps.Draw(canvas, slot, 10 + 60 * slot, 10, QString::fromUtf8(text), look);
        return canvas.Painting();
    };
    EXPECT_TRUE(painted({{0, "1.00V"}, {1, "<1.234>"}}));
    EXPECT_FALSE(painted({{0, "1.00V"}, {1, "<1.315>"}})); // stamped on the way
    EXPECT_FALSE(painted({{0, "1.00V"}, {1, "<1.397>"}}));
    EXPECT_TRUE(painted({{0, "1.05V"}, {1, "<1.478>"}}));
    EXPECT_TRUE(painted({{0, "1.05V"}, {1, "<1.559>"}, {2, "10.0k\u03a9"}}));
}

} // namespace
