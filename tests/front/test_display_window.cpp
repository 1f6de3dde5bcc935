// The measurement display of the main window: the published readings go in,
// the widgets are read back.
#include "frontfixture.h"

#include "foundation/msgcodes.h"
#include "foundation/qocommon.h"
#include "front/peerwindows.h"
#include "front/qofront.h"
#include "front/widgetprops.h"
#include "link/publishedreadings.h"
#include "platform/numtext.h"
#include "platform/tickclock.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QWindow>

#include <mutex>

namespace {

// Status value for a reading with the output on; 0 is a reading with the output off.
constexpr qint32 OutputOnWord = 64;
// Font colour that the resistance display takes when the point has no resistance of its own.
constexpr TColor Grey = 0x808080;
// Colour value that a value label gets when its limit flag is set.
constexpr TColor Red = 0x0000FF;
// Base colour of the voltage and current edits while a limit flag shows.
const QColor Yellow(255, 255, 0);

class DisplayTest : public FrontTest {
protected:
    // Creates the main window and fixes the display maxima that the bar widths are scaled against.
    // The widths expected in LoadBars follow from 30 V, 5 A and 150 W.
    void SetUp() override
    {
        FrontTest::SetUp();
        CreateWindow();
        DisplayMaxVolt = 30;
        DisplayMaxAmp = 5;
        DisplayMaxPower = 150;
    }

    // Writes the published globals as a new reading would. The filtered current is set equal to
    // the current, so the filter option changes nothing unless a test sets the two apart.
    static void Reading(double volt, double amp, qint32 status = OutputOnWord)
    {
        MeasVoltShown = volt;
        MeasAmpShown = amp;
        FilteredAmpShown = amp;
        StatusWordShown = status;
    }

    // The flag chooses whether the value labels are updated. Statistics, bars, flags and the
    // status line follow either way, as ValueDisplaysOnlyWithShowTheRestAlways shows.
    void Show(bool show = true, qint32 commTime = 85) { window->ShowMeasurement(show, commTime); }

    // Columns are 0 title, 1 Min, 2 Mean, 3 Max and 4 peak-to-peak. Rows 1 to 6 are voltage,
    // current, resistance, power, energy and multimeter, as the grid tests show.
    QString Cell(int col, int row) const { return GridCell(window->StatSG, col, row); }

    // The grid and the run time are brought up to date only while this page is the current one.
    void ShowStatisticsPage() { window->tabInfo->setCurrentWidget(window->Tabstatistic); }
};

TEST_F(DisplayTest, CreationShowsTheZeroReadingAndCountsNothing)
{
    EXPECT_EQ(StatCount, 0);
    for (double max : {StatVoltMax, StatAmpMax, StatWattMax, StatOhmMax, StatDmmMax})
        EXPECT_EQ(max, -1e14);
    for (double min : {StatVoltMin, StatAmpMin, StatWattMin, StatOhmMin, StatDmmMin})
        EXPECT_EQ(min, 1e14);
    EXPECT_EQ(StatDmmCount, 0);
    // The window starts from a zero reading, and its status line shows status 0 with -1.00 ms.
    EXPECT_EQ(window->statv->text(), " 0.000V");
    EXPECT_EQ(window->statr->text(), QString::fromUtf8(" 0.000\u03a9"));
    EXPECT_EQ(window->statuslabel->text(), "");
    EXPECT_EQ(window->psustatusl->text(), "0 HEX;     0 -1.00 ms ");
    EXPECT_TRUE(window->vliml->isHidden());
    EXPECT_TRUE(window->aliml->isHidden());
    // Nothing has been read: no load to show.
    for (QWidget* bar : {window->voltbarp, window->ampbarp, window->wattbarp})
        EXPECT_EQ(bar->width(), 0) << bar->objectName().toStdString();
    EXPECT_FALSE(ShowBusy);
}

// The link hands readings over with the next shown one; each is counted and
// logged with its own values and time, not with the newest published ones.
TEST_F(DisplayTest, AReadingThatWaitedIsProcessedAsItWasTaken)
{
    // These let every processed point be written to LogBuffer, with no interval between entries,
    // starting at index 0.
    SetTag(window->connectmi, 1);
    SaveMeasEvery = 0;
    LastLogTick = 0;
    LogIndex = -1;
    const double volts[] = {3, 7};
    // Times in days; the second is 81 ms after the first, matching the 81 ms between their ticks.
    const TDateTime takenAt[] = {45000.25, 45000.25 + 0.081 / 86400};
    for (int i = 0; i < 2; ++i) {
        PublishedReading r;
        r.volt = volts[i];
        r.amp = 0.5;
        r.filteredAmp = 0.5;
        r.status = OutputOnWord;
        r.tick = TickCount64() - 200 + i * 81;
        r.time = takenAt[i];
        ASSERT_TRUE(QueuePublishedReading(r));
    }
    // Published after the two were queued; a processing message takes a queued reading before this
    // one.
    Reading(9, 0.5); // published since
    Post(fmProcessReading);
    Post(fmProcessReading);

    // Both queued readings are counted with their own voltages, 3 and 7, not with the published 9.
    EXPECT_EQ(StatCount, 2);
    EXPECT_EQ(StatVoltMin, 3);
    EXPECT_EQ(StatVoltMax, 7);
    ASSERT_EQ(LogIndex, 1);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(LogBuffer[i].Volt, volts[i]);
        EXPECT_EQ(LogBuffer[i].Time, takenAt[i]);
    }
    // Without one waiting, the published reading is the one.
    Post(fmProcessReading);
    EXPECT_EQ(StatVoltMax, 9);
}

TEST_F(DisplayTest, AMissingVoltageOrCurrentChangesNothing)
{
    Reading(5, 1);
    Show();
    // A reading is missing when either value is NoReading or the voltage is -3e8. Each is shown
    // with status 3 and communication time 999, which would change the flags and the status line
    // if the reading were taken.
    const double missing[][2] = {{NoReading, 1}, {5, NoReading}, {-3e8, 1}};
    for (const auto& m : missing) {
        SCOPED_TRACE(m[0]);
        const qint64 count = StatCount;
        const QString status = window->psustatusl->text();
        Reading(m[0], m[1], 3);
        Show(true, 999);
        // Count, status line, voltage label and limit flag all stay as the 5 V reading left them,
        // and ShowBusy is released again.
        EXPECT_EQ(StatCount, count);
        EXPECT_EQ(window->psustatusl->text(), status);
        EXPECT_EQ(window->statv->text(), " 5.000V");
        EXPECT_TRUE(window->vliml->isHidden());
        EXPECT_FALSE(ShowBusy);
    }
}

TEST_F(DisplayTest, ValueDisplaysOnlyWithShowTheRestAlways)
{
    // Status 65 is the output on plus bit 1, so the voltage limit flag shows.
    Reading(12, 1.5, OutputOnWord + 1);
    Show(false, 90);
    EXPECT_EQ(window->statv->text(), " 0.000V");
    EXPECT_EQ(StatCount, 1);
    // 12 of 30 V on the 208-pixel scale gives 83 pixels, though the label was not updated.
    EXPECT_EQ(window->voltbarp->width(), 83);
    EXPECT_FALSE(window->vliml->isHidden());
    // 65 in hexadecimal is 41.
    EXPECT_EQ(window->psustatusl->text(), "41 HEX;    90 -1.00 ms ");

    Show(true, 90);
    EXPECT_EQ(window->statv->text(), "12.000V");
    EXPECT_EQ(window->stata->text(), " 1.500A");
    EXPECT_EQ(window->statp->text(), "18.000W");
    // 12 V over 1.5 A is 8 Ohm.
    EXPECT_EQ(window->statr->text(), QString::fromUtf8(" 8.000\u03a9"));
    EXPECT_EQ(window->statr->toolTip(),
              QString::fromUtf8("Old R and R ... 8.000000 \u03a9   R 8.000000 \u03a9"));
    EXPECT_EQ(StatCount, 2);

    // The working current is the filtered one when the filter is on; the
    // current bar keeps the unfiltered reading.
    CurrentFilter = true;
    FilteredAmpShown = 1.0;
    Show();
    EXPECT_EQ(window->stata->text(), " 1.000A");
    // 12 V times the filtered 1 A gives the 12 W.
    EXPECT_EQ(window->statp->text(), "12.000W");
    EXPECT_EQ(window->ampbarp->width(), 63);
}

TEST_F(DisplayTest, ResistanceDisplayShowsTheLastCountedResistance)
{
    struct Case {
        const char* what;
        double volt, amp;
        TColor color;
        const char* statr;
    };
    // Each case follows the previous one. The grey cases have no resistance of their own and keep
    // the 8 Ohm of the first case on display.
    const Case cases[] = {
        {"a load", 12, 1.5, DisplayColor, " 8.000\u03a9"},
        {"exactly 5 mA: no resistance, the last one stays", 20, 0.005, Grey, " 8.000\u03a9"},
        {"exactly 50 mW", 0.5, 0.1, Grey, " 8.000\u03a9"},
        {"another load", 10, 2, DisplayColor, " 5.000\u03a9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const double sumBefore = StatOhmSum;
        const double lastBefore = StatOhmLast;
        Reading(c.volt, c.amp);
        Show();
        EXPECT_EQ(FontColorOf(window->statr), c.color);
        EXPECT_EQ(window->statr->text(), QString::fromUtf8(c.statr));
        if (c.color == Grey) {
            // A point without resistance adds the last resistance to the sum, as in the statistics
            // tests.
            EXPECT_EQ(StatOhmSum, sumBefore + lastBefore);
        }
    }
}

TEST_F(DisplayTest, WithTheOutputOffTheMeanResistanceIsShown)
{
    StatCount = 10;
    StatOhmCount = 10;
    StatOhmSum = 50;
    StatOhmLast = 8;
    // 3 V at 0.2 A with status 0 gives no resistance. The display therefore holds the mean 50 / 10
    // = 5 instead of the last 8.
    Reading(3, 0.2, 0);
    Show();
    EXPECT_EQ(window->statr->text(), QString::fromUtf8(" 5.000\u03a9"));
    Show();
    Show();
    // Three points, each carrying the held 5, keep the mean at 5: 65 over 13.
    EXPECT_EQ(StatCount, 13);
    EXPECT_DOUBLE_EQ(StatOhmSum / StatOhmCount, 5);
    EXPECT_EQ(window->statr->text(), QString::fromUtf8(" 5.000\u03a9"));
}

TEST_F(DisplayTest, PausedCountsNothingWhileTheDisplaysGoOn)
{
    StatCount = 42;
    StatPaused = true;
    // Status 65 sets the voltage limit flag, which must still show while paused.
    Reading(12, 1.5, OutputOnWord + 1);
    Show();
    EXPECT_EQ(window->spointsl->text(), "42 Points. Paused!");
    EXPECT_EQ(StatCount, 42);
    EXPECT_EQ(window->statv->text(), "12.000V");
    EXPECT_EQ(window->voltbarp->width(), 83);
    EXPECT_FALSE(window->vliml->isHidden());
}

TEST_F(DisplayTest, PointCountWithAndWithoutMultimeter)
{
    Reading(5, 1);
    for (int i = 0; i < 7; ++i) {
        // Five points carry a multimeter value and two carry NoReading, which the multimeter count
        // skips.
        DmmValueShown = i < 5 ? 1.0 : double(NoReading);
        Show(false);
    }
    EXPECT_EQ(window->spointsl->text(), "7 / 5");
    // Without a multimeter, the count loses its second part.
    HasDmm = false;
    Show(false);
    EXPECT_EQ(window->spointsl->text(), "8");
}

TEST_F(DisplayTest, TwoClicksOnThePointCountPauseAndResume)
{
    // Each click on the count toggles the pause.
    QTest::mouseClick(window->spointsl, Qt::LeftButton);
    EXPECT_TRUE(StatPaused);
    QTest::mouseClick(window->spointsl, Qt::LeftButton);
    EXPECT_FALSE(StatPaused);
}

TEST_F(DisplayTest, GridWhileTheStatisticsPageIsShown)
{
    ShowStatisticsPage();
    // Readings of 10 V at 1 A, 12 V at 2 A and 14 V at 3 A, with the multimeter at a tenth of the
    // voltage.
    const double readings[][2] = {{10, 1}, {12, 2}, {14, 3}};
    for (const auto& r : readings) {
        Reading(r[0], r[1]);
        DmmValueShown = r[0] / 10;
        Show(false);
    }
    EXPECT_EQ(Cell(1, 1), "10.000 ");
    EXPECT_EQ(Cell(2, 1), "12.000 ");
    EXPECT_EQ(Cell(3, 1), "14.000 ");
    // Peak-to-peak of 10 and 14 V.
    EXPECT_EQ(Cell(4, 1), " 4.000 ");
    EXPECT_EQ(Cell(2, 2), " 2.000 ");
    EXPECT_EQ(Cell(1, 4), "10.000 ");
    // The powers are 10, 24 and 42 W.
    EXPECT_EQ(Cell(3, 4), "42.000 ");
    EXPECT_EQ(Cell(3, 3), "10.000 ");
    // The resistances are 10, 6 and 14 / 3, so the minimum is 4.667.
    EXPECT_EQ(Cell(1, 3), " 4.667 ");
    // Multimeter mean of 1.0, 1.2 and 1.4.
    EXPECT_EQ(Cell(2, 6), "1.2000  ");
    EXPECT_EQ(Cell(4, 6), "0.4000  ");

    EnergyWhShown = 1.5;
    ChargeAhShown = 0.25;
    Show(false);
    EXPECT_EQ(Cell(0, 5), "Energy Wh");
    EXPECT_EQ(Cell(3, 5), " 1.500 ");
    // Checking whahmn switches the energy row to ampere-hours.
    window->whahmn->setChecked(true);
    Show(false);
    EXPECT_EQ(Cell(0, 5), "Energy Ah");
    EXPECT_EQ(Cell(3, 5), " 0.250 ");
    // The energy row fills only its Max cell.
    for (int col : {1, 2, 4})
        EXPECT_EQ(Cell(col, 5), "") << col;
}

TEST_F(DisplayTest, TheResistanceRowStartsWithTheFirstMeasuredResistance)
{
    ShowStatisticsPage();
    // The output goes on into a 10 Ohm load; the first readings still see 0 A.
    for (int i = 0; i < 17; ++i) {
        Reading(0, 0);
        Show(false);
    }
    // Only these three points reach the resistance row, while the voltage row's mean is 30 over
    // all 20 points, 1.5.
    for (int i = 0; i < 3; ++i) {
        Reading(10, 1);
        Show(false);
    }
    for (int col : {1, 2, 3})
        EXPECT_EQ(Cell(col, 3), "10.000 ") << col;
    // All three resistances are equal, so peak-to-peak is 0.
    EXPECT_EQ(Cell(4, 3), " 0.000 ");
    // The voltage row counts every point.
    EXPECT_EQ(Cell(2, 1), " 1.500 ");
}

// After a clear every cell tells of the points since the clear only: with
// the output off and nothing but zeros since, the Mean cells are empty (the
// resistance's too, though the display keeps its last resistance), the
// multimeter row keeps what it had.
TEST_F(DisplayTest, AfterAClearNoCellHoldsAValueOfBefore)
{
    ShowStatisticsPage();
    Reading(10, 1);
    DmmValueShown = 2;
    Show(false);
    ASSERT_EQ(Cell(2, 1), "10.000 ");
    ASSERT_EQ(Cell(2, 3), "10.000 ");
    // Saved before the clear, to check afterwards that the multimeter row is unchanged.
    const QString dmmRow[] = {Cell(1, 6), Cell(2, 6), Cell(3, 6), Cell(4, 6)};

    window->clearstatmnClick();
    // A zero reading with the output off, shown twice so that two points follow the clear.
    Reading(0, 0, 0);
    Show();
    Show();
    // Rows in order: voltage, current, resistance at its reset values since none was measured,
    // power, and energy with only its Max cell.
    const char* const expected[][4] = {
        {" 0.000 ", "", " 0.000 ", " 0.000 "},
        {" 0.000 ", "", " 0.000 ", " 0.000 "},
        {"100.0T ", "", "-100.0T ", "-200.0T "},
        {" 0.000 ", "", " 0.000 ", " 0.000 "},
        {"", "", " 0.000 ", ""},
    };
    for (int row = 1; row <= 5; ++row) {
        for (int col = 1; col <= 4; ++col)
            EXPECT_EQ(Cell(col, row), expected[row - 1][col - 1])
                << "row " << row << " col " << col;
    }
    for (int col = 1; col <= 4; ++col)
        EXPECT_EQ(Cell(col, 6), dmmRow[col - 1]) << col;
    EXPECT_EQ(window->statr->text(), QString::fromUtf8("10.000\u03a9"));
}

// A multimeter clear with no reading since: the reset values and no mean.
TEST_F(DisplayTest, MultimeterRowBeforeAnyMultimeterReading)
{
    ShowStatisticsPage();
    DmmValueShown = 2;
    Reading(5, 1);
    Show(false);
    ASSERT_EQ(Cell(2, 6), "2.000  ");
    // Resets the multimeter statistics; the NoReading after it adds no multimeter point.
    window->CrearDMMStatMNClick();
    DmmValueShown = NoReading;
    Show(false);
    // The reset extremes, plus or minus 1e14, and their peak-to-peak of -2e14, in the multimeter
    // format.
    EXPECT_EQ(Cell(1, 6), "100000.000 G");
    EXPECT_EQ(Cell(2, 6), "");
    EXPECT_EQ(Cell(3, 6), "-100000.000 G");
    EXPECT_EQ(Cell(4, 6), "-200000.000 G");
}

TEST_F(DisplayTest, EveryStatisticsColumnIsReadableAtTheDesignWidth)
{
    ShowStatisticsPage();
    // Wide texts: negative and large readings, and the resistance row at its
    // reset values ("100.0T ", "-200.0T "), since none of them gives a load.
    const double readings[][2] = {{0, 0}, {-200, 0.004}, {60, 0.0049}, {0.001, -10.25},
                                  {0.004, 12.5}};
    for (const auto& r : readings) {
        Reading(r[0], r[1]);
        Show(false);
    }
    // The resistance peak-to-peak at its reset value and a -200 V minimum are among the widest
    // cell texts.
    ASSERT_EQ(Cell(4, 3), "-200.0T ");
    ASSERT_EQ(Cell(1, 1), "-200.00 ");
    QTableWidget* grid = window->StatSG;
    // Lets the pending layout run, so that column widths and the viewport are final before they
    // are measured.
    QCoreApplication::processEvents();
    ASSERT_EQ(window->width(), 520);
    int total = 0;
    for (int col = 0; col < grid->columnCount(); ++col) {
        SCOPED_TRACE(col);
        // Each column is at least as wide as its content asks. Together they are no wider than the
        // viewport, so the horizontal scroll bar has no range.
        EXPECT_GE(grid->columnWidth(col),
                  static_cast<QAbstractItemView*>(grid)->sizeHintForColumn(col));
        total += grid->columnWidth(col);
    }
    EXPECT_LE(total, grid->viewport()->width());
    EXPECT_EQ(grid->horizontalScrollBar()->maximum(), 0);
}

TEST_F(DisplayTest, GridAndRunTimeRestWhileAnotherPageIsShown)
{
    ShowStatisticsPage();
    Reading(5, 1);
    Show(false);
    const QString min = Cell(1, 1);
    const QString runtime = window->sruntime->text();
    // With the curve page current, the grid and the run time rest, though the point is still
    // counted.
    window->tabInfo->setCurrentWidget(window->Tabcurve);
    Reading(2, 1);
    // Two minutes pass, which would change the run time if it were updated.
    AdvanceTickClock(120000);
    Show(false);
    EXPECT_EQ(Cell(1, 1), min);
    EXPECT_EQ(window->sruntime->text(), runtime);
    EXPECT_EQ(StatCount, 2);
}

TEST_F(DisplayTest, RunTimeRestartsWithAClear)
{
    ShowStatisticsPage();
    Reading(5, 1);
    // 3 h, 1 min and 1 s in milliseconds.
    AdvanceTickClock(3 * 3600 * 1000 + 61000);
    Show(false);
    EXPECT_EQ(window->sruntime->text(), "3h 1m 1s");
    // The clear takes the current tick as its start, so the run time restarts at 0s.
    window->clearstatmnClick();
    Show(false);
    EXPECT_EQ(window->sruntime->text(), "0s");
    AdvanceTickClock(61000);
    Show(false);
    EXPECT_EQ(window->sruntime->text(), "1m 1s");
}

// Shares a name with the rules file's case type; each is in its own file's unnamed namespace. Only
// the x and width of each QRect are compared.
struct BarCase {
    const char* what;
    double volt, amp;
    QRect volts, amps, watts; // left and width are compared
};

TEST_F(DisplayTest, LoadBars)
{
    // DisplayMaxVolt 30, DisplayMaxAmp 5, DisplayMaxPower 150.
    const BarCase cases[] = {
        {"a load", 15, 2.5, {6, 0, 104, 0}, {6, 0, 104, 0}, {6, 0, 52, 0}},
        {"output off: zero current and power empty their bars", 0, 0, {6, 0, 0, 0},
         {6, 0, 0, 0}, {6, 0, 0, 0}},
        {"a load again", 15, 2.5, {6, 0, 104, 0}, {6, 0, 104, 0}, {6, 0, 52, 0}},
        {"minus the maximum current", 1, -5, {6, 0, 7, 0}, {7, 0, 208, 0}, {208, 0, 7, 0}},
        {"a thousandth of the maximum power below zero", 1, -0.15, {6, 0, 7, 0},
         {208, 0, 7, 0}, {208, 0, 1, 0}},
    };
    // Traced: 15 V and 2.5 A are each half of full scale, giving 104, and 37.5 W of 150 gives 52.
    // At minus the maximum current the current bar is left 7, width 208, and 1 V makes 7 pixels.
    // The -5 W bar is 7 pixels from 208. -0.15 W is a thousandth of 150 and gives 1 pixel at 208.
    for (const BarCase& c : cases) {
        SCOPED_TRACE(c.what);
        Reading(c.volt, c.amp);
        Show(false);
        const std::pair<QWidget*, QRect> bars[] = {
            {window->voltbarp, c.volts}, {window->ampbarp, c.amps}, {window->wattbarp, c.watts}};
        for (const auto& bar : bars) {
            SCOPED_TRACE(bar.first->objectName().toStdString());
            EXPECT_EQ(bar.first->x(), bar.second.x());
            EXPECT_EQ(bar.first->width(), bar.second.width());
        }
    }
}

TEST_F(DisplayTest, LimitFlagsColoursAndStatusText)
{
    // Status 3 sets both cv and cc.
    Reading(5, 1, 3);
    Show();
    EXPECT_FALSE(window->vliml->isHidden());
    EXPECT_FALSE(window->aliml->isHidden());
    EXPECT_EQ(window->volted->palette().color(QPalette::Base), Yellow);
    EXPECT_EQ(window->amped->palette().color(QPalette::Base), Yellow);
    EXPECT_EQ(window->statuslabel->text(), " ERROR");

    // 512 alone clears both limit flags and reddens only the power.
    Reading(5, 1, 512);
    Show();
    EXPECT_TRUE(window->vliml->isHidden());
    EXPECT_TRUE(window->aliml->isHidden());
    EXPECT_EQ(FontColorOf(window->statp), Red);
    EXPECT_EQ(FontColorOf(window->statv), DisplayColor);
    EXPECT_EQ(window->statuslabel->text(), " TEMP");

    // 2048 + 1024 reddens voltage and current, with no status text.
    Reading(5, 1, 2048 + 1024);
    Show();
    EXPECT_EQ(FontColorOf(window->statv), Red);
    EXPECT_EQ(FontColorOf(window->stata), Red);
    EXPECT_EQ(FontColorOf(window->statp), DisplayColor);
    EXPECT_EQ(window->statuslabel->text(), "");
}

TEST_F(DisplayTest, WithoutAFlagTheEditsShowTheirFocusColour)
{
    // With no flag, an edit's base colour comes from its Tag. clDefault falls back to the
    // application palette, and 0 gives black.
    SetTag(window->volted, clDefault);
    SetTag(window->amped, 0);
    Reading(5, 1, 0);
    Show();
    EXPECT_EQ(window->volted->palette().color(QPalette::Base),
              QApplication::palette(window->volted).color(QPalette::Base));
    EXPECT_EQ(window->amped->palette().color(QPalette::Base), QColor(0, 0, 0));
}

TEST_F(DisplayTest, OutputIndicatorIsDrawnOncePerStatusWord)
{
    Reading(5, 1, OutputOnWord);
    Show();
    // The upper-case text and the icon of enabledoutmn mark the output as on.
    EXPECT_EQ(window->OutputMN->text(), "&OUTPUT !");
    EXPECT_EQ(window->OutputMN->icon().cacheKey(), window->enabledoutmn->icon().cacheKey());
    EXPECT_TRUE(OutputShownOn);
    EXPECT_EQ(ColorOf(window->Output), static_cast<TColor>(Tag(window->Output)));
    EXPECT_EQ(window->Output->frameShadow(), QFrame::Raised);
    EXPECT_EQ(LastStatusWord, OutputOnWord);

    // A mark that only a redraw removes.
    window->OutputMN->setText(QStringLiteral("mark"));
    // The status word is unchanged, so the indicator is not redrawn and the mark stays.
    Show();
    EXPECT_EQ(window->OutputMN->text(), "mark");

    // fmConnected with 2 makes the next reading redraw the indicator, even with the same status
    // word.
    Post(fmConnected, 2);
    Show();
    EXPECT_EQ(window->OutputMN->text(), "&OUTPUT !");

    // Status 0 redraws the indicator for the output off.
    Reading(5, 1, 0);
    Show();
    EXPECT_EQ(window->OutputMN->text(), "&output");
    EXPECT_EQ(window->OutputMN->icon().cacheKey(), window->disabledoutmn->icon().cacheKey());
    EXPECT_FALSE(OutputShownOn);
    EXPECT_EQ(window->Output->frameShadow(), QFrame::Sunken);
}

TEST_F(DisplayTest, MultimeterDisplayAndBar)
{
    {
        // The unit and rest texts are written under CommandLock; the numeric fields are set
        // without it.
        std::lock_guard<std::mutex> lock(CommandLock);
        DmmUnitShown = QStringLiteral("V");
        DmmRestShown = QStringLiteral("VOLT:DC,AUTO");
    }
    DmmValueShown = 1.2345;
    DmmRangeShown = 2;
    DmmAutoShown = true;
    Reading(5, 1);
    Show(false);
    // Without the value displays only the bar follows.
    EXPECT_EQ(window->statDMM->text(), "0.000  ");
    // The bar starts at the label's left and is 197 pixels for 1.2345 on range 2.
    EXPECT_EQ(window->dmmBarP->x(), window->statDMM->x());
    EXPECT_EQ(window->dmmBarP->width(), 197);

    Show(true);
    EXPECT_EQ(window->statDMM->text(), "1.2345  V");
    EXPECT_EQ(window->infoDMM->text(), "AUTO");
    EXPECT_EQ(window->dmmstat->text(), "VOLT:DC,AUTO  Range: 2");
    EXPECT_FALSE(window->dmmBarP->isHidden());

    DmmAutoShown = false;
    DmmValueShown = -1;
    Show(true);
    EXPECT_EQ(window->infoDMM->text(), "Manual");
    EXPECT_EQ(window->dmmBarP->width(), 160);
    // A negative value puts the 160-pixel bar against the label's right edge.
    EXPECT_EQ(window->dmmBarP->x(), window->statDMM->x() + window->statDMM->width() - 160);

    // NoReading shows the overload text and hides the bar.
    DmmValueShown = NoReading;
    Show(true);
    EXPECT_EQ(window->statDMM->text(), " << OL >> ");
    EXPECT_TRUE(window->dmmBarP->isHidden());
}

TEST_F(DisplayTest, TaskbarTitleWhileTheOptionIsTicked)
{
    front::SetApplicationTitle(QStringLiteral("before"));
    // 5 V times 2.468 A is 12.34 W.
    Reading(5.0, 2.468);
    Show(false);
    // With the option off, the title stays as it was.
    EXPECT_EQ(front::ApplicationTitle(), "before");
    window->vatittlemn->setChecked(true);
    Show(false);
    EXPECT_EQ(front::ApplicationTitle(), "12.3W 5.0V 2.5A");
}

// What the desktop's task bar reads: the icon name carries the application
// title, and the readings come first in the window's title while asked for;
// the caption stays as it is.
TEST_F(DisplayTest, TheDesktopSeesTheApplicationTitle)
{
    const QString caption = QStringLiteral("Quolt Controller: SPE6103 SN1");
    window->setWindowTitle(caption);
    front::SetApplicationTitle(QStringLiteral("Quolt SPE6103"));
    QWindow* desktop = window->windowHandle();
    ASSERT_NE(desktop, nullptr);
    EXPECT_EQ(window->windowIconText(), "Quolt SPE6103");
    EXPECT_EQ(desktop->title(), caption);

    // The first trigger ticks the option, so readings go into the titles.
    window->vatittlemn->trigger();
    Reading(5.0, 2.468);
    Show(false);
    EXPECT_EQ(window->windowIconText(), "12.3W 5.0V 2.5A");
    EXPECT_EQ(desktop->title(), "12.3W 5.0V 2.5A - " + caption);
    EXPECT_EQ(window->windowTitle(), caption);

    // A new caption keeps the readings in front of it.
    Post(fmLinkEnded);
    EXPECT_EQ(desktop->title(), "12.3W 5.0V 2.5A - Quolt Controller");

    // The second trigger unticks it, and the title and icon text go back to their plain forms.
    window->vatittlemn->trigger();
    EXPECT_EQ(desktop->title(), "Quolt Controller");
    EXPECT_EQ(window->windowIconText(), "Quolt power supply controller");
}

TEST_F(DisplayTest, APendingClearPostsOneClearAtTheEndOfTheNextReading)
{
    FrontMsgSpy spy(window.get());
    Reading(5, 1);
    Show();
    Show();
    // Set between readings, as a request waiting for the next one.
    StatClearPending = true;
    // A missing reading leaves the clear pending and posts nothing.
    Reading(NoReading, 1);
    Show();
    QCoreApplication::processEvents();
    EXPECT_EQ(spy.count(fmClearStatistics), 0);
    EXPECT_TRUE(StatClearPending);

    Reading(5, 1);
    // A full reading takes the pending flag.
    Show();
    EXPECT_FALSE(StatClearPending);
    // The clear is posted, not done inside the reading. It runs only when events are processed, so
    // the count is 0 even though another reading came after the flag was taken.
    Show();
    QCoreApplication::processEvents();
    EXPECT_EQ(spy.count(fmClearStatistics), 1);
    EXPECT_EQ(StatCount, 0);
    // The clear is reported once, as cmStatisticsCleared.
    EXPECT_EQ(sent.count(cmStatisticsCleared), 1);
}

TEST_F(DisplayTest, ADecimalSeparatorOtherThanPointIsPutRight)
{
    FrontMsgSpy spy(window.get());
    // A comma as separator is noticed during the reading. One fmFixDecimalSeparator message is
    // posted, and after processing the separator is back to a point.
    DecimalSeparator = ',';
    Reading(5, 1);
    Show();
    QCoreApplication::processEvents();
    EXPECT_EQ(spy.count(fmFixDecimalSeparator), 1);
    EXPECT_EQ(DecimalSeparator.load(), '.');
}

TEST_F(DisplayTest, ClearingTheMainStatisticsKeepsTheMultimeterAndTheShownResistance)
{
    ShowStatisticsPage();
    Reading(12, 1.5);
    DmmValueShown = 2.5;
    Show();
    const QString dmmRow[] = {Cell(1, 6), Cell(2, 6), Cell(3, 6), Cell(4, 6)};
    // Three ways to clear: the menu action, a double-click on the run time, and the message.
    std::function<void()> triggers[] = {
        [&] { window->clearstatmn->trigger(); },
        [&] { QTest::mouseDClick(window->sruntime, Qt::LeftButton); },
        [&] { Post(fmClearStatistics); },
    };
    for (auto& trigger : triggers) {
        // A point before each clear gives it something to clear. Emptying sent makes the count
        // below see only this clear.
        Show();
        sent.received.clear();
        trigger();
        EXPECT_EQ(StatCount, 0);
        EXPECT_EQ(StatVoltMax, -1e14);
        // The 8 Ohm of 12 V over 1.5 A stays shown.
        EXPECT_EQ(StatOhmLast, 8);
        // Every multimeter point read 2.5, so the sum must stay 2.5 times the count.
        EXPECT_EQ(StatDmmSum, 2.5 * StatDmmCount);
        EXPECT_GT(StatDmmCount, 0);
        EXPECT_EQ(sent.count(cmStatisticsCleared), 1);
        // Without a multimeter value, the redrawn row comes from the kept statistics alone. The
        // value 2.5 is restored for the next loop's point.
        DmmValueShown = NoReading;
        Show();
        DmmValueShown = 2.5;
        const QString after[] = {Cell(1, 6), Cell(2, 6), Cell(3, 6), Cell(4, 6)};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(after[i], dmmRow[i]);
    }
}

TEST_F(DisplayTest, ClearingTheMultimeterStatistics)
{
    ShowStatisticsPage();
    // The menu action, a double-click on statLB, and the message.
    std::function<void()> triggers[] = {
        [&] { window->CrearDMMStatMN->trigger(); },
        [&] { QTest::mouseDClick(window->statLB, Qt::LeftButton); },
        [&] { Post(fmClearDmmStatistics); },
    };
    for (auto& trigger : triggers) {
        DmmValueShown = 1;
        Reading(5, 1);
        Show();
        const qint64 count = StatCount;
        trigger();
        EXPECT_EQ(StatDmmCount, 0);
        EXPECT_EQ(StatDmmMax, -1e14);
        // The main statistics are untouched.
        EXPECT_EQ(StatCount, count);
    }
}

// What the window shows of readings and keeps of them, as one text.
QString DisplayState(TPsuFrontpF& w)
{
    // Collects label texts with their font colours, bar geometry and visibility, edit base
    // colours, flags, the output indicator, the shared globals and the application title. Joining
    // them with '|' lets one comparison cover them all.
    QStringList s;
    for (QLabel* label : {w.statv, w.stata, w.statr, w.statp, w.spointsl, w.psustatusl,
                          w.statuslabel, w.statDMM}) {
        s << label->text() << QString::number(FontColorOf(label), 16);
    }
    for (QWidget* bar : {w.voltbarp, w.ampbarp, w.wattbarp, w.dmmBarP}) {
        const QRect g = bar->geometry();
        s << QStringLiteral("%1,%2 %3x%4 %5").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height())
                 .arg(bar->isHidden());
    }
    for (QLineEdit* edit : {w.volted, w.amped})
        s << edit->palette().color(QPalette::Base).name();
    s << QString::number(w.vliml->isHidden()) << QString::number(w.aliml->isHidden())
      << w.OutputMN->text() << QString::number(ColorOf(w.Output), 16)
      << QString::number(w.Output->frameShadow()) << QString::number(OutputShownOn)
      << QString::number(LastStatusWord) << QString::number(LastCommTime)
      << QString::number(StatCount) << QString::number(StatVoltMax) << QString::number(LogIndex)
      << front::ApplicationTitle();
    return s.join(QLatin1Char('|'));
}

// A batch of readings leaves the window as the same messages one by one do,
// though a reading that a later one follows shows nothing of its own: the
// later one shows over it, or, where it has no reading to show, the earlier
// one's display comes back before anything else runs.
TEST_F(DisplayTest, ABatchOfReadingsShowsWhatTheReadingsOneByOneShow)
{
    constexpr double No = NoReading;
    struct Step {
        qint64 code;
        double volt; // a processed reading's own, a shown reading's published
        qint32 status;
    };
    const struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"readings then a shown one",
         {{fmNewGraphPoint, 0, 0}, {fmProcessReading, 4, 64}, {fmNewGraphPoint, 0, 0},
          {fmProcessReading, 6, 64 + 1}, {fmShowReading, 8, 64 + 2}}},
        {"the shown one without a reading",
         {{fmProcessReading, 4, 64 + 2048}, {fmProcessReading, 6, 64 + 1}, {fmShowReading, No, 0}}},
        {"the last processed one without a reading",
         {{fmProcessReading, 5, 64}, {fmProcessReading, No, 0}}},
        {"a graph point last", {{fmProcessReading, 5, 1}, {fmNewGraphPoint, 0, 0}}},
        {"another message between",
         {{fmProcessReading, 3, 0}, {fmShowCursorText, 0, 0}, {fmProcessReading, 9, 64}}},
        {"the output on, off and on",
         {{fmProcessReading, 5, 64}, {fmProcessReading, 5, 0}, {fmShowReading, 5, 64}}},
        {"the output off at the end",
         {{fmProcessReading, 5, 64}, {fmProcessReading, 5, 0}, {fmProcessReading, 5, 0}}},
    };
    // Logs every processed point, as in AReadingThatWaitedIsProcessedAsItWasTaken.
    SetTag(window->connectmi, 1);
    SaveMeasEvery = 0;
    // Puts the title into the compared state.
    window->vatittlemn->setChecked(true);
    // Empties the queue, so each case sees only its own readings.
    ClearPublishedReadings();
    // Clears both statistics and shows a 1 V reading with bit 512 and time 70, so that whatever a
    // case fails to redraw differs from what it should show. The log index is reset too.
    const auto start = [&] {
        window->clearstatmnClick();
        window->CrearDMMStatMNClick();
        Reading(1, 0.5, 64 + 512);
        Show(true, 70);
        LastLogTick = 0;
        LogIndex = -1;
    };
    // A shown reading writes the published globals, and a processed one is queued with the current
    // tick. Other codes queue nothing.
    const auto queue = [](const Step& step) {
        if (step.code == fmShowReading) {
            Reading(step.volt, 0.25, step.status);
        } else if (step.code == fmProcessReading) {
            PublishedReading r;
            r.volt = step.volt;
            r.amp = 0.25;
            r.filteredAmp = 0.25;
            r.status = step.status;
            r.tick = TickCount64();
            ASSERT_TRUE(QueuePublishedReading(r));
        }
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        for (const Step& step : c.steps) {
            queue(step);
            // Each message is posted and handled before the next step, with communication time 81.
            Post(step.code, 81);
        }
        const QString oneByOne = DisplayState(*window);

        start();
        std::vector<QueuedMessage> batch;
        for (const Step& step : c.steps) {
            // The published reading is the last shown one's, as the link
            // leaves it when it posts the batch.
            if (step.code != fmShowReading)
                queue(step);
            batch.push_back({step.code, 81});
        }
        for (const Step& step : c.steps) {
            // The shown reading's values are set only after every processing reading is queued.
            if (step.code == fmShowReading)
                queue(step);
        }
        // The whole batch is posted at once and handled in a single processEvents.
        ASSERT_TRUE(PostMessages(MainHandle, FrontMsg, batch));
        QCoreApplication::processEvents();
        // Compared as std::string, so that a failure prints both states.
        EXPECT_EQ(DisplayState(*window).toStdString(), oneByOne.toStdString());
    }
}

TEST_F(DisplayTest, ReadingMessages)
{
    Reading(12, 1.5);
    Post(fmShowReading, 123);
    EXPECT_EQ(window->statv->text(), "12.000V");
    // Status 64 shows as 40 hexadecimal, and the message's 123 as the communication time.
    EXPECT_EQ(window->psustatusl->text(), "40 HEX;   123 -1.00 ms ");
    EXPECT_EQ(LastCommTime, 123);

    // The processing message shows the last communication time, not its own,
    // and leaves the value displays alone.
    Reading(6, 1.5);
    Post(fmProcessReading, 999);
    EXPECT_EQ(window->psustatusl->text(), "40 HEX;   123 -1.00 ms ");
    EXPECT_EQ(window->statv->text(), "12.000V");
    // The processing message counts its reading without updating the labels: the earlier shown
    // reading plus this one make 2.
    EXPECT_EQ(StatCount, 2);
}

} // namespace
