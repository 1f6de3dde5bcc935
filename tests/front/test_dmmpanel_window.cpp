// The multimeter page of the main window without a link: what its controls
// put into the link's command slot, and how the page follows the function and
// range that the instrument reports.
#include "frontfixture.h"

#include "foundation/msgcodes.h"
#include "foundation/qocommon.h"
#include "front/qofront.h"
#include "front/radiogroup.h"
#include "front/widgetprops.h"
#include "link/qonet.h"
#include "support/testhelpers.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <mutex>
#include <optional>

namespace {

// A snapshot of the link's command slot. The write counter tells apart two writes of the same code
// and text, which comparing the text alone could not.
struct Slot {
    quint64 writes;
    qint32 code;
    QString text;
};

// Reads the three globals under CommandLock, so all three come from the same write.
Slot SlotNow()
{
    std::lock_guard<std::mutex> lock(CommandLock);
    return {CommandSlotWrites, PendingCommand, PendingCommandText};
}

// Records the FrontMsg codes the window receives with the command slot as it
// stands at that moment, and swallows the multimeter statistics countdown,
// whose 401 passes of 5 ms each would only slow the tests down.
class PanelSpy : public QObject {
public:
    // Filters every event sent to the window from construction on. The filter goes when the spy is
    // destroyed, since Qt drops filters of deleted objects.
    explicit PanelSpy(QObject* window) { window->installEventFilter(this); }

    // One FrontMsg as delivered: wparam as the code, lparam as the argument, and the slot as it
    // stood at delivery. This lets a test look back at the slot in the middle of a sequence.
    struct Seen {
        qint64 code;
        qint64 arg;
        Slot slot;
    };
    std::vector<Seen> seen;

    int count(qint64 code) const
    {
        return int(std::count_if(seen.begin(), seen.end(),
                                 [code](const Seen& s) { return s.code == code; }));
    }
    // The earliest message with that code, or nullopt. Tests call -> on it only after asserting
    // the count.
    std::optional<Seen> first(qint64 code) const
    {
        for (const Seen& s : seen) {
            if (s.code == code)
                return s;
        }
        return std::nullopt;
    }

protected:
    // Every FrontMsg is recorded, the statistics clear included. Returning true only for
    // fmDelayedDmmStatClear stops that one from reaching the window, so its countdown never runs;
    // all other messages pass through.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != static_cast<QEvent::Type>(FrontMsg))
            return false;
        auto* m = static_cast<WindowMessage*>(event);
        seen.push_back({m->wparam(), m->lparam(), SlotNow()});
        return m->wparam() == fmDelayedDmmStatClear;
    }
};

// The window with the multimeter page current, its thermistor and filter items shown, and no link
// running. The command slot is read directly instead of through an instrument.
class DmmPanelTest : public FrontTest {
protected:
    void SetUp() override
    {
        FrontTest::SetUp();
        // The slot is set to lcMeasure with an empty text before the window exists, so each test
        // starts from a known code and any command the window queues shows as a change.
        WriteCommandSlot(lcMeasure, QString());
        CreateWindow();
        window->tabInfo->setTabVisible(window->tabInfo->indexOf(window->tabdmm), true);
        window->tabInfo->setCurrentWidget(window->tabdmm);
        window->ThermistorCalcMN->setVisible(true);
        window->DMMfiltMN->setVisible(true);
        // Delivers what creation and the tab switch posted before the spy exists, so those
        // messages are not counted by any test.
        QCoreApplication::processEvents();
        spy = std::make_unique<PanelSpy>(window.get());
        // The baseline that SlotWrites counts from.
        before = SlotNow();
    }

    void TearDown() override
    {
        // The spy goes first, so it no longer filters the window while the base fixture tears it
        // down.
        spy.reset();
        FrontTest::TearDown();
    }

    // A reading as the link publishes it, shown with the value displays.
    void Report(int function, double range, double value = 1.0)
    {
        // The three shown values are set first, because ShowMeasurement reads them as the link
        // would have published them.
        DmmFunctionShown = function;
        DmmRangeShown = range;
        DmmValueShown = value;
        window->ShowMeasurement(true, 85);
    }

    // Counts writes since SetUp, not code changes. A write that leaves the slot as it was still
    // counts.
    int SlotWrites() const { return int(SlotNow().writes - before.writes); }

    std::unique_ptr<PanelSpy> spy;
    Slot before;
};

// Each function click writes the slot once with lcCommandLines and the item's command. It also
// schedules one statistics clear whose countdown starts at 400.
TEST_F(DmmPanelTest, FunctionClickQueuesItsCommandAndSchedulesTheStatisticsClear)
{
    const char* const commands[] = {
        "func:volt:dc", "func:volt:ac", "func:curr:dc", "func:curr:ac",
        "func:res",     "func:cap",     "func:diod",    "func:cont",
    };
    // Runs from 7 down to 0, with the messages and write count taken fresh for each click.
    for (int item = 7; item >= 0; --item) {
        SCOPED_TRACE(item);
        spy->seen.clear();
        const quint64 writes = SlotNow().writes;
        ClickRadioItem(window->dmmFuncRG, item);
        const Slot slot = SlotNow();
        EXPECT_EQ(slot.writes, writes + 1);
        EXPECT_EQ(slot.code, lcCommandLines);
        EXPECT_EQ(slot.text, QString::fromLatin1(commands[item]));
        ASSERT_EQ(spy->count(fmDelayedDmmStatClear), 1);
        EXPECT_EQ(spy->first(fmDelayedDmmStatClear)->arg, 400);
    }
    // The function shown changes only when the instrument reports it.
    EXPECT_EQ(DmmFunctionShown, 0);
}

// A Tag of 1 on a group suppresses its clicks: nothing is written and no clear is scheduled.
TEST_F(DmmPanelTest, SuppressedClicksDoNothing)
{
    SetTag(window->dmmFuncRG, 1);
    ClickRadioItem(window->dmmFuncRG, 4);
    SetTag(window->dmmRangRG, 1);
    ClickRadioItem(window->dmmRangRG, 2);
    EXPECT_EQ(SlotWrites(), 0);
    EXPECT_EQ(spy->count(fmDelayedDmmStatClear), 0);
}

// The range command follows DmmFunctionShown, not the function group's selection. LoadDmmRangeList
// first puts up that function's list so the clicked item exists. For -1 the list is not replaced,
// and nothing is queued.
TEST_F(DmmPanelTest, RangeClickSendsTheCommandOfTheReportedFunction)
{
    const struct {
        int function;
        int item;
        bool highest;
        const char* command; // nullptr: nothing queued
    } cases[] = {
        {0, 0, true, "volt:dc:rang 1000\nvolt:dc:rang:auto on\n\n"},
        {0, 0, false, "volt:dc:rang:auto on"},
        {1, 5, true, "volt:ac:rang 750"},
        {2, 0, true, "curr:dc:rang 200e-3"},
        {4, 0, false, "res:rang:auto on\n\n"},
        {4, 3, true, "res:rang 20e3"},
        {-1, 1, true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.function << " item " << c.item << " " << c.highest);
        window->LoadDmmRangeList(c.function);
        DmmFunctionShown = c.function;
        VoltAutoRangeHighest = c.highest;
        const quint64 writes = SlotNow().writes;
        ClickRadioItem(window->dmmRangRG, c.item);
        const Slot slot = SlotNow();
        if (!c.command) {
            EXPECT_EQ(slot.writes, writes);
            continue;
        }
        EXPECT_EQ(slot.writes, writes + 1);
        EXPECT_EQ(slot.code, lcCommandLines);
        EXPECT_EQ(slot.text, QString::fromLatin1(c.command));
    }
    // Range clicks, unlike function clicks, never schedule the statistics clear.
    EXPECT_EQ(spy->count(fmDelayedDmmStatClear), 0);
}

// A range chosen before the instrument reports a new function goes out for
// the function it still reports.
TEST_F(DmmPanelTest, RangeRightAfterAFunctionChangeIsForTheOldFunction)
{
    // The instrument reports DC voltage in its 2 range.
    Report(0, 2);
    ClickRadioItem(window->dmmFuncRG, 4);
    ClickRadioItem(window->dmmRangRG, 1);
    // The resistance click leaves DmmFunctionShown at 0 and the voltage list up, so item 1 gives
    // the voltage 200m command.
    EXPECT_EQ(SlotNow().text, "volt:dc:rang 200e-3");
}

// Each row changes the reported range, so the list is replaced every time. The selection, enabled
// state, LastDmmRange and function group all follow the report.
TEST_F(DmmPanelTest, ReportedRangeSelectsItsItemInTheFunctionsList)
{
    const struct {
        int function;
        double range;
        const char* items;
        int selected;
        bool enabled;
    } cases[] = {
        {0, 2, "Auto,200m,2,20,200,1000,Min,Max", 2, true},
        {1, 0.2, "Auto,200m,2,20,200,750,Min,Max", 1, true},
        {2, 10, "200m,10,Min,Max", 1, true},
        {3, 0.2, "200m,10,Min,Max", 0, true},
        {4, 201, "Auto,200,2k,20k,200k,2M,20M,100M,Min,Max", 1, true},
        {5, 2e-7, "Auto,2n,20n,200n,2\u00b5,20\u00b5,200\u00b5,2m,10m,Min,Max", 3, false},
        {6, 2.01, "Fixed 2V", 0, false},
        {0, 20, "Auto,200m,2,20,200,1000,Min,Max", 3, true},
        {7, 200.1, "Fixed 200\u03a9 / Beep < 50\u03a9", 0, false},
        // No item for the range: the new list shows none selected.
        {4, -1, "Auto,200,2k,20k,200k,2M,20M,100M,Min,Max", -1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.function << " " << c.range);
        Report(c.function, c.range);
        EXPECT_EQ(window->dmmRangRG->items().join(QLatin1Char(',')), QString::fromUtf8(c.items));
        EXPECT_EQ(window->dmmRangRG->itemIndex(), c.selected);
        EXPECT_EQ(window->dmmRangRG->isEnabled(), c.enabled);
        EXPECT_EQ(LastDmmRange, c.range);
        EXPECT_EQ(window->dmmFuncRG->itemIndex(), c.function);
        // Both tags must be back at 0, since a leftover 1 would swallow the user's next click, as
        // in SuppressedClicksDoNothing.
        EXPECT_EQ(Tag(window->dmmRangRG), 0);
        EXPECT_EQ(Tag(window->dmmFuncRG), 0);
    }
    // Following the instrument sends nothing back to it.
    EXPECT_EQ(SlotWrites(), 0);
}

TEST_F(DmmPanelTest, CapacitanceRangesCannotBeChosen)
{
    // 2e-8 is item 2 of the capacitance list, and capacitance disables the group.
    Report(5, 2e-8);
    EXPECT_EQ(window->dmmRangRG->items().size(), 11);
    EXPECT_FALSE(window->dmmRangRG->isEnabled());
    // A click on the disabled group changes neither the selection nor the slot.
    ClickRadioItem(window->dmmRangRG, 4);
    EXPECT_EQ(window->dmmRangRG->itemIndex(), 2);
    EXPECT_EQ(SlotWrites(), 0);
}

// The list follows the reported range, not the function: a new function with
// the same range value keeps the old list until the range changes.
TEST_F(DmmPanelTest, ListIsReplacedOnlyWhenTheRangeChanges)
{
    Report(0, 2);
    // Same range as before: the 8-item voltage list stays, though the function group already shows
    // diode.
    Report(6, 2);
    EXPECT_EQ(window->dmmRangRG->items().size(), 8);
    EXPECT_EQ(window->dmmFuncRG->itemIndex(), 6);
    // 2.01 differs from 2, so now the fixed diode list replaces it.
    Report(6, 2.01);
    EXPECT_EQ(window->dmmRangRG->items(), QStringList{"Fixed 2V"});
}

TEST_F(DmmPanelTest, FunctionGroupFollowsTheInstrument)
{
    Report(5, 2e-7);
    EXPECT_EQ(window->dmmFuncRG->itemIndex(), 5);
    // An unknown function clears the function group's selection.
    Report(-1, 2e-7);
    EXPECT_EQ(window->dmmFuncRG->itemIndex(), -1);
    // An overload shows no value and leaves the groups as they are.
    Report(4, 20000, NoReading);
    EXPECT_EQ(window->dmmFuncRG->itemIndex(), -1);
    EXPECT_EQ(window->statDMM->text(), " << OL >> ");
    EXPECT_EQ(SlotWrites(), 0);
}

TEST_F(DmmPanelTest, ThermistorOnlyInTheTwoKToTwoHundredKRanges)
{
    // 20000 is item 3 of the resistance list, one of the ranges that allow the thermistor.
    Report(4, 20000);
    EXPECT_EQ(window->dmmRangRG->itemIndex(), 3);
    ASSERT_TRUE(window->ThermistorCalcMN->isEnabled());
    window->ThermistorCalcMN->trigger();
    EXPECT_TRUE(window->ThermistorCalcMN->isChecked());
    EXPECT_TRUE(ThermistorMode);
    // Entering the mode schedules the statistics clear with a countdown of 20, not the 400 of a
    // function click.
    ASSERT_TRUE(WaitUntil([&] { return spy->count(fmDelayedDmmStatClear) == 1; }));
    EXPECT_EQ(spy->first(fmDelayedDmmStatClear)->arg, 20);

    Report(4, 200000);
    EXPECT_TRUE(ThermistorMode);
    EXPECT_TRUE(window->ThermistorCalcMN->isChecked());

    // 2M is outside the thermistor ranges: the item is disabled and unchecked, and the mode ends.
    Report(4, 2000000);
    EXPECT_EQ(window->dmmRangRG->itemIndex(), 5);
    EXPECT_FALSE(window->ThermistorCalcMN->isEnabled());
    EXPECT_FALSE(window->ThermistorCalcMN->isChecked());
    EXPECT_FALSE(ThermistorMode);

    // Back in 2k the item is allowed again, but the mode is not resumed by itself.
    Report(4, 2000);
    EXPECT_TRUE(window->ThermistorCalcMN->isEnabled());
    EXPECT_FALSE(ThermistorMode);
    // Two triggers turn the mode on and then off again.
    window->ThermistorCalcMN->trigger();
    window->ThermistorCalcMN->trigger();
    EXPECT_FALSE(ThermistorMode);
}

// In the thermistor mode every value outside the thermistor's window is no
// reading, those of another function included; the range that function
// reports still ends the mode. An overload, which reports no range, does not.
TEST_F(DmmPanelTest, ThermistorModeEndsInAnotherRangeAlsoWithoutAReading)
{
    Report(4, 20000);
    window->ThermistorCalcMN->trigger();
    ASSERT_TRUE(ThermistorMode);
    // -1 without a reading is not followed, and the same 20000 without a reading is no change, so
    // the mode holds through both.
    Report(4, -1, NoReading);
    Report(4, 20000, NoReading);
    EXPECT_TRUE(ThermistorMode);
    EXPECT_TRUE(window->ThermistorCalcMN->isChecked());

    // A changed range is followed without a reading. The capacitance list comes up with 2e-7 at
    // item 3, the group disabled, and the mode ended.
    Report(5, 2e-7, NoReading);
    EXPECT_EQ(window->statDMM->text(), " << OL >> ");
    EXPECT_FALSE(ThermistorMode);
    EXPECT_FALSE(window->ThermistorCalcMN->isChecked());
    EXPECT_FALSE(window->ThermistorCalcMN->isEnabled());
    EXPECT_EQ(window->dmmRangRG->items().size(), 11);
    EXPECT_EQ(window->dmmRangRG->itemIndex(), 3);
    EXPECT_FALSE(window->dmmRangRG->isEnabled());
    EXPECT_EQ(LastDmmRange, 2e-7);
    EXPECT_EQ(SlotWrites(), 0);
}

TEST_F(DmmPanelTest, GraphFilterItemSetsTheFilter)
{
    // Each trigger toggles the item and DmmGraphFilter with it.
    window->DMMfiltMN->trigger();
    EXPECT_TRUE(window->DMMfiltMN->isChecked());
    EXPECT_TRUE(DmmGraphFilter);
    window->DMMfiltMN->trigger();
    EXPECT_FALSE(DmmGraphFilter);
}

TEST_F(DmmPanelTest, ZeroToggleTakesTheShownReading)
{
    // Rows run in order, each pair a press then a release of the toggle. The zero taken is the
    // shown value over the multiplier, negated: 7 with 2 gives -3.5. The release always sets the
    // zero back to 0.
    const struct {
        double shown;
        double multiplier;
        bool down;    // after the click
        double zero;
        bool showsMath;
    } cases[] = {
        {1.234, 1.0, true, -1.234, true},
        {1.234, 1.0, false, 0.0, true},
        // With a multiplier the zero is the reading before it.
        {7.0, 2.0, true, -3.5, true},
        {7.0, 2.0, false, 0.0, true},
        // An overload gives nothing to take; the toggle comes back up.
        {double(NoReading), 1.0, false, 0.0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.shown << " " << c.multiplier << " " << c.down);
        DmmValueShown = c.shown;
        DmmMultiplier = c.multiplier;
        // Cleared per row, so each row counts only its own cmShowDmmMath.
        sent.received.clear();
        QTest::mouseClick(window->dmmZeroTB, Qt::LeftButton);
        EXPECT_EQ(window->dmmZeroTB->isChecked(), c.down);
        EXPECT_DOUBLE_EQ(DmmZero, c.zero);
        // The math display is waited for, not checked at once. For the overload row a count of 0
        // holds at once.
        EXPECT_TRUE(WaitUntil([&] { return sent.count(cmShowDmmMath) == (c.showsMath ? 1 : 0); }));
    }
    // A Tag of 1 on the toggle suppresses the click: with 2.0 shown the zero stays 0. The tag is
    // then set back.
    SetTag(window->dmmZeroTB, 1);
    DmmValueShown = 2.0;
    QTest::mouseClick(window->dmmZeroTB, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(DmmZero, 0.0);
    SetTag(window->dmmZeroTB, 0);
}

TEST_F(DmmPanelTest, EnteringThePageSyncsTheZeroToggle)
{
    // Leaves the page first. The wait lets the messages of that switch pass before the list is
    // cleared.
    window->tabInfo->setCurrentWidget(window->Tabstatistic);
    QTest::qWait(50);
    spy->seen.clear();
    // The zero is changed while the page is away, so the toggle still shows the old state.
    DmmZero = -0.5;
    window->tabInfo->setCurrentWidget(window->tabdmm);
    // Entering the page posts fmSyncDmmZero with argument 0. The non-zero zero then puts the
    // toggle down.
    ASSERT_TRUE(WaitUntil([&] { return spy->count(fmSyncDmmZero) == 1; }));
    EXPECT_EQ(spy->first(fmSyncDmmZero)->arg, 0);
    EXPECT_TRUE(window->dmmZeroTB->isChecked());
}

TEST_F(DmmPanelTest, RangeIndicatorClickShowsAndHidesTheReplyText)
{
    // The reply text starts hidden; each click on the range indicator flips it.
    ASSERT_TRUE(window->dmmstat->isHidden());
    QTest::mouseClick(window->infoDMM, Qt::LeftButton);
    EXPECT_FALSE(window->dmmstat->isHidden());
    QTest::mouseClick(window->infoDMM, Qt::LeftButton);
    EXPECT_TRUE(window->dmmstat->isHidden());
}

// After identification: the function goes out at once, the range after the
// 21 passes of the range countdown.
TEST_F(DmmPanelTest, RestoreSendsTheFunctionThenTheRange)
{
    // With the auto flag, resistance and voltage get their auto text and select Auto. Current has
    // no Auto item, so the saved range 1 goes out. Capacitance gets only its function, with item 3
    // selected. Function -1 sends nothing and selects nothing. The voltage row expects the text
    // that DmmRangeCommand gives with the highest-range option on.
    const struct {
        int function;
        int range;
        bool autoRange;
        const char* functionCommand; // nullptr: nothing queued
        const char* rangeCommand;
        int selectedRange;
    } cases[] = {
        {4, 3, true, "func:res", "res:rang:auto on\n\n", 0},
        {4, 3, false, "func:res", "res:rang 20e3", 3},
        {2, 1, true, "func:curr:dc", "curr:dc:rang 10", 1},
        {0, 5, true, "func:volt:dc", "volt:dc:rang 1000\nvolt:dc:rang:auto on\n\n", 0},
        {5, 3, false, "func:cap", nullptr, 3},
        {-1, -1, true, nullptr, nullptr, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.function << " " << c.range << " " << c.autoRange);
        SavedDmmFunction = c.function;
        SavedDmmRange = c.range;
        SavedDmmAuto = c.autoRange;
        // Reset per row, because the restore sets it to the saved function.
        DmmFunctionShown = 0;
        spy->seen.clear();
        const Slot start = SlotNow();

        PostMessage(MainHandle, FrontMsg, fmRestoreDmmFunction, 0);
        // fmRestoreDmmRange ends the countdown. The extra processEvents lets its handler finish
        // writing the slot.
        ASSERT_TRUE(WaitUntil([&] { return spy->count(fmRestoreDmmRange) == 1; }));
        QCoreApplication::processEvents();

        // The countdown starts at 20 and counts down to 0, making 21 passes.
        EXPECT_EQ(spy->count(fmDelayedDmmRange), 21);
        // Asserted for every row, the -1 row included, although that row writes no function
        // command.
        ASSERT_EQ(spy->count(fmDelayedDmmStatClear), 1);
        EXPECT_EQ(spy->first(fmDelayedDmmStatClear)->arg, 400);
        EXPECT_EQ(spy->first(fmDelayedDmmRange)->arg, 20);
        // What the slot held while the range countdown ran.
        const Slot duringCountdown = spy->first(fmDelayedDmmRange)->slot;
        const int functionWrites = c.functionCommand ? 1 : 0;
        EXPECT_EQ(duringCountdown.writes, start.writes + functionWrites);
        if (c.functionCommand) {
            EXPECT_EQ(duringCountdown.text, QString::fromLatin1(c.functionCommand));
        }
        const Slot end = SlotNow();
        // At the end, one write more than during the countdown, and only where a range command
        // exists.
        EXPECT_EQ(end.writes, start.writes + functionWrites + (c.rangeCommand ? 1 : 0));
        if (c.rangeCommand) {
            EXPECT_EQ(end.code, lcCommandLines);
            EXPECT_EQ(end.text, QString::fromLatin1(c.rangeCommand));
        }
        EXPECT_EQ(window->dmmFuncRG->itemIndex(), c.function);
        EXPECT_EQ(window->dmmRangRG->itemIndex(), c.selectedRange);
        EXPECT_EQ(DmmFunctionShown, c.function);
    }
}

} // namespace
