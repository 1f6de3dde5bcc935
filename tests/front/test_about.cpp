// The about box, the maker's web page, the start picture and the embedded
// picture it is drawn from.
#include "frontfixture.h"

#include "foundation/msgcodes.h"
#include "foundation/qocommon.h"
#include "foundation/sysinfo.h"
#include "foundation/versioninfo.h"
#include "front/aboutbox.h"
#include "front/qofront.h"
#include "support/testhelpers.h"

#include <QDesktopServices>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QtEndian>

namespace {

// Fixture tree used as the system root, so the model and OS lines come from its files rather than
// from the host.
const QString AboutRoot = QStringLiteral(ABOUT_FIXTURES "/about");
const QString Marker = QString::fromUtf8("\xE2\x9A\xA0");
const KernelIdentity FixtureKernel{QStringLiteral("Linux"), QStringLiteral("6.1.0-bench"),
                                          QStringLiteral("x86_64")};

class AboutTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetSystemRootForTest(AboutRoot);
        qputenv("XDG_CURRENT_DESKTOP", "BenchDesk");
        qputenv("XDG_SESSION_TYPE", "x11");
        ReadMachineModel();
    }
    void TearDown() override
    {
        // Undoes each SetUp change and any version block a test set, so later tests see the real
        // system and the embedded block.
        SetSystemRootForTest(QString());
        ClearVersionBlockForTest();
        qunsetenv("XDG_CURRENT_DESKTOP");
        qunsetenv("XDG_SESSION_TYPE");
    }

    // Lines 1 to 19 as the given version texts make them; the help follows.
    static QStringList ExpectedHead(const QString& description, const QString& version,
                                    const QString& company, const QString& copyright,
                                    const QString& trademarks)
    {
        return {description,
                "",
                "Version:",
                version + " Build " + BuildDateText(),
                company,
                copyright,
                trademarks,
                "",
                "Compiled:",
                LclVersionText() + ", " + CompilerVersionText() + ", " + TargetPlatformText(),
                "Widget: qt5, libc: 2.36",
                BuildFlagsText(),
                "",
                "Machine: Linux x86_64",
                // The class is the running system's, the model the fixture's.
                ReadKernelIdentity().machine + " Bench Board Model B Rev 1.4",
                "Kernel: 6.1.0-bench, Bench OS 12 (fixture), libc: " + LibcVersionText(),
                "BenchDesk @ x11",
                "",
                Marker};
    }
};

TEST_F(AboutTextTest, LinesInOrderFromTheVersionBlockAndTheSystem)
{
    const QStringList expected =
        ExpectedHead(EXPECTED_FILE_DESCRIPTION, EXPECTED_FILE_VERSION, EXPECTED_COMPANY_NAME,
                     EXPECTED_LEGAL_COPYRIGHT, EXPECTED_LEGAL_TRADEMARKS)
        + HelpText.split('\n');
    const QStringList lines = front::AboutText(FixtureKernel).split('\n');
    // Sizes are compared first, so a missing or extra line fails here instead of indexing past the
    // end of expected below.
    ASSERT_EQ(lines.size(), expected.size());
    for (int i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
    // The help text's own last line ends the text, without a line feed.
    EXPECT_TRUE(front::AboutText(FixtureKernel).endsWith(HelpText));
}

TEST_F(AboutTextTest, WithoutAVersionBlockTheTextsSaySo)
{
    // With an empty version block, each version field falls back to "N/A" and the version to "Not
    // available".
    SetVersionBlockForTest(QByteArray());
    // Only the 19 head lines are compared, since the help text after them does not depend on the
    // version block.
    const QStringList head = front::AboutText(FixtureKernel).split('\n').mid(0, 19);
    EXPECT_EQ(head, ExpectedHead("N/A", "Not available", "N/A", "N/A", "N/A"));
}

TEST(MakerPageTest, ThePsuPageOfTheSite)
{
    // A bare host gets https and the /psu path; an address that already has a scheme keeps it, so
    // http stays http.
    EXPECT_EQ(front::MakerPageUrl("www.varnell.example"),
              QUrl("https://www.varnell.example/psu"));
    EXPECT_EQ(front::MakerPageUrl("http://shop.example"), QUrl("http://shop.example/psu"));
}

TEST_F(FrontTest, VisitItemOpensTheMakersPage)
{
    CreateWindow();
    EXPECT_EQ(window->tevraMN->text(), "Visit " + front::MakerSite() + " ...");
    UrlCatcher catcher;
    const QString scheme = front::MakerPageUrl(front::MakerSite()).scheme();
    // The catcher receives the URL instead of it being opened; the handler is removed before the
    // checks run.
    QDesktopServices::setUrlHandler(scheme, &catcher, "open");
    window->tevraMN->trigger();
    QDesktopServices::unsetUrlHandler(scheme);
    EXPECT_EQ(catcher.urls, QList<QUrl>{front::MakerPageUrl(front::MakerSite())});
}

TEST_F(FrontTest, AboutItemOpensTheBoxOnceItsMessageArrives)
{
    CreateWindow();
    FrontMsgSpy spy(window.get());
    // Answers the next message box with Ok and records its title, icon and text.
    ModalAnswer ok(QMessageBox::Ok);
    window->aboutmn->trigger();
    EXPECT_FALSE(ok.seen) << "the box opens from the message, after the click";
    ASSERT_TRUE(WaitUntil([&] { return ok.seen; }));
    ASSERT_EQ(spy.count(fmShowAbout), 1);
    EXPECT_EQ(spy.received.back().arg, 0);
    EXPECT_EQ(ok.title, "");
    EXPECT_EQ(ok.icon, QMessageBox::Information);
    ReadMachineModel();
    EXPECT_EQ(ok.text, front::AboutText(ReadKernelIdentity()));
    // Both machine lines name the architecture the program runs on.
    const QString machine = ReadKernelIdentity().machine;
    const QStringList lines = ok.text.split('\n');
    ASSERT_GT(lines.size(), 14);
    EXPECT_EQ(lines[13], "Machine: Linux " + machine);
    EXPECT_EQ(lines[14], machine + ' ' + MachineModel);
}

TEST_F(FrontTest, TickingTheSlowChangeSendsNothingUntickingSendsTheSetValues)
{
    CreateWindow();
    window->animateMN->trigger();
    ASSERT_TRUE(window->animateMN->isChecked());
    EXPECT_EQ(sent.count(cmApplySetValues), 0);
    window->animateMN->trigger();
    ASSERT_FALSE(window->animateMN->isChecked());
    EXPECT_EQ(sent.count(cmApplySetValues), 1);
    EXPECT_FALSE(SlowChangeActive);
}

// The start picture, sampled on the rendered client area.
class SplashTest : public FrontTest {
protected:
    void SetUp() override
    {
        FrontTest::SetUp();
        // FirstTick waits for this flag to drop, so it is raised again in case an earlier test
        // cleared it.
        FirstTimerTick = true;
        ASSERT_TRUE(picture.load(":/PNG/zobrazok", "PNG"));
    }
    void TearDown() override
    {
        // An empty name puts the default resource back after a failure case replaced it.
        front::SetSplashResourceForTest(QString());
        FrontTest::TearDown();
    }
    // Waits for the main timer's first tick.
    void FirstTick()
    {
        CreateWindow();
        // The first timer tick clears FirstTimerTick, and the picture is checked as it stands
        // after that tick.
        ASSERT_TRUE(WaitUntil([] { return !FirstTimerTick; }));
    }
    QWidget* Surface() const
    {
        // Null when no picture could be loaded, as the failure cases expect.
        return window->centralwidget->findChild<QWidget*>("SplashSurface");
    }
    // Coordinates in this image are relative to the client area, where the design positions are
    // given.
    QImage Client() const { return window->centralwidget->grab().toImage(); }
    QRgb WindowColor() const { return window->palette().color(QPalette::Window).rgb(); }

    QImage picture;
};

TEST(EmbeddedPictureTest, RegisteredAtStartAsAnRgbaPngOfTheDesignSize)
{
    QFile file(":/PNG/zobrazok");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // 29 bytes cover the 8-byte PNG signature, the chunk length and type (4 bytes each) and the 13
    // bytes of IHDR data, which PNG puts first.
    const QByteArray head = file.read(29);
    ASSERT_EQ(head.size(), 29);
    EXPECT_EQ(head.left(8), QByteArray("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(head.mid(12, 4), "IHDR");
    // Within the IHDR data, width and height are big-endian 32-bit values; bit depth is at offset
    // 8, colour type at 9 and interlace method at 12.
    const auto* ihdr = reinterpret_cast<const uchar*>(head.constData()) + 16;
    EXPECT_EQ(qFromBigEndian<quint32>(ihdr), 477u);
    EXPECT_EQ(qFromBigEndian<quint32>(ihdr + 4), 208u);
    EXPECT_EQ(ihdr[8], 8) << "bits per channel";
    EXPECT_EQ(ihdr[9], 6) << "colour type: RGB with alpha";
    EXPECT_EQ(ihdr[12], 0) << "not interlaced";
}

TEST_F(SplashTest, DrawnAtTheDesignPlaceAtTheFirstTick)
{
    FirstTick();
    ASSERT_NE(Surface(), nullptr);
    const QImage client = Client();
    const QRgb black = qRgb(0, 0, 0);

    // The rectangle (17, 215) to (503, 400) without its right and bottom
    // edges, where the picture (17, 208) to (494, 416) leaves it visible.
    struct Sample {
        int x;
        int y;
        bool outline;
    };
    // The true samples lie on the left, right, top and bottom edges where the picture leaves them
    // showing. The false ones sit one pixel past an edge: x = 16 or 503, y = 214 or 400.
    const Sample outline[] = {
        {17, 300, true},  {502, 300, true},  {18, 215, true},   {498, 215, true},
        {502, 399, true}, {17, 399, true},   {503, 300, false}, {300, 214, false},
        {17, 400, false}, {498, 400, false}, {16, 300, false},
    };
    for (const Sample& s : outline) {
        // Alpha is masked off, so only the colour is compared.
        const QRgb pixel = client.pixel(s.x, s.y) & 0xFFFFFF;
        if (s.outline)
            EXPECT_EQ(pixel, black & 0xFFFFFF) << s.x << "," << s.y;
        else
            EXPECT_NE(pixel, black & 0xFFFFFF) << s.x << "," << s.y;
    }
    // Inside the rectangle beside the picture: the window's colour.
    EXPECT_EQ(client.pixel(498, 300), WindowColor());

    // The picture's opaque pixels, at its place.
    int compared = 0;
    // Samples every 37th row from 20 and every 53rd column from 30. Pixels that are not fully
    // opaque are skipped, since their colour on screen blends with what lies behind them.
    for (int y = 20; y < picture.height(); y += 37) {
        for (int x = 30; x < picture.width(); x += 53) {
            if (qAlpha(picture.pixel(x, y)) != 255)
                continue;
            // The marker's box lies over the picture's top right corner.
            if (y < 40 && x > 420)
                continue;
            // Picture pixel (x, y) appears at client (17 + x, 208 + y): for example, (30, 20) at
            // (47, 228).
            EXPECT_EQ(client.pixel(17 + x, 208 + y), picture.pixel(x, y)) << x << "," << y;
            ++compared;
        }
    }
    // At least eleven samples must be compared, so the loop cannot pass by skipping every pixel.
    EXPECT_GT(compared, 10);

    // The marker: its box in the window's colour from x = 477 - its width,
    // y = 217, with the black sign in it.
    const QFontMetrics metrics(window->centralwidget->font());
    // The marker is right-aligned to the picture's width, so its box starts one text advance
    // before x = 477.
    const int left = picture.width() - metrics.horizontalAdvance(Marker);
    bool sign = false;
    for (int y = 217; y < 217 + metrics.height(); ++y)
        for (int x = left; x < picture.width(); ++x)
            sign = sign || qGray(client.pixel(x, y)) < 20;
    EXPECT_TRUE(sign);
    // The box's top-left pixel shows the window's colour, not the picture.
    EXPECT_EQ(client.pixel(left, 217), WindowColor());
    EXPECT_NE(window->runpan->text(), "NoPic!");
}

TEST_F(SplashTest, TheGraphCoversThePictureOnceShown)
{
    FirstTick();
    ASSERT_NE(Surface(), nullptr);
    Post(fmShowGraph);
    ASSERT_TRUE(graph->isVisible());
    // Its first picture, as the first reading brings it.
    PostMessage(GraphWindowHandle, GraphMsg, gmRepaint, 0);
    QCoreApplication::processEvents();
    const QImage client = Client();
    const QImage plot = graph->grab().toImage();
    // Each point (inside the picture, mid-client, near the outline's bottom-right corner) must
    // show the graph's own rendering, shifted by the graph's position.
    for (const QPoint& p : {QPoint(17 + 272, 208 + 66), QPoint(300, 300), QPoint(480, 398)}) {
        ASSERT_TRUE(graph->geometry().contains(p));
        EXPECT_EQ(client.pixel(p), plot.pixel(p - graph->pos())) << p.x() << "," << p.y();
    }
}

TEST_F(SplashTest, InTheWideLayoutTheControlsStandAboveThePicture)
{
    CreateWindow();
    // The wide layout is posted before waiting for the first tick, when the picture is drawn.
    Post(fmWideLayout);
    ASSERT_TRUE(WaitUntil([] { return !FirstTimerTick; }));
    ASSERT_NE(Surface(), nullptr);
    // A point of the step grid that lies inside the picture's rectangle.
    QWidget* grid = window->vacurvesg->viewport();
    const QPoint inGrid(40, 20);
    const QPoint p = grid->mapTo(window->centralwidget, inGrid);
    // The rectangle 486 by 185 from (17, 215) ends at (502, 399), the outline's area; the point
    // must lie inside it for the comparison to matter.
    ASSERT_TRUE(QRect(17, 215, 486, 185).contains(p)) << p.x() << "," << p.y();
    // There the client shows the grid's pixel, not the picture's.
    EXPECT_EQ(Client().pixel(p), grid->grab().toImage().pixel(inGrid));
}

class SplashFailureTest : public SplashTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(SplashFailureTest, APictureThatCannotBeLoadedShowsNoPicAndDrawsNothing)
{
    // Set before FirstTick creates the window, so the first tick tries this resource instead of
    // the picture.
    front::SetSplashResourceForTest(GetParam());
    FirstTick();
    EXPECT_EQ(window->runpan->text(), "NoPic!");
    EXPECT_EQ(Surface(), nullptr);
    const QImage client = Client();
    // Outline points show the window's colour, so no outline is drawn either.
    for (const QPoint& p : {QPoint(17, 300), QPoint(18, 215), QPoint(502, 399)})
        EXPECT_EQ(client.pixel(p), WindowColor()) << p.x() << "," << p.y();
}

// A resource that is not there, and one that is no picture.
INSTANTIATE_TEST_SUITE_P(Resources, SplashFailureTest,
                         ::testing::Values(":/PNG/no-such-picture", ":/RT_VERSION/1"));

} // namespace
