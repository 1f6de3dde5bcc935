// The adjustment page driven through its edits.
#include "comm/commfixture.h"

#include "foundation/msgcodes.h"
#include "foundation/qocommon.h"
#include "platform/numtext.h"
#include "support/testhelpers.h"

#include <QTest>

#include <mutex>

namespace {

// Highlighting is judged by the caption's WindowText color alone.
QColor CaptionColor(const QLabel* caption)
{
    return caption->palette().color(QPalette::WindowText);
}

} // namespace

class AdjustmentTest : public CommWindowTest {
protected:
    void SetUp() override
    {
        CommWindowTest::SetUp();
        // The adjustment page is made current first; the save interval caption's color then serves
        // as the unmarked reference.
        window->compc->setCurrentWidget(window->SetTS);
        defaultColor = CaptionColor(window->saveveryedLabel);
    }

    void enter(QLineEdit* edit, const QString& typed)
    {
        typeInto(edit, typed);
        pressEnter(edit);
    }

    bool highlighted(QLineEdit* edit) const
    {
        // highlighted and plain are checked separately, so a caption in some third color fails
        // both.
        return CaptionColor(window->EditCaption(edit)) == ToQColor(HighlightColor);
    }

    bool plain(QLineEdit* edit) const
    {
        return CaptionColor(window->EditCaption(edit)) == defaultColor;
    }

    QColor defaultColor;
};

TEST_F(AdjustmentTest, ShowRefreshesTheIntervalsAndTheMultimeterFields)
{
    const struct {
        qint32 save;
        qint32 graph;
        bool dmm;
        const char* saveText;
        const char* graphText;
    } cases[] = {
        {-1, 25, true, "Disabled", "25 ms"},
        {-3, 40, false, "Disabled", "40 ms"},
        {0, 1000, true, "0s", "1000 ms"},
        {3600, 100, false, "1h 0m", "100 ms"},
    };
    // The window is hidden and shown around each change because showing it refreshes the fields
    // from the globals. Negative save values show "Disabled", 0 shows "0s" and 3600 shows "1h 0m".
    for (const auto& c : cases) {
        window->hide();
        SaveMeasEvery = c.save;
        GraphAddEvery = c.graph;
        HasDmm = c.dmm;
        window->show();
        EXPECT_EQ(window->saveveryed->text(), QString::fromLatin1(c.saveText));
        EXPECT_EQ(window->AddGraphDelay->text(), QString::fromLatin1(c.graphText));
        for (QLineEdit* edit : {window->DmmZeroLE, window->DmmXmLE, window->DmmBlusLE,
                                window->dmmMathUnitLE}) {
            // The four multimeter edits and their captions are hidden exactly when HasDmm is
            // false; the save interval edit is always visible.
            EXPECT_EQ(edit->isHidden(), !c.dmm) << edit->objectName().toStdString();
            EXPECT_EQ(window->EditCaption(edit)->isHidden(), !c.dmm);
        }
        EXPECT_FALSE(window->saveveryed->isHidden());
    }
}

TEST_F(AdjustmentTest, SaveIntervalTakesEffectOnEnter)
{
    const struct {
        const char* typed;
        qint32 seconds;
        const char* shown;
    } cases[] = {
        {"-1", -1, "Disabled"},
        {"5-", -1, "Disabled"},
        {"Disabled", -3, "0s"},
        {"90", 90, "1m 30s"},
        {"1h", 3600, "1h 0m"},
    };
    for (const auto& c : cases) {
        // Reset to 10 each case so that a change can only come from this Enter. "-1" and "5-" give
        // -1 and "Disabled"; the text "Disabled" gives -3, shown as "0s"; "90" gives "1m 30s".
        SaveMeasEvery = 10;
        typeInto(window->saveveryed, QString::fromLatin1(c.typed));
        EXPECT_EQ(SaveMeasEvery.load(), 10) << "before Enter: " << c.typed;
        pressEnter(window->saveveryed);
        EXPECT_EQ(SaveMeasEvery.load(), c.seconds) << c.typed;
        EXPECT_EQ(window->saveveryed->text(), QString::fromLatin1(c.shown)) << c.typed;
    }
    // A text that is no duration keeps saving off; the next show says so.
    enter(window->saveveryed, QStringLiteral("Disabled"));
    EXPECT_EQ(window->saveveryed->text(), QStringLiteral("0s"));
    // The reshow turns the stored -3 into "Disabled", since negative values are shown that way.
    window->hide();
    window->show();
    EXPECT_EQ(window->saveveryed->text(), QStringLiteral("Disabled"));
}

TEST_F(AdjustmentTest, GraphIntervalTakesEffectOnEnter)
{
    const struct {
        const char* typed;
        qint32 ms;
    } cases[] = {{"10 ms", 25}, {"100", 100}, {"", 25}, {"x5", 25}, {" 50", 25}, {"-80", 25},
                 {"99999999999", 25}};
    // Only "100" is accepted. Every other text, the one with a leading space, the negative one and
    // the overlong one included, leaves 25, and the edit is rewritten from the stored value as "%d
    // ms".
    for (const auto& c : cases) {
        enter(window->AddGraphDelay, QString::fromLatin1(c.typed));
        EXPECT_EQ(GraphAddEvery.load(), c.ms) << c.typed;
        EXPECT_EQ(window->AddGraphDelay->text(), Format(QStringLiteral("%d ms"), {c.ms}));
    }
}

TEST_F(AdjustmentTest, MultimeterNumbersAreFilteredAsTyped)
{
    // The comma becomes a dot and the unit and stray characters are dropped, while "-3e-3" stays
    // whole as a number in exponent form.
    typeInto(window->DmmXmLE, QStringLiteral("1,5 V;x"));
    EXPECT_EQ(window->DmmXmLE->text(), QStringLiteral("1.5"));
    typeInto(window->DmmZeroLE, QStringLiteral("-3e-3"));
    EXPECT_EQ(window->DmmZeroLE->text(), QStringLiteral("-3e-3"));
    EXPECT_EQ(DmmMultiplier.load(), 1.0); // nothing happens before Enter
}

TEST_F(AdjustmentTest, MultimeterMathValuesAndTheirMarks)
{
    struct Case {
        QLineEdit* edit;
        const char* typed;
        // Points at the global that the edit under test writes, so a single case table covers all
        // three fields.
        std::atomic<double>* value;
        double expected;
        const char* shown;
        bool marked;
        bool mathActive;
    };
    // 2.5 and 0.5 mark their captions and turn math on; a nonzero zero marks its caption but
    // leaves math off. Texts that are no number fall back to 1 or 0, and 1.000000001 is stored as
    // typed yet neither marks nor turns math on.
    const Case cases[] = {
        {window->DmmXmLE, "2.5", &DmmMultiplier, 2.5, "2.5", true, true},
        {window->DmmXmLE, "1e", &DmmMultiplier, 1.0, "1", false, false}, // no number
        {window->DmmXmLE, "1.000000001", &DmmMultiplier, 1.000000001, "1.000000001", false, false},
        {window->DmmBlusLE, "0.5", &DmmOffset, 0.5, "0.5", true, true},
        {window->DmmBlusLE, "--", &DmmOffset, 0.0, "0", false, false},
        {window->DmmZeroLE, "-0.0031", &DmmZero, -0.0031, "-0.0031", true, false},
        {window->DmmZeroLE, "0", &DmmZero, 0.0, "0", false, false},
    };
    for (const Case& c : cases) {
        // Cleared each case, so the wait below shows that each Enter posts exactly one sync, with
        // argument 0.
        front->posts.clear();
        enter(c.edit, QString::fromLatin1(c.typed));
        const std::string name = c.edit->objectName().toStdString() + " " + c.typed;
        EXPECT_EQ(c.value->load(), c.expected) << name;
        EXPECT_EQ(c.edit->text(), QString::fromLatin1(c.shown)) << name;
        EXPECT_EQ(highlighted(c.edit), c.marked) << name;
        EXPECT_EQ(plain(c.edit), !c.marked) << name;
        EXPECT_EQ(DmmMathActive.load(), c.mathActive) << name;
        ASSERT_TRUE(WaitUntil([&] { return front->count(fmSyncDmmZero) == 1; })) << name;
        EXPECT_EQ(front->posts.back().arg, 0);
    }
}

TEST_F(AdjustmentTest, ReplacementUnitKeepsFiveBytesAndMakesNoMathByItself)
{
    enter(window->dmmMathUnitLE, QStringLiteral("\u00b5ABCDE")); // the edit keeps 5 characters
    // µABC is five bytes in UTF-8, µ taking two, while the edit itself holds five characters.
    EXPECT_EQ(window->dmmMathUnitLE->text(), QStringLiteral("\u00b5ABCD"));
    {
        // The override is read under CommandLock, which SetUp also takes to reset it.
        std::lock_guard<std::mutex> lock(CommandLock);
        EXPECT_EQ(DmmUnitOverride.text(), QStringLiteral("\u00b5ABC"));
    }
    EXPECT_TRUE(highlighted(window->dmmMathUnitLE));
    EXPECT_FALSE(DmmMathActive);
    EXPECT_TRUE(WaitUntil([&] { return front->count(fmSyncDmmZero) == 1; }));

    // An empty unit clears the override and removes the mark.
    enter(window->dmmMathUnitLE, QString());
    EXPECT_TRUE(plain(window->dmmMathUnitLE));
    std::lock_guard<std::mutex> lock(CommandLock);
    EXPECT_TRUE(DmmUnitOverride.isEmpty());
}

TEST_F(AdjustmentTest, ShowDmmMathMessageShowsValuesSetElsewhere)
{
    DmmZero = -0.0031; // as the multimeter zero toggle sets it
    DmmMultiplier = 1e20;
    // The globals are set directly and the message is posted, so the test waits for the sync post
    // before reading the fields. 1e20 is shown as "1E20".
    PostMessage(CommHandle, CommMsg, cmShowDmmMath, 0);
    ASSERT_TRUE(WaitUntil([&] { return front->count(fmSyncDmmZero) == 1; }));
    EXPECT_EQ(window->DmmZeroLE->text(), QStringLiteral("-0.0031"));
    EXPECT_EQ(window->DmmXmLE->text(), QStringLiteral("1E20"));
    EXPECT_TRUE(highlighted(window->DmmZeroLE));
    EXPECT_TRUE(highlighted(window->DmmXmLE));
    EXPECT_TRUE(DmmMathActive);
}

TEST_F(AdjustmentTest, HiddenMultimeterFieldsKeepTheirValues)
{
    enter(window->DmmXmLE, QStringLiteral("2"));
    window->hide();
    HasDmm = false;
    window->show();
    EXPECT_TRUE(window->DmmXmLE->isHidden());
    EXPECT_EQ(DmmMultiplier.load(), 2.0);
    window->hide();
    HasDmm = true;
    window->show();
    // The Enter and the two shows each post a sync, hence at least three. The value typed before
    // the fields were hidden is still shown and still active.
    ASSERT_TRUE(WaitUntil([&] { return front->count(fmSyncDmmZero) >= 3; }));
    EXPECT_EQ(window->DmmXmLE->text(), QStringLiteral("2"));
    EXPECT_TRUE(DmmMathActive);
}

TEST_F(AdjustmentTest, AutoRangeBox)
{
    // Each click toggles the setting, which SetUp left true.
    QTest::mouseClick(window->VoltAuroRangeCB, Qt::LeftButton);
    EXPECT_FALSE(VoltAutoRangeHighest);
    QTest::mouseClick(window->VoltAuroRangeCB, Qt::LeftButton);
    EXPECT_TRUE(VoltAutoRangeHighest);
}
