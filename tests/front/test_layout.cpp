// The narrow and wide layouts, the embedded graph window, the view handlers
// and the main window's graph options.
#include "frontfixture.h"

#include "fakepsu/fakepsu.h"
#include "foundation/msgcodes.h"
#include "foundation/qocommon.h"
#include "front/eventhook.h"
#include "front/qofront.h"
#include "graph/graphbuffer.h"
#include "graph/qograf.h"
#include "support/testhelpers.h"

#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QStyleOptionViewItem>
#include <QTableWidget>
#include <QTest>
#include <QWindow>

#include <memory>
#include <mutex>

namespace {

class LayoutTest : public FrontTest {
protected:
    void SetUp() override
    {
        FrontTest::SetUp();
        CreateWindow();
    }

    void SetSize(int width, int clientHeight)
    {
        window->resize(width, clientHeight + window->frontmenu->height());
        QCoreApplication::processEvents();
    }

    static bool Paints(const std::function<void()>& fn)
    {
        LastIndex = -99; // every paint sets it to -1 or more
        fn();
        return LastIndex != -99;
    }

    void ExpectNarrow()
    {
        EXPECT_FALSE(WideLayout);
        EXPECT_EQ(window->width(), 520);
        EXPECT_EQ(window->ClientHeight(), 798);
        EXPECT_EQ(window->maximumWidth(), 520);
        EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        EXPECT_TRUE(window->narrowMN->isChecked());
        EXPECT_FALSE(window->wideMN->isChecked());
        EXPECT_EQ(window->tabInfo->y(), 464);
        for (QWidget* w : {window->runpan, window->Output, window->freezel, window->statuslabel})
            EXPECT_EQ(w->y(), 424) << w->objectName().toStdString();
    }

    void ExpectWide(int width, int clientHeight)
    {
        EXPECT_TRUE(WideLayout);
        EXPECT_EQ(window->width(), width);
        EXPECT_EQ(window->ClientHeight(), clientHeight);
        EXPECT_EQ(window->maximumWidth(), QWIDGETSIZE_MAX);
        EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        EXPECT_FALSE(window->narrowMN->isChecked());
        EXPECT_TRUE(window->wideMN->isChecked());
        EXPECT_EQ(window->tabInfo->y(), 248);
        for (QWidget* w : {window->runpan, window->Output, window->freezel, window->statuslabel})
            EXPECT_EQ(w->y(), 211) << w->objectName().toStdString();
    }

    // The page control ends 8 pixels above the status bar in both layouts.
    void ExpectTabInfoAnchored()
    {
        EXPECT_EQ(window->tabInfo->geometry().bottom() + 1 + 8, window->centralwidget->height());
    }
};

TEST_F(LayoutTest, NarrowWideNarrowAndTheWideSizeIsRemembered)
{
    window->wideMN->trigger();
    ExpectWide(999, 580);
    ExpectTabInfoAnchored();
    EXPECT_TRUE(window->isVisible());

    SetSize(1200, 600); // the user's own size
    window->narrowMN->trigger();
    ExpectNarrow();
    ExpectTabInfoAnchored();
    EXPECT_EQ(WideWidth, 1200);
    EXPECT_EQ(WideHeight, 600);
    EXPECT_TRUE(window->isVisible());

    // Narrow again: the wide size stays.
    window->narrowMN->trigger();
    ExpectNarrow();
    EXPECT_EQ(WideWidth, 1200);
    EXPECT_EQ(WideHeight, 600);

    window->wideMN->trigger();
    ExpectWide(1200, 600);
}

// The title bar changes on the window as it stands: a window withdrawn and
// mapped again is placed anew by the window manager.
TEST_F(LayoutTest, ASwitchChangesTheTitleBarWithoutHidingTheWindow)
{
    QWindow* native = window->windowHandle();
    ASSERT_NE(native, nullptr);
    // The hook outlives the test: the window closes after it.
    auto hides = std::make_shared<int>(0);
    InstallEventHook(window.get(), [hides](QEvent* e) {
        *hides += e->type() == QEvent::Hide;
        return false;
    });
    for (bool wide : {true, false, true, false}) {
        SCOPED_TRACE(wide ? "wide" : "narrow");
        (wide ? window->wideMN : window->narrowMN)->trigger();
        EXPECT_EQ(window->windowHandle(), native);
        EXPECT_EQ(native->flags().testFlag(Qt::WindowMaximizeButtonHint), wide);
        EXPECT_EQ(native->flags(), window->windowFlags());
        EXPECT_TRUE(native->isVisible());
    }
    EXPECT_EQ(*hides, 0);
}

TEST_F(LayoutTest, OnlyTheWideWindowGrowsWider)
{
    SetSize(800, 798);
    EXPECT_EQ(window->width(), 520);
    window->wideMN->trigger();
    SetSize(1300, 700);
    EXPECT_EQ(window->width(), 1300);
}

TEST_F(LayoutTest, TheGraphIsEmbeddedWhereTheLayoutLeavesRoom)
{
    EXPECT_FALSE(graph->isVisible());
    Post(fmShowGraph);
    EXPECT_TRUE(graph->isVisible());
    EXPECT_FALSE(graph->isWindow());
    EXPECT_EQ(graph->parentWidget(), window->centralwidget);
    EXPECT_EQ(graph->geometry(), QRect(17, 212, 486, 204));

    window->wideMN->trigger();
    const QRect tab = window->tabInfo->geometry();
    EXPECT_EQ(graph->geometry(),
              QRect(529, 15, window->centralwidget->width() - 529 - 17, tab.bottom() + 1 - 15));
    // A taller window gives the graph the page control's new height.
    SetSize(999, 700);
    EXPECT_EQ(graph->geometry().bottom(), window->tabInfo->geometry().bottom());

    // Too narrow for the graph: it is left without width.
    SetSize(530, 700);
    EXPECT_EQ(graph->width(), 0);

    window->narrowMN->trigger();
    EXPECT_EQ(graph->geometry(), QRect(17, 212, 486, 204));
    EXPECT_TRUE(graph->isVisible());
}

TEST_F(LayoutTest, APausedGraphKeepsItsHistoryBarThroughALayoutSwitch)
{
    Post(fmShowGraph);
    QTest::mouseClick(graph->GrafIM, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    ASSERT_TRUE(graph->GrafHistScB->isVisible());
    window->wideMN->trigger();
    EXPECT_TRUE(graph->GrafHistScB->isVisible());
    window->narrowMN->trigger();
    EXPECT_TRUE(graph->GrafHistScB->isVisible());
    EXPECT_TRUE(GraphFrozen);
}

TEST_F(LayoutTest, TheConfigurationsWideLayoutMessage)
{
    Post(fmWideLayout);
    ExpectWide(999, 580);
}

TEST_F(LayoutTest, ADoubleClickOnAFreeSpotGivesTheDesignHeight)
{
    window->wideMN->trigger();
    SetSize(1100, 500);
    QTest::mouseDClick(window->statv, Qt::LeftButton);
    EXPECT_EQ(window->ClientHeight(), 500);
    QTest::mouseDClick(window->centralwidget, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QCoreApplication::processEvents();
    EXPECT_EQ(window->ClientHeight(), 798);
    EXPECT_EQ(window->width(), 1100);
}

TEST_F(LayoutTest, StatisticsGridStyles)
{
    const QFont gridFont = window->StatSG->font();
    MonospaceFont = QStringLiteral("DejaVu Sans Mono");
    const TColor rowColors[] = {VoltColor, AmpColor, OhmColor, WattColor, EnergyColor, DmmColor};
    for (int row = 0; row <= 6; ++row) {
        for (int col = 0; col <= 4; ++col) {
            SCOPED_TRACE(testing::Message() << "col " << col << " row " << row);
            QStyleOptionViewItem canvas;
            canvas.font = gridFont;
            canvas.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
            canvas.palette.setColor(QPalette::Text, Qt::black);
            window->StatSGPrepareCanvas(col, row, canvas);
            if (col == 0) {
                EXPECT_EQ(canvas.displayAlignment, Qt::AlignLeft | Qt::AlignVCenter);
                EXPECT_EQ(canvas.font, gridFont);
                EXPECT_EQ(canvas.palette.color(QPalette::Text), QColor(Qt::black));
            } else if (row == 0) {
                EXPECT_EQ(canvas.displayAlignment, Qt::AlignCenter);
            } else {
                EXPECT_EQ(canvas.displayAlignment, Qt::AlignRight | Qt::AlignVCenter);
                EXPECT_EQ(canvas.font.family(), MonospaceFont);
                EXPECT_EQ(canvas.palette.color(QPalette::Text), ToQColor(rowColors[row - 1]));
            }
        }
    }
    // The title row is the grid's header.
    for (int col = 1; col <= 4; ++col)
        EXPECT_EQ(window->StatSG->horizontalHeaderItem(col)->textAlignment(), Qt::AlignCenter);
    MonospaceFont.clear();
}

TEST_F(LayoutTest, CurrentFilterItem)
{
    window->cur_filter_mn->trigger();
    EXPECT_TRUE(window->cur_filter_mn->isChecked());
    EXPECT_TRUE(CurrentFilter);
    window->cur_filter_mn->trigger();
    EXPECT_FALSE(CurrentFilter);
}

TEST_F(LayoutTest, CursorTextGoesToTheStatusBar)
{
    GraphCursorText = QStringLiteral("5.00V  0.50A");
    Post(fmShowCursorText);
    EXPECT_EQ(window->frontstb->currentMessage(), " 5.00V  0.50A");
}

struct LowPowerCase {
    bool autostop;
    double peakPower;
    bool refreshed;
};

TEST_F(LayoutTest, NewGraphPointsWaitForPowerWhenAsked)
{
    Post(fmShowGraph);
    const LowPowerCase cases[] = {
        {true, 0.0501, true}, {true, 0.05, false}, {true, 0.0, false},
        {true, 4.9, true},    {false, 0.0, true},
    };
    for (const LowPowerCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.autostop << " " << c.peakPower);
        window->autostop->setChecked(c.autostop);
        PeakPower = c.peakPower;
        // A refreshed graph is drawn for the frame of the next shown reading.
        EXPECT_EQ(Paints([this] {
            Post(fmNewGraphPoint);
            Post(fmShowReading);
            QCoreApplication::processEvents();
        }),
                  c.refreshed);
    }
    PeakPower = 0;
}

TEST_F(LayoutTest, ScaleOptionsStartDynamicWithTheAdaptiveItemReady)
{
    EXPECT_FALSE(GraphFixedScale);
    EXPECT_TRUE(GraphAdaptiveScale);
    EXPECT_TRUE(window->adaptfixmn->isEnabled());

    window->fixedscalemn->trigger();
    EXPECT_TRUE(GraphFixedScale);
    EXPECT_TRUE(window->adaptfixmn->isEnabled());
    window->adaptfixmn->trigger();
    EXPECT_FALSE(GraphAdaptiveScale);
    window->fixedscalemn->trigger();
    EXPECT_FALSE(GraphFixedScale);
    EXPECT_FALSE(window->adaptfixmn->isEnabled());
}

TEST_F(LayoutTest, ClearingTheGraphEmptiesTheBuffer)
{
    {
        std::lock_guard<std::mutex> lock(CommandLock);
        GraphBuffer[0].Volt = 12;
        GraphBuffer[8192].Volt = 3;
        GraphCount = 9000;
    }
    window->ClerGraphMN->trigger();
    std::lock_guard<std::mutex> lock(CommandLock);
    EXPECT_EQ(GraphCount, 0);
    EXPECT_EQ(GraphBuffer[0].Volt, 0);
    EXPECT_EQ(GraphBuffer[8192].Volt, 0);
}

TEST_F(LayoutTest, AClickOnTheStatusPanelRepaintsTheGraph)
{
    Post(fmShowGraph);
    EXPECT_TRUE(Paints([this] {
        QTest::mouseClick(window->runpan, Qt::LeftButton);
        QCoreApplication::processEvents();
    }));
}

TEST_F(LayoutTest, ClicksOnTheDisplaysShowAndHideTheirTraces)
{
    const struct {
        QLabel* display;
        bool* shown;
    } toggles[] = {
        {window->statv, &GraphShowVolt}, {window->stata, &GraphShowAmp},
        {window->statp, &GraphShowWatt}, {window->statr, &GraphShowOhm},
        {window->statDMM, &GraphShowDmm},
    };
    for (const auto& t : toggles) {
        SCOPED_TRACE(t.display->objectName().toStdString());
        ASSERT_TRUE(*t.shown);
        QTest::mouseClick(t.display, Qt::LeftButton);
        EXPECT_FALSE(*t.shown);
        QTest::mouseClick(t.display, Qt::LeftButton);
        EXPECT_TRUE(*t.shown);
    }
}

// The start picture on the window's surface, as the screen holds it.
class SplashLayoutTest : public FrontTest {
protected:
    void SetUp() override
    {
        FrontTest::SetUp();
        FirstTimerTick = true;
        CreateWindow();
    }
    // The main timer's first tick draws the picture; the next repaint shows it.
    void DrawPicture()
    {
        ASSERT_TRUE(WaitUntil([] { return !FirstTimerTick; }));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    QWidget* Surface() const
    {
        return window->centralwidget->findChild<QWidget*>("SplashSurface");
    }
    // The client area as the window's backing store holds it, not rendered
    // afresh.
    QImage Screen() const
    {
        const QPoint at = window->centralwidget->mapTo(window.get(), QPoint());
        return window->screen()
            ->grabWindow(window->winId(), at.x(), at.y(), window->centralwidget->width(),
                         window->centralwidget->height())
            .toImage();
    }
    // The same without any picture.
    QImage ScreenWithoutPicture()
    {
        delete Surface();
        window->repaint();
        return Screen();
    }
    // The pixels of the area that differ between the two pictures.
    static int Differing(const QImage& a, const QImage& b, const QRect& area)
    {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                count += a.pixel(x, y) != b.pixel(x, y);
        return count;
    }

    // Where the rectangle, the picture and the marker are drawn.
    const QRect pictureArea{QPoint(17, 208), QPoint(503, 416)};
};

// Drawn in the wide layout, the picture stands behind none of the controls
// there ("Stopped!", "Output", the page control's headers): each of them
// paints over it from its first painting on.
TEST_F(SplashLayoutTest, NoControlShowsThePictureBehindItself)
{
    Post(fmWideLayout);
    ASSERT_NO_FATAL_FAILURE(DrawPicture());
    ASSERT_NE(Surface(), nullptr);
    const QImage shown = Screen();
    QList<QWidget*> controls;
    const auto children =
        window->centralwidget->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* w : children) {
        if (w != Surface() && w->isVisible() && w->geometry().intersects(pictureArea))
            controls << w;
    }
    ASSERT_TRUE(controls.contains(window->runpan));
    ASSERT_TRUE(controls.contains(window->Output));
    ASSERT_TRUE(controls.contains(window->tabInfo));
    const QImage plain = ScreenWithoutPicture();
    for (QWidget* w : controls) {
        EXPECT_EQ(Differing(shown, plain, w->geometry() & pictureArea), 0)
            << w->objectName().toStdString();
    }
}

// The first repaint over any part of the picture takes all of it away (a
// fragment would otherwise stay in the gaps between controls for good), and
// the surface goes with it; a repaint beside it changes nothing.
TEST_F(SplashLayoutTest, ThePictureIsGoneOnceAnyOfItIsPaintedOver)
{
    ASSERT_NO_FATAL_FAILURE(DrawPicture());
    const QImage drawn = Screen();

    window->centralwidget->repaint(QRect(17, 430, 200, 20));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_NE(Surface(), nullptr) << "a repaint beside the picture";
    const QImage besidePainted = Screen();

    const QRect part(17, 208, 200, 100);
    window->centralwidget->repaint(part);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Surface(), nullptr);
    QCoreApplication::processEvents();
    const QImage partPainted = Screen();

    // In the narrow layout nothing but the graph stands there.
    const QImage plain = ScreenWithoutPicture();
    ASSERT_GT(Differing(drawn, plain, pictureArea), 1000) << "no picture drawn";
    EXPECT_EQ(Differing(besidePainted, drawn, pictureArea), 0) << "beside the picture";
    EXPECT_EQ(Differing(partPainted, plain, pictureArea), 0) << "after a part was painted over";
}

// A switch of layouts repaints the whole area: nothing of the picture is left.
TEST_F(SplashLayoutTest, ASwitchOfLayoutsTakesThePictureAway)
{
    ASSERT_NO_FATAL_FAILURE(DrawPicture());
    window->wideMN->trigger();
    window->narrowMN->trigger();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Surface(), nullptr);
    QCoreApplication::processEvents();
    const QImage switched = Screen();
    const QImage plain = ScreenWithoutPicture();
    EXPECT_EQ(Differing(switched, plain, pictureArea), 0);
}

class GraphLinkTest : public FrontLinkTest {
protected:
    void SetUp() override
    {
        FrontLinkTest::SetUp();
        CreateWindow();
    }
};

TEST_F(GraphLinkTest, TheLinksGraphPointsReachTheEmbeddedGraph)
{
    FakePsuOptions options;
    options.model = QStringLiteral("SPE6103");
    ConnectFromMenu(options);
    // Identification shows the graph; every new point repaints it.
    LastIndex = -1;
    EXPECT_TRUE(WaitUntil([this] { return graph->isVisible() && LastIndex >= 2; }, LinkTimeoutMs));
    EXPECT_EQ(graph->parentWidget(), window->centralwidget);
    EXPECT_GE(GraphPaintTime, 0);
}

} // namespace
