// The main window's components, menu, creation, showing, closing and theme.
#include "frontfixture.h"

#include "foundation/msgcodes.h"
#include "foundation/msgwu.h"
#include "foundation/qocommon.h"
#include "foundation/qopaths.h"
#include "front/qofront.h"
#include "front/radiogroup.h"
#include "front/widgetprops.h"
#include "platform/cmdline.h"
#include "platform/numtext.h"
#include "support/testhelpers.h"

#include <QAbstractButton>
#include <QActionGroup>
#include <QDesktopServices>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyleOptionViewItem>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QUrl>

#include <algorithm>
#include <mutex>
#include <ostream>
#include <utility>

namespace {

// The type checks run from the most specific; a widget that passes none of them has a caption only
// if it is a page of tabInfo, where its tab's text is taken.
QString CaptionOf(TPsuFrontpF* w, QObject* o)
{
    if (auto* a = qobject_cast<QAction*>(o))
        return a->text();
    if (auto* m = qobject_cast<QMenu*>(o))
        return m->title();
    if (auto* l = qobject_cast<QLabel*>(o))
        return l->text();
    if (auto* b = qobject_cast<QAbstractButton*>(o))
        return b->text();
    if (auto* g = qobject_cast<QGroupBox*>(o))
        return g->title();
    if (auto* e = qobject_cast<QLineEdit*>(o))
        return e->text();
    if (auto* page = qobject_cast<QWidget*>(o)) {
        // indexOf gives -1 for a widget that is not a page, which falls through to the placeholder
        // text.
        const int index = w->tabInfo->indexOf(page);
        if (index >= 0)
            return w->tabInfo->tabText(index);
    }
    // The placeholder never matches a listed caption, so a component of an unexpected type fails
    // the check instead of passing unseen.
    return QStringLiteral("<no caption>");
}

QString HintOf(QObject* o)
{
    if (auto* a = qobject_cast<QAction*>(o))
        return a->toolTip();
    // Anything that is not an action is cast to QWidget without a check, so callers pass only
    // actions or widgets.
    return static_cast<QWidget*>(o)->toolTip();
}

struct ComponentCase {
    const char* name;
    const char* caption; // nullptr: not checked
    const char* hint;    // nullptr: not checked
};

// Each name is looked up with findChild; a null caption or hint skips that check, so an entry with
// both null still requires an object of that name to exist. "&" marks an access key and "&&"
// stands for a single ampersand.
const ComponentCase kComponents[] = {
    {"filemn", "&File", nullptr},
    {"readtimingmn", "&Load program ...", " load program from file "},
    {"savetimesmn", "&Save actual Program !", " write actual program to last opened file - overwrites existing data "},
    {"saveasmn", "Save actual &Program as ...", "save actual program with different name "},
    {"selprgmn", "selprg", " Loaded program file "},
    {"aboutmn", "&About", " about this application "},
    {"tevraMN", nullptr, nullptr},
    {"exitmn", "E&xit ...", nullptr},
    {"settmn", "&Settings", nullptr},
    {"connectmi", "&Connect!", " Connect / Disconnect to an PSU on Network, first set IP address in Communication or Serach for PSU on Network "},
    {"commmn", "Co&mmunication && Settings ...", " open Communication settings - set IP adress here "},
    {"singlemeasuremn", "Perform single measurement !", " Measure single time when automatic measurement is OFF "},
    {"animateMN", "Slow change V,A", " When checked, Voltage, Current and Power is changed slowly (15 seconds) "},
    {"ThermistorCalcMN", "Calculate Temperature with 10 k\u03a9 Thermistor", " Calculate temperature from 10 k\u03a9 Thermistor resistance "},
    {"opendatadirmn", "Open folder with &data ...", " open folder with saved Log files in File Explorer "},
    {"enabledoutmn", "enabledoutmn", nullptr},
    {"disabledoutmn", "disabledoutmn", nullptr},
    {"MenuItem8", "Vie&w", nullptr},
    {"narrowMN", "Narrow Window", nullptr},
    {"wideMN", "Wide Window", nullptr},
    {"clearstatmn", "Cl&ear Statistic !", " Clear Statistic of V,A,W and R measurements "},
    {"CrearDMMStatMN", "Clear D&MM Statistic !", " Clear Statistic of DMM measurements "},
    {"ClerGraphMN", "Clear &Graph !", nullptr},
    {"cur_filter_mn", "Filter &Current (A) measurement", " smooth Current measurement on Display and Graph "},
    {"DMMfiltMN", "Filter &DMM Reading in Graph", " Apply filter to DMM readings in Graph (reduce noise) "},
    {"whahmn", "Show Ah instead of &Wh", " in Statistics shows power delivery AmpereHour instead of WattHour "},
    {"OnOutpuClearStatMN", "Clear Statistics on Output ON", " Automaticaly Clear Statistic every time when Output goes ON "},
    {"autostop", "Pause Graph on &Low Power", " do not update Graph if power is under 5 W "},
    {"fixedscalemn", "Fi&xed Scale on Graph", " use Static or Dynamic vertical scales on Graph  "},
    {"adaptfixmn", "Adaptive Fixed Scale", " adapt fixed scale to Statistic data "},
    {"vatittlemn", "Show Voltage && Current in &Taskbar", " Shows Voltage and Current as application title in Windows Taskbar "},
    {"contrlm", "&Control", nullptr},
    {"statstopmenu", "S&TART", " Start (Continue) / Stop (pause) Program "},
    {"restartm", "&Restart", " Restart program from First Row "},
    {"curveposmn", "curveposmn", " Actual line in program "},
    {"setactualmn", "Set current line as actual position in program ", nullptr},
    {"runtimem", nullptr, " run time of sequence "},
    {"OutputMN", "&OUTPUT ON", " turn Output On / Off "},
    {"timerinfMN", "Disconnected", " communication status "},
    {"runpan", "Status", " Program status "},
    {"freezel", "Graph Paused!", nullptr},
    {"Output", "Output", " PSU Output [Shift + F9]  "},
    // The first reading at creation rewrites the status texts.
    {"statuslabel", nullptr, " PSU Status "},
    {"volted", "0.0", " desired voltage, confirm by [Enter] , activate by [Alt+V] , disable Slow Change for single adjustment with [Shift + Enter] "},
    {"amped", "0.0", " desired current, confirm by [Enter] , activate by [Alt+A] , disable Slow Change for single adjustment with [Shift + Enter] "},
    {"voltsb", nullptr, " adjust desired voltage "},
    {"ampssb", nullptr, " adjust desired current "},
    {"vliml", "CV", nullptr},
    {"aliml", "CC", nullptr},
    {"Tabcurve", "U/I curv&e ", nullptr},
    {"Tabstatistic", "Sta&tistics ", nullptr},
    {"infisheet", "&Info ", nullptr},
    {"tabdmm", "&Multimeter ", nullptr},
    {"vacurvesg", nullptr, " [Shift] + Double Click on Runtime to set Voltage and Current "},
    {"vacurla", "VA curve", nullptr},
    {"restimel", nullptr, " time to test end "},
    {"tottimel", nullptr, " total test time "},
    {"insertva", "I&nsert", nullptr},
    {"appendva", "A&ppend", nullptr},
    {"deleteva", "&Delete", nullptr},
    {"spointsl", nullptr, "measured points, Click to pause... "},
    {"sruntime", nullptr, " time since last Statistic reset, Double Click to reset Statistics... "},
    {"statDMM", nullptr, " DMM reading "},
    {"dmmBarP", nullptr, " Multimter Bargraph "},
    {"infoDMM", nullptr, " Range Indicator "},
    {"dmmZeroTB", "&Zero", nullptr},
    {"dmmXpBL", "mX + B active", nullptr},
    {"dmmFuncRG", " F&unction ", " Select Multimeter Function "},
    {"dmmRangRG", " &Range ", "Choose Multimeter Measurement Range "},
    {"panelv", nullptr, nullptr},
    {"panela", nullptr, nullptr},
    {"panelp", nullptr, nullptr},
    {"panelr", nullptr, nullptr},
    {"statv", nullptr, nullptr},
    {"stata", nullptr, nullptr},
    {"statp", nullptr, nullptr},
    {"statr", nullptr, nullptr},
    {"voltbarp", nullptr, nullptr},
    {"ampbarp", nullptr, nullptr},
    {"wattbarp", nullptr, nullptr},
    {"wliml", nullptr, nullptr},
    {"tabInfo", nullptr, nullptr},
    {"frontstb", nullptr, nullptr},
    {"frontmenu", nullptr, nullptr},
    {"StatSG", nullptr, nullptr},
    {"psuinfost", nullptr, nullptr},
    {"psustatusl", nullptr, nullptr},
    {"statLB", nullptr, nullptr},
    {"dmmstat", nullptr, nullptr},
    {"HlavnyCasovac", nullptr, nullptr},
    {"Akcie", nullptr, nullptr},
    {"nastvolt", nullptr, nullptr},
    {"nastprud", nullptr, nullptr},
    {"nastwatt", nullptr, nullptr},
};

TEST_F(FrontTest, ComponentsExistWithTheirCaptionsAndHints)
{
    // Constructed directly, so captions and hints are checked as construction leaves them.
    window = std::make_unique<TPsuFrontpF>();
    for (const ComponentCase& c : kComponents) {
        SCOPED_TRACE(c.name);
        QObject* o = window->findChild<QObject*>(QString::fromUtf8(c.name));
        ASSERT_NE(o, nullptr);
        if (c.caption) {
            EXPECT_EQ(CaptionOf(window.get(), o), QString::fromUtf8(c.caption));
        }
        if (c.hint) {
            EXPECT_EQ(HintOf(o), QString::fromUtf8(c.hint));
        }
    }
    // Only the start and end of this item's text are fixed.
    EXPECT_TRUE(window->tevraMN->text().startsWith(QStringLiteral("Visit ")));
    EXPECT_TRUE(window->tevraMN->text().endsWith(QStringLiteral(" ...")));
}

// The narrow window's parts tile it: the four displays in two rows of two,
// the status row below them, the page control below that down to 8 pixels
// above the status bar; nothing overlaps, and each row keeps the same margin
// on the left as on the right.
TEST_F(FrontTest, TheTopLevelPartsTileTheWindow)
{
    CreateWindow();
    const int width = window->centralwidget->width();
    // Returns the gap left of the first rectangle and the gap right of the second; QRect::right()
    // is left + width - 1, so a row from x = 10 to 509 in a width of 520 gives (10, 10).
    const auto margins = [width](const QRect& left, const QRect& right) {
        return std::make_pair(left.left(), width - 1 - right.right());
    };
    const QRect v = window->panelv->geometry();
    const QRect a = window->panela->geometry();
    const QRect p = window->panelp->geometry();
    const QRect r = window->panelr->geometry();
    EXPECT_EQ(v.top(), a.top());
    EXPECT_EQ(p.top(), r.top());
    // Strictly above: the first row of displays ends before the second begins.
    EXPECT_LT(v.bottom(), p.top());
    EXPECT_EQ(v.left(), p.left());
    EXPECT_EQ(a.right(), r.right());
    const auto displays = margins(v, a);
    EXPECT_EQ(displays.first, displays.second);

    const QWidget* const statusRow[] = {window->runpan, window->statuslabel, window->freezel,
                                        window->Output};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(statusRow[i]->objectName().toStdString());
        const QRect g = statusRow[i]->geometry();
        EXPECT_EQ(g.top(), window->runpan->geometry().top());
        EXPECT_GT(g.top(), p.bottom());
        if (i > 0) {
            // Each status part starts right of the previous one's last pixel, so neighbours never
            // overlap.
            EXPECT_GT(g.left(), statusRow[i - 1]->geometry().right());
        }
    }
    const auto status = margins(window->runpan->geometry(), window->Output->geometry());
    EXPECT_EQ(status.first, status.second);

    const QRect tab = window->tabInfo->geometry();
    EXPECT_GT(tab.top(), window->Output->geometry().bottom());
    // The page control alone spans the row, so it is both the left and the right rectangle.
    const auto pages = margins(tab, tab);
    EXPECT_EQ(pages.first, pages.second);
    // bottom() + 1 is the first pixel below the page control; 8 more pixels reach the bottom of
    // the central widget, the gap above the status bar.
    EXPECT_EQ(tab.bottom() + 1 + 8, window->centralwidget->height());
}

// Each menu in order, "-" for a separator.
TEST_F(FrontTest, MenusHoldTheirItemsAndSeparatorsInOrder)
{
    CreateWindow();
    // A separator shows as "-", a submenu as its menu's object name, and any other item as its
    // action's object name.
    auto names = [](const QWidget* w) {
        QStringList list;
        for (QAction* a : w->actions())
            list << (a->isSeparator() ? QStringLiteral("-")
                     : a->menu()      ? a->menu()->objectName()
                                      : a->objectName());
        return list.join(QLatin1Char(' '));
    };
    EXPECT_EQ(names(window->frontmenu), "filemn settmn MenuItem8 contrlm runtimem");
    EXPECT_EQ(names(window->filemn),
              "readtimingmn savetimesmn saveasmn - selprgmn - aboutmn tevraMN exitmn");
    EXPECT_EQ(names(window->settmn), "connectmi - commmn - singlemeasuremn animateMN "
                                     "ThermistorCalcMN - opendatadirmn enabledoutmn disabledoutmn");
    EXPECT_EQ(names(window->MenuItem8),
              "narrowMN wideMN - clearstatmn CrearDMMStatMN ClerGraphMN - cur_filter_mn DMMfiltMN "
              "whahmn OnOutpuClearStatMN autostop fixedscalemn adaptfixmn - vatittlemn");
    EXPECT_EQ(names(window->contrlm), "statstopmenu - restartm - curveposmn setactualmn");

    // The output switch and the communication status are at the right end
    // of the bar, where the overflow of the narrow window never takes them.
    QWidget* corner = window->frontmenu->cornerWidget(Qt::TopRightCorner);
    ASSERT_NE(corner, nullptr);
    // The corner widget holds both buttons, and each one's default action is the menu item, so
    // they show that item's text and trigger it.
    EXPECT_EQ(window->OutputButton->parentWidget(), corner);
    EXPECT_EQ(window->OutputButton->defaultAction(), window->OutputMN);
    EXPECT_TRUE(window->OutputButton->isVisible());
    EXPECT_EQ(window->timerinfButton->parentWidget(), corner);
    EXPECT_EQ(window->timerinfButton->defaultAction(), window->timerinfMN);

    // Without toolTipsVisible a menu shows no item hints, and the hints listed in the component
    // table would never appear.
    for (QMenu* m : {window->filemn, window->settmn, window->MenuItem8, window->contrlm})
        EXPECT_TRUE(m->toolTipsVisible()) << m->objectName().toStdString();
}

// Lets the posted layout requests of the menu bar and its corner run.
void SettleMenuBar()
{
    // Five passes let layout requests that earlier passes post run too.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

TEST_F(FrontTest, EveryMenuBarItemShowsAtTheDesignWidth)
{
    CreateWindow();
    // 520 is the design width that WindowFrameAndSizes also checks; the layout checks below hold
    // at that width only.
    ASSERT_EQ(window->width(), 520);
    QMenuBar* bar = window->frontmenu;
    QWidget* corner = bar->cornerWidget(Qt::TopRightCorner);
    // qt_menubar_ext_button is the name Qt gives the bar's overflow button; the bar may have none,
    // so the check below is guarded.
    const auto* overflow = bar->findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button"));
    struct Case {
        const char* timerinf;
        const char* output;
        const char* runtime; // nullptr: the start time
    };
    const Case cases[] = {
        {"Disconnected", "&OUTPUT ON", nullptr},
        {"Connected", "&output", nullptr},
        {"Connected", "&OUTPUT !", " 0w 1d 1h 1m 1s"},
        // Texts that grow after the bar was laid out.
        {"Not Connected", "&output", nullptr},
        {"Error: 10003", "&OUTPUT ON", "?s"},
    };
    // One settled layout before the height is taken, so the reference height is that of a laid-out
    // bar.
    SettleMenuBar();
    // The bar keeps its height whatever font fits; the client area stays.
    const int barHeight = bar->height();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timerinf);
        window->timerinfMN->setText(QString::fromUtf8(c.timerinf));
        window->OutputMN->setText(QString::fromUtf8(c.output));
        if (c.runtime)
            window->runtimem->setText(QString::fromUtf8(c.runtime));
        SettleMenuBar();
        // A visible overflow button would mean some item no longer fits.
        if (overflow) {
            EXPECT_FALSE(overflow->isVisible());
        }
        for (QAction* item : bar->actions()) {
            SCOPED_TRACE(item->objectName().toStdString());
            const QRect place = bar->actionGeometry(item);
            EXPECT_FALSE(place.isEmpty());
            // Each item ends left of the corner widget, so the output switch and status never
            // cover an item.
            EXPECT_LT(place.right(), corner->x());
        }
        for (QToolButton* button : {window->OutputButton, window->timerinfButton}) {
            SCOPED_TRACE(button->objectName().toStdString());
            // A button narrower than its size hint would clip its text, such as "Error: 10003".
            EXPECT_GE(button->width(), button->sizeHint().width());
        }
        EXPECT_LE(corner->geometry().right(), bar->width());
        EXPECT_EQ(bar->height(), barHeight);
    }
    // The drop-down menus keep the window's font.
    EXPECT_EQ(window->settmn->font(), window->font());

    // Laid out, the bar stays as it is.
    struct FontChanges : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            count += event->type() == QEvent::FontChange;
            return false;
        }
    } changes;
    bar->installEventFilter(&changes);
    SettleMenuBar();
    // A settled bar gets no further font change, so nothing starts another layout.
    EXPECT_EQ(changes.count, 0);
}

// The run time ticks every second. What the bar shows after each tick, as
// the window's backing store holds it, is what laying the bar out afresh and
// painting all of it shows, whether the new text has the old one's width or
// not; and every item keeps the place that such a layout gives it.
TEST_F(FrontTest, TheMenuBarShowsEachRunTimeAsAFreshLayoutDoes)
{
    CreateWindow();
    // Only the test writes the run time: the window's own tick, which a slow
    // machine lets in between a written text and its fresh layout, would
    // write the clock's over it.
    window->HlavnyCasovac->stop();
    QMenuBar* bar = window->frontmenu;
    // Grabs the bar's rectangle from the window on screen, so the image is what the window really
    // shows; the bar's origin is mapped into window coordinates.
    const auto shown = [&] {
        const QPoint at = bar->mapTo(window.get(), QPoint());
        return window->screen()
            ->grabWindow(window->winId(), at.x(), at.y(), bar->width(), bar->height())
            .toImage();
    };
    // The place each bar item has in the current layout, in order.
    const auto places = [&] {
        QList<QRect> list;
        for (QAction* item : bar->actions())
            list << bar->actionGeometry(item);
        return list;
    };
    // Texts of the same and of different widths, from the short "?s" to the longest week count, so
    // both a change in width and no change are checked.
    const char* texts[] = {" 0w 0d 0h 0m 1s", " 0w 0d 0h 0m 2s", " 0w 0d 0h 0m 8s",
                           " 0w 0d 0h59m59s", "?s",              " 0w 1d 1h 1m 1s",
                           " 1w 2d 3h 4m 5s"};
    // The first text is set and laid out before the loop, so the first pass checks a change to a
    // text of the same width.
    window->runtimem->setText(QString::fromLatin1(texts[0]));
    SettleMenuBar();
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        window->runtimem->setText(QString::fromLatin1(text));
        SettleMenuBar();
        // Taken right after the tick, before any fresh layout.
        const QImage ticked = shown();
        const QList<QRect> tickedPlaces = places();
        // A resize to the same size lays the bar out anew; a full repaint follows.
        QResizeEvent resize(bar->size(), bar->size());
        QCoreApplication::sendEvent(bar, &resize);
        bar->repaint();
        SettleMenuBar();
        EXPECT_EQ(tickedPlaces, places());
        // Image equality compares every pixel, so any stale part left by a partial repaint after
        // the tick fails here.
        EXPECT_TRUE(ticked == shown());
    }
}

TEST_F(FrontTest, MenuItemStatesAtStart)
{
    CreateWindow();
    auto* w = window.get();
    // Tag 2 goes with the "&Connect !" caption, as the link-end test shows: at start the item
    // offers connecting.
    EXPECT_EQ(Tag(w->connectmi), 2);
    EXPECT_FALSE(w->contrlm->menuAction()->isEnabled());
    EXPECT_FALSE(w->selprgmn->isEnabled());
    EXPECT_FALSE(w->curveposmn->isEnabled());
    // These two items only carry the output icons; the link-end test compares OutputMN's icon with
    // disabledoutmn's.
    EXPECT_FALSE(w->enabledoutmn->isVisible());
    EXPECT_FALSE(w->disabledoutmn->isVisible());
    EXPECT_FALSE(w->enabledoutmn->icon().isNull());
    EXPECT_FALSE(w->disabledoutmn->icon().isNull());
    // Shift+F9 matches the hint on the Output panel.
    EXPECT_EQ(w->OutputMN->shortcut(), QKeySequence(QStringLiteral("Shift+F9")));
    EXPECT_TRUE(w->narrowMN->isChecked());
    EXPECT_FALSE(w->wideMN->isChecked());
    EXPECT_TRUE(w->adaptfixmn->isChecked());
    // Each of these is a setting that stays on or off, so each must be checkable.
    for (QAction* a : {w->animateMN, w->ThermistorCalcMN, w->cur_filter_mn, w->DMMfiltMN, w->whahmn,
                       w->OnOutpuClearStatMN, w->autostop, w->fixedscalemn, w->adaptfixmn, w->vatittlemn}) {
        EXPECT_TRUE(a->isCheckable()) << a->objectName().toStdString();
    }
    // The multimeter's page and items wait for a multimeter model.
    EXPECT_FALSE(w->tabInfo->isTabVisible(w->tabInfo->indexOf(w->tabdmm)));
    EXPECT_FALSE(w->ThermistorCalcMN->isVisible());
    EXPECT_FALSE(w->DMMfiltMN->isVisible());
    EXPECT_EQ(w->nastvolt->shortcut(), QKeySequence(QStringLiteral("Alt+V")));
    EXPECT_EQ(w->nastprud->shortcut(), QKeySequence(QStringLiteral("Alt+A")));
    EXPECT_EQ(w->nastwatt->shortcut(), QKeySequence(QStringLiteral("Alt+W")));
}

TEST_F(FrontTest, GridsCarryTheirTitles)
{
    CreateWindow();
    // GridCell takes the column first and the row second; row 0 and column 0 hold titles.
    QTableWidget* stat = window->StatSG;
    EXPECT_EQ(stat->columnCount(), 5);
    // Seven rows: the title row and the six quantities below it.
    EXPECT_EQ(GridRowCount(stat), 7);
    const char* columns[] = {"", "Min", "Mean", "Max", "Pk-Pk"};
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(GridCell(stat, c, 0), QString::fromUtf8(columns[c]));
    const char* rows[] = {"Voltage V", "Current A", "Resistance \u03a9", "Power W", "Energy ?h", "Multimeter"};
    for (int r = 1; r <= 6; ++r)
        EXPECT_EQ(GridCell(stat, 0, r), QString::fromUtf8(rows[r - 1]));

    QTableWidget* steps = window->vacurvesg;
    EXPECT_EQ(GridRowCount(steps), 7);
    const char* titles[] = {"Step", "Runtime", "Duration", " V", " A"};
    // Column widths in pixels, checked one by one with their titles.
    const int widths[] = {48, 105, 72, 64, 66};
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(GridCell(steps, c, 0), QString::fromUtf8(titles[c]));
        EXPECT_EQ(steps->columnWidth(c), widths[c]);
    }
    // Step numbers are padded to two characters; row 6 carries " 6".
    EXPECT_EQ(GridCell(steps, 0, 1), " 1");
    EXPECT_EQ(GridCell(steps, 2, 1), "5");
    EXPECT_EQ(GridCell(steps, 4, 5), "0.01");
    EXPECT_EQ(GridCell(steps, 0, 6), " 6");
    EXPECT_EQ(GridCell(steps, 4, 6), "0");
    EXPECT_FALSE(steps->item(0, 0)->flags().testFlag(Qt::ItemIsEditable));
    EXPECT_TRUE(steps->item(0, 2)->flags().testFlag(Qt::ItemIsEditable));
}

TEST_F(FrontTest, WindowFrameAndSizes)
{
    window = std::make_unique<TPsuFrontpF>();
    EXPECT_EQ(window->windowTitle(), "Quolt Controller");
    EXPECT_EQ(window->width(), 520);
    // 797 is higher than the offscreen screen's work area; a later part of this test relies on
    // that.
    EXPECT_EQ(window->ClientHeight(), 797);
    EXPECT_EQ(window->maximumWidth(), 520);
    EXPECT_EQ(window->minimumWidth(), 520);
    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowSystemMenuHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    // "text" is the status bar's design text, kept until the program writes its own.
    EXPECT_EQ(window->frontstb->currentMessage(), "text");
    EXPECT_EQ(window->HlavnyCasovac->interval(), 100);
    // The main timer has its 100 interval from creation but only starts after the first show.
    EXPECT_FALSE(window->HlavnyCasovac->isActive());

    // The offscreen screen is lower than the window: each show cuts the
    // height to the work area.
    window->show();
    QCoreApplication::processEvents();
    // The work area is read after showing, since show is what cuts the height.
    const int workHeight = window->screen()->availableGeometry().height();
    ASSERT_LT(workHeight, 797);
    EXPECT_EQ(window->height(), workHeight);
    // Cut to the work area, the page control still ends 8 pixels above the bottom, as in the
    // tiling test.
    EXPECT_EQ(window->tabInfo->geometry().bottom() + 1 + 8, window->centralwidget->height());
}

TEST_F(FrontTest, TheStatusBarKeepsItsTextWhileThePointerCrossesTheMenus)
{
    CreateWindow();
    ASSERT_EQ(window->frontstb->currentMessage(), "text");
    // What a menu does as the pointer enters and leaves its items.
    window->settmn->popup(window->mapToGlobal(QPoint(40, 20)));
    window->settmn->setActiveAction(window->connectmi);
    window->settmn->setActiveAction(window->commmn);
    window->settmn->hide();
    // showStatusText sends a status-tip event, which a main window normally shows in its status
    // bar; the window must keep its own text.
    window->clearstatmn->showStatusText(window->frontmenu);
    QAction tipped(QStringLiteral("tipped"));
    tipped.setStatusTip(QStringLiteral("a status tip"));
    tipped.showStatusText(window->frontmenu);
    QCoreApplication::processEvents();
    EXPECT_EQ(window->frontstb->currentMessage(), "text");

    // The program's own texts still come through.
    Post(fmFixDecimalSeparator);
    EXPECT_TRUE(window->frontstb->currentMessage().startsWith(" DecimalSeparator updated on "));
}

TEST_F(FrontTest, CreationAndFirstShowSetTheStartValues)
{
    // A temporary data folder, so the default program file name points into a throwaway place;
    // DataDir is restored at the end.
    QTemporaryDir home;
    const QString savedDataDir = DataDir;
    DataDir = home.path() + "/";
    // A comma, zero setpoints and the statistics below are all set before construction, so each
    // check shows that construction itself resets them.
    DecimalSeparator = ',';
    SetVoltage = 0;
    SetCurrent = 0;
    // Statistics a window before this one left behind.
    StatCount = 3;
    StatVoltMax = 50;
    StatVoltMin = -50;
    StatAmpMax = 50;
    StatAmpMin = -50;
    window = std::make_unique<TPsuFrontpF>();
    // Construction registers the window: MainHandle becomes nonzero and resolves back to this
    // window.
    EXPECT_NE(MainHandle.load(), 0);
    EXPECT_EQ(WindowFromHandle(MainHandle), window.get());
    EXPECT_EQ(DecimalSeparator.load(), '.');
    EXPECT_EQ(SetVoltage.load(), 1.0);
    EXPECT_EQ(SetCurrent.load(), 0.1);
    EXPECT_EQ(StatCount, 0);
    // The default program file sits directly in DataDir.
    EXPECT_EQ(TimingFileName, DataDir + "Default.time");
    EXPECT_EQ(QCoreApplication::organizationName(), "varnell");
    EXPECT_FALSE(WideLayout);
    // Before the first run the run-time item shows a start time as hh:mm:ss dd.Mon.yyyy.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d \\d\\d\\.[A-Z][a-z]{2}\\.\\d{4}$"))
                    .match(window->runtimem->text())
                    .hasMatch())
        << window->runtimem->text().toStdString();
    // The tool tip base colour becomes mid grey, 0x808080.
    EXPECT_EQ(FromQColor(QToolTip::palette().color(QPalette::ToolTipBase)), 0x808080u);
    EXPECT_EQ(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 200);

    // Another page is selected before showing, so the first show must switch to the U/I curve page
    // itself.
    window->tabInfo->setCurrentWidget(window->infisheet);
    window->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(FrontShown);
    // Setpoints show with three decimals; 1.0 V and 0.1 A both map to 10 on their spin controls.
    EXPECT_EQ(window->volted->text(), "1.000");
    EXPECT_EQ(window->amped->text(), "0.100");
    EXPECT_EQ(window->voltsb->value(), 10);
    EXPECT_EQ(window->ampssb->value(), 10);
    EXPECT_EQ(window->tabInfo->currentWidget(), window->Tabcurve);
    EXPECT_EQ(QApplication::focusWidget(), window->volted);
    // fmStartTimer, posted by the first show, starts the main timer.
    EXPECT_TRUE(WaitUntil([&] { return window->HlavnyCasovac->isActive(); }));

    // The statistics started empty: the first reading is both extremes.
    MeasVoltShown = 5;
    MeasAmpShown = 0.5;
    FilteredAmpShown = 0.5;
    // With StatCount reset, this reading is the first of the statistics.
    window->ShowMeasurement(true, 85);
    EXPECT_EQ(StatCount, 1);
    // Had construction left the extremes of ±50 in place, the maximum would still be 50 and the
    // minimum -50.
    EXPECT_EQ(StatVoltMax, 5);
    EXPECT_EQ(StatVoltMin, 5);
    EXPECT_EQ(StatAmpMax, 0.5);
    EXPECT_EQ(StatAmpMin, 0.5);
    DataDir = savedDataDir;
}

TEST_F(FrontTest, TitleOptionNamesTheWindowAndItsCaptionIsKept)
{
    // The option is read during construction, and the command line is cleared right after so later
    // windows get no title suffix.
    SetCommandLine({QStringLiteral("-t"), QStringLiteral("Bench")});
    window = std::make_unique<TPsuFrontpF>();
    SetCommandLine({});
    EXPECT_EQ(window->windowTitle(), "Quolt Controller - Bench");
    // MainCaption is read under CommandLock.
    std::lock_guard<std::mutex> lock(CommandLock);
    EXPECT_EQ(MainCaption, "Quolt Controller - Bench");
}

TEST_F(FrontTest, DestructionClearsTheHandle)
{
    CreateWindow();
    // Copied before destruction, so the old handle can be looked up afterwards.
    const WindowHandle handle = MainHandle;
    window.reset();
    EXPECT_EQ(MainHandle.load(), 0);
    // The old handle no longer finds the destroyed window.
    EXPECT_EQ(WindowFromHandle(handle), nullptr);
}

struct CloseCase {
    int tag;
    int answer; // QMessageBox button, 0 when no question is expected
    bool closes;
};

TEST_F(FrontTest, ClosingAsksOnlyWhileConnected)
{
    // Tag 2 (not connected) closes without a question; tag 1 asks, and No keeps the window open
    // while Yes closes it.
    const CloseCase cases[] = {
        {2, 0, true},
        {1, QMessageBox::No, false},
        {1, QMessageBox::Yes, true},
    };
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "tag " << c.tag << " answer " << c.answer);
        CreateWindow();
        sent.received.clear();
        SetTag(window->connectmi, c.tag);
        // When no question is expected, the answer is No, so a question that appears anyway would
        // also keep the window open and fail the close check.
        ModalAnswer answer(c.answer ? c.answer : QMessageBox::No);
        const bool closed = window->close();
        EXPECT_EQ(closed, c.closes);
        EXPECT_EQ(answer.seen, c.answer != 0);
        if (c.answer) {
            EXPECT_EQ(answer.title, "Warning!");
            EXPECT_EQ(answer.text, "Do you want to close?");
        }
        // Exactly one cmDisconnect goes with each close and none with a refused one, whatever the
        // link state.
        EXPECT_EQ(sent.count(cmDisconnect), c.closes ? 1 : 0);
        EXPECT_EQ(window->isVisible(), !c.closes);
        window.reset();
    }
}

TEST_F(FrontTest, EndOfSessionDisconnects)
{
    CreateWindow();
    sent.received.clear();
    // Called directly, as the session's end would call it; nothing but cmDisconnect is sent.
    window->AppEndSession();
    EXPECT_EQ(sent.codes(), std::vector<qint64>{cmDisconnect});
}

struct ConnectCase {
    const char* device;
    int tag;
    std::vector<qint64> sent;
};

TEST_F(FrontTest, ConnectItemFollowsTheLinkState)
{
    // No device sends nothing in either state; with a device, tag 2 connects and turns logging
    // off, tag 1 disconnects, and tag 0 sends nothing.
    const ConnectCase cases[] = {
        {"", 2, {}},
        {"", 1, {}},
        {"/dev/ttyUSB0", 2, {cmConnect, cmLoggingOff}},
        {"/dev/ttyUSB0", 1, {cmDisconnect}},
        {"/dev/ttyUSB0", 0, {}},
    };
    CreateWindow();
    for (const ConnectCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.device << " tag " << c.tag);
        comm->hoste->setText(QString::fromUtf8(c.device));
        SetTag(window->connectmi, c.tag);
        sent.received.clear();
        // Set to a comma before each trigger; every case, even one that sends nothing, must bring
        // it back to '.'.
        DecimalSeparator = ',';
        window->connectmi->trigger();
        // Sent, so done before the handler returns. The link that cmConnect
        // starts fails on the missing device and posts its own cmDisconnect,
        // which the handler's pause between its two codes may already let in.
        std::vector<qint64> codes = sent.codes();
        if (!c.sent.empty() && c.sent.front() == cmConnect)
            codes.erase(std::remove(codes.begin(), codes.end(), qint64(cmDisconnect)), codes.end());
        EXPECT_EQ(codes, c.sent);
        // WaitUntil, since the separator may come back after the handler returns.
        EXPECT_TRUE(WaitUntil([] { return DecimalSeparator == '.'; }));
    }
}

TEST_F(FrontTest, DataFolderOpensThroughTheDesktopOpener)
{
    CreateWindow();
    UrlCatcher catcher;
    // The catcher takes every file URL that QDesktopServices::openUrl opens, so no desktop program
    // starts and the URL can be checked.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    struct Case {
        bool perDevice;
        const char* model;
        const char* serial;
        QString folder;
    };
    // Without per-device folders the data folder is Measured; with them the model and serial are
    // appended, so empty ones leave "Measured//", and each "/" becomes "_", so "../../x
    // Unsupported" gives ".._.._x Unsupported" and ".." gives "_".
    const Case cases[] = {
        {false, "SPM6103", "SN1", DataDir + "Measured"},
        {true, "SPM6103", "SN1", DataDir + "Measured/SPM6103/SN1"},
        {true, "", "", DataDir + "Measured//"},
        {true, "../../x Unsupported", "..", DataDir + "Measured/.._.._x Unsupported/_"},
    };
    for (const Case& c : cases) {
        DirForSN = c.perDevice;
        ModelName = QString::fromUtf8(c.model);
        SerialNumber = QString::fromUtf8(c.serial);
        catcher.urls.clear();
        window->opendatadirmn->trigger();
        ASSERT_EQ(catcher.urls.size(), 1);
        EXPECT_EQ(catcher.urls[0], QUrl::fromLocalFile(c.folder));
    }
    // Removed before the catcher goes out of scope, so later tests do not send file URLs to a
    // destroyed object.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

TEST_F(FrontTest, CommunicationItemShowsThatWindow)
{
    CreateWindow();
    EXPECT_FALSE(comm->isVisible());
    window->commmn->trigger();
    EXPECT_TRUE(comm->isVisible());
}

TEST_F(FrontTest, KeyboardActionsAndShiftTracking)
{
    CreateWindow();
    // Shortcuts act only in the active window, so Alt+V and Alt+A need the window active.
    QApplication::setActiveWindow(window.get());
    window->amped->setFocus();
    QTest::keyClick(window->amped, Qt::Key_V, Qt::AltModifier);
    // Alt+V moves focus to the voltage field even from the current field.
    EXPECT_EQ(QApplication::focusWidget(), window->volted);
    QTest::keyClick(window->volted, Qt::Key_A, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), window->amped);
    // Alt+W does nothing of its own and leaves the View menu its access key.
    QTest::keyClick(window->amped, Qt::Key_W, Qt::AltModifier);
    EXPECT_TRUE(WaitUntil([&] { return window->MenuItem8->isVisible(); }));
    // The menu opened by Alt+W is closed and focus restored before the key sequence below.
    window->MenuItem8->hide();
    window->amped->setFocus();

    // Key events as X11 delivers them: the Shift key's own press lacks the
    // modifier, its release still has it.
    struct Key {
        QEvent::Type type;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool held;
    };
    const Key keys[] = {
        {QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier, true},
        {QEvent::KeyPress, Qt::Key_1, Qt::ShiftModifier, true},
        {QEvent::KeyRelease, Qt::Key_1, Qt::ShiftModifier, true},
        {QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier, false},
        {QEvent::KeyPress, Qt::Key_1, Qt::ShiftModifier, true},
        {QEvent::KeyRelease, Qt::Key_1, Qt::NoModifier, false},
    };
    for (const Key& k : keys) {
        QKeyEvent event(k.type, k.key, k.modifiers);
        QApplication::sendEvent(window->amped, &event);
        // ShiftHeld follows the modifier, except for the Shift key's own events: its press sets it
        // without the modifier, and its release clears it though the modifier is still there.
        EXPECT_EQ(ShiftHeld.load(), k.held) << k.type << " " << k.key;
    }
}

TEST(FrontTheme, LuminanceWeightsAndTheStrictComparison)
{
    // Red is in the low byte and weighs 0.3, green 0.59, blue in the high byte 0.11; 0x102030
    // gives 0.3 * 48 + 0.59 * 32 + 0.11 * 16 = 35.04.
    EXPECT_DOUBLE_EQ(ColorLuminance(0x0000FF), 0.3 * 255);
    EXPECT_DOUBLE_EQ(ColorLuminance(0x00FF00), 0.59 * 255);
    EXPECT_DOUBLE_EQ(ColorLuminance(0xFF0000), 0.11 * 255);
    EXPECT_DOUBLE_EQ(ColorLuminance(0x102030), 0.3 * 0x30 + 0.59 * 0x20 + 0.11 * 0x10);

    // The application palette is restored at the end, since the window and text colours set here
    // would change later tests.
    const QPalette saved = QApplication::palette();
    struct Case {
        QColor window, text;
        bool dark;
    };
    // Gray on gray has equal luminance in window and text and is not dark: the comparison is
    // strict.
    const Case cases[] = {
        {Qt::black, Qt::white, true},
        {Qt::white, Qt::black, false},
        {QColor(128, 128, 128), QColor(128, 128, 128), false},
    };
    for (const Case& c : cases) {
        QPalette p = saved;
        p.setColor(QPalette::Window, c.window);
        p.setColor(QPalette::WindowText, c.text);
        QApplication::setPalette(p);
        EXPECT_EQ(IsDarkTheme(), c.dark) << c.window.name().toStdString();
    }
    QApplication::setPalette(saved);
}

// The display colours as the toolkit paints them. Each design value holds red
// in its low byte (0x804000 is a dark blue); the desktop's theme decides a few.
struct ThemeCase {
    const char* name;
    QColor window, text; // the desktop's palette
    QColor panels, outputOn, bars, voltage, current, resistance, power, energy, multimeter,
        mathMark, span;
    QColor programStatus; // invalid: the style's own
};

// Lets gtest print a case by its name instead of as raw bytes.
void PrintTo(const ThemeCase& c, std::ostream* os)
{
    *os << c.name;
}

// Each parameter sets the desktop palette before the window is created.
class ThemeTest : public FrontTest, public ::testing::WithParamInterface<ThemeCase> {};

TEST_P(ThemeTest, TheDesktopsThemeDecidesTheDisplayColours)
{
    const ThemeCase& c = GetParam();
    QPalette p = QApplication::palette();
    p.setColor(QPalette::Window, c.window);
    p.setColor(QPalette::WindowText, c.text);
    // Set before the window exists, so the window picks its colours from this palette at creation.
    QApplication::setPalette(p);
    CreateWindow();
    const auto background = [](const QWidget* w) { return w->palette().color(QPalette::Window); };
    const auto foreground = [](const QWidget* w) {
        return w->palette().color(QPalette::WindowText);
    };

    EXPECT_EQ(background(window->panelp), c.panels);
    EXPECT_EQ(background(window->panelr), c.panels);
    // An invalid colour leaves the program status colour to the style, so it is not checked.
    if (c.programStatus.isValid()) {
        EXPECT_EQ(foreground(window->runpan), c.programStatus);
    }
    // The statistics rows, voltage to multimeter.
    const QColor rows[] = {c.voltage, c.current, c.resistance, c.power, c.energy, c.multimeter};
    for (int row = 1; row <= 6; ++row) {
        QStyleOptionViewItem canvas;
        // Asks the statistics grid how it would paint a cell in column 1 of each row; the text
        // colour it sets is the row's colour.
        window->StatSGPrepareCanvas(1, row, canvas);
        EXPECT_EQ(canvas.palette.color(QPalette::Text), rows[row - 1]) << "row " << row;
    }
    for (const QWidget* bar : {window->voltbarp, window->ampbarp, window->wattbarp})
        EXPECT_EQ(background(bar), c.bars) << bar->objectName().toStdString();
    // The multimeter colour serves its bar, its reading and its statistics row alike.
    EXPECT_EQ(background(window->dmmBarP), c.multimeter);
    EXPECT_EQ(foreground(window->statDMM), c.multimeter);
    EXPECT_EQ(foreground(window->dmmXpBL), c.mathMark);
    // The graph draws its span label in this one.
    EXPECT_EQ(ToQColor(SpanColor), c.span);

    MeasVoltShown = 5;
    MeasAmpShown = 1;
    StatusWordShown = 64; // the output is on
    window->ShowMeasurement(true, 85);
    // The output colour is set only while the output shows as on, so that must hold first.
    ASSERT_TRUE(OutputShownOn);
    EXPECT_EQ(background(window->Output), c.outputOn);
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, ThemeTest,
    ::testing::Values(
        ThemeCase{"light", QColor(240, 240, 240), Qt::black, QColor(0xC0, 0xC0, 0xC0),
                  QColor(0x00, 0xFF, 0x00), QColor(0x80, 0x00, 0xFF), QColor(0x00, 0x40, 0x80), QColor(0x40, 0x00, 0x00),
                  QColor(0xFF, 0x80, 0x00), QColor(0x80, 0x00, 0xFF), QColor(0x43, 0x63, 0x43),
                  QColor(0x00, 0x80, 0x80), QColor(0x80, 0x20, 0x00), QColor(0x80, 0x90, 0x00),
                  QColor()},
        ThemeCase{"dark", QColor(30, 30, 30), QColor(230, 230, 230), QColor(0x20, 0x20, 0x20),
                  QColor(0x00, 0x80, 0x00), QColor(0x80, 0x00, 0xFF), QColor(0x40, 0x60, 0xFF), QColor(0xFF, 0x40, 0x40),
                  QColor(0xFF, 0x80, 0x00), QColor(0x80, 0x00, 0xFF), QColor(0x43, 0x63, 0x43),
                  QColor(0x00, 0xFF, 0xFF), QColor(0xFF, 0xFF, 0x00), QColor(0xA0, 0xFF, 0x00),
                  QColor(0x80, 0x80, 0x80)}));

} // namespace
