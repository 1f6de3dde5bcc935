// The graph on a screen scaled by one and a half: the picture has the
// screen's pixels, shown one to one, and its text keeps the size it has in the
// layout.
#include "graphfixture.h"

#include "graph/graphpaint.h"
#include "graph/qograf.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace {

constexpr qreal Ratio = 1.5;

// The toolkit reads its scale factor once, when the application object is
// made, which the test main does before any test runs.
const bool ScaledScreen = qputenv("QT_SCALE_FACTOR", "1.5");

// The columns holding ink in a band of rows, left to right.
std::pair<int, int> InkedColumns(const QImage& image, int top, int bottom, int from, int to,
                                 QRgb background)
{
    int first = -1;
    int last = -1;
    for (int x = from; x < to; ++x) {
        for (int y = top; y <= bottom; ++y) {
            if (image.pixel(x, y) != background) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
        }
    }
    return {first, last};
}

class DensityTest : public GraphTest {
protected:
    void SetUp() override
    {
        GraphTest::SetUp();
        ASSERT_TRUE(ScaledScreen);
        ASSERT_DOUBLE_EQ(window->GrafIM->devicePixelRatioF(), Ratio);
    }
};

// One point for each column of the screen's pixels; the history and the
// cursor count those columns too.
TEST_F(DensityTest, ThePictureHasAPointForEachScreenPixel)
{
    Store(1000, [](int i) {
        GraphPoint p;
        p.Volt = i % 7;
        return p;
    });
    window->RefreshGraph();
    Settle();
    const QSize picture = window->GrafIM->size() * Ratio;
    EXPECT_EQ(window->GrafIM->Picture.size(), picture);
    EXPECT_EQ(LastIndex, picture.width() - 1);
    EXPECT_EQ(window->GrafHistScB->minimum(), picture.width() - 1000);

    QMouseEvent move(QEvent::MouseMove, QPointF(100.5, 50), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(window->GrafIM, &move);
    EXPECT_EQ(CursorX, 150);
}

// What the screen shows is the picture itself, pixel for pixel, not a
// smaller picture enlarged.
TEST_F(DensityTest, TheScreenShowsThePictureOneToOne)
{
    Store(300, [](int i) {
        GraphPoint p;
        p.Volt = i % 11;
        p.Ampe = i % 5;
        return p;
    });
    PaintGraph(window.get());
    const QImage picture = window->GrafIM->Picture.convertToFormat(QImage::Format_RGB32);
    const QImage shown = window->GrafIM->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), picture.size());
    int differing = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            differing += picture.pixel(x, y) != shown.pixel(x, y);
    EXPECT_EQ(differing, 0);
}

// A label is as wide on the picture as the window's own text drawing makes
// the same text on this screen.
TEST_F(DensityTest, LabelsKeepTheSizeOfTheWindowsText)
{
    Store(50, [](int i) {
        GraphPoint p;
        p.Volt = i % 10;
        return p;
    });
    PaintGraph(window.get());
    const QImage picture = window->GrafIM->Picture.convertToFormat(QImage::Format_RGB32);
    const QRgb background = Background().rgb();
    const int top = qRound(10 * Ratio);
    const int left = qRound(10 * Ratio);
    const int lineHeight = qRound(LineHeight * Ratio);
    const auto drawn =
        InkedColumns(picture, top, top + lineHeight, left, qRound(80 * Ratio), background);
    ASSERT_GE(drawn.first, 0);

    // The same text, drawn the toolkit's way on an image of the screen's density.
    QImage expected(picture.size(), QImage::Format_RGB32);
    expected.setDevicePixelRatio(Ratio);
    expected.fill(background);
    {
        QPainter painter(&expected);
        painter.setFont(window->GrafIM->CanvasFont);
        painter.setPen(Qt::black);
        painter.drawText(10, 10 + painter.fontMetrics().ascent(),
                         FormatAxisValue(ScaleMax[chVolt]) + QStringLiteral("V"));
    }
    const auto wanted =
        InkedColumns(expected, top, top + lineHeight, left, qRound(80 * Ratio), background);
    ASSERT_GE(wanted.first, 0);
    EXPECT_NEAR(drawn.first, wanted.first, 1);
    EXPECT_NEAR(drawn.second, wanted.second, 2);
}

} // namespace
