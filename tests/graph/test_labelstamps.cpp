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

void Prepare(QPainter& painter, const QFont& font, QRgb pen)
{
    painter.setFont(font);
    painter.setPen(QPen(QColor(pen), 1));
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.setBackground(QColor(0xF0, 0xF0, 0xF0));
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
        // Its glyphs reach beyond the background: never stamped, always drawn.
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
            QPainter p(&image);
            Prepare(p, font, c.pen);
            stamps.Draw(p, 0, 20, 15, text);
            p.end();
            EXPECT_EQ(image, expected) << "paint " << paint;
        }
    }
}

TEST(LabelStamps, ALabelThatChangesIsDrawnAnewAndStampedOnceItStays)
{
    const QFont font(QStringLiteral("DejaVu Sans Mono"), 9);
    graph::LabelStamps stamps;
    QImage image = Beneath();
    QPainter p(&image);
    Prepare(p, font, qRgb(0, 0, 160));
    stamps.Draw(p, 3, 10, 10, QStringLiteral("1.00V"));
    EXPECT_FALSE(stamps.HasStamp(3));
    stamps.Draw(p, 3, 10, 10, QStringLiteral("1.00V"));
    EXPECT_TRUE(stamps.HasStamp(3));
    stamps.Draw(p, 3, 10, 10, QStringLiteral("1.01V"));
    EXPECT_FALSE(stamps.HasStamp(3));
    // The same text in another colour is another label.
    stamps.Draw(p, 3, 10, 10, QStringLiteral("1.01V"));
    p.setPen(QPen(QColor(160, 0, 0), 1));
    stamps.Draw(p, 3, 10, 10, QStringLiteral("1.01V"));
    EXPECT_FALSE(stamps.HasStamp(3));
}

} // namespace
