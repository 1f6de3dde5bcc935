// The communication window's layout, menus, hints, edges and messages.
#include "comm/commfixture.h"

#include "foundation/msgcodes.h"
#include "foundation/qocommon.h"
#include "link/qonet.h"
#include "support/testhelpers.h"

#include <QCompleter>
#include <QSignalSpy>
#include <QTest>

#include <mutex>
#include <vector>

namespace {

// Each case names a control by object name and gives its expected text (as read by ControlText),
// its hint and whether it is enabled. Text and hint are read as UTF-8.
struct ControlCase {
    const char* name;
    const char* text;
    const char* hint;
    bool enabled;
};

// The casts are tried in turn and the first match gives the text. Any other widget kind yields an
// empty string, so a case that expects "" cannot tell an unhandled kind from an empty control. For
// an editable combo box the current text is the edit's text.
QString ControlText(const QWidget* w)
{
    if (auto* label = qobject_cast<const QLabel*>(w))
        return label->text();
    if (auto* edit = qobject_cast<const QLineEdit*>(w))
        return edit->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(w))
        return button->text();
    if (auto* combo = qobject_cast<const QComboBox*>(w))
        return combo->currentText();
    if (auto* memo = qobject_cast<const QPlainTextEdit*>(w))
        return memo->toPlainText();
    return QString();
}

// Separators become "-", so a whole menu, with its ampersand access letters kept, compares as one
// string list.
QStringList MenuTexts(const QMenu* menu)
{
    QStringList texts;
    for (const QAction* a : menu->actions())
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return texts;
}

} // namespace

// The height is checked after subtracting the menu bar, so the 531 client height does not depend
// on the style's menu bar height. Only the close button and system menu hints may be set.
TEST_F(CommWindowTest, CaptionSizeAndTitleBar)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("PSU  Communication"));
    const int menu = window->MainMenum->height();
    EXPECT_EQ(window->width(), 516);
    EXPECT_EQ(window->height() - menu, 531);
    EXPECT_EQ(window->minimumWidth(), 516);
    EXPECT_EQ(window->minimumHeight() - window->MainMenum->sizeHint().height(), 516);
    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(window->netstb->height(), 19);
    EXPECT_EQ(window->netstb->currentMessage(), QStringLiteral("No one"));
    // The count is asserted before any widget(1) call, so a missing page stops the test instead of
    // comparing against null.
    ASSERT_EQ(window->compc->count(), 2);
    EXPECT_EQ(window->compc->widget(0), window->commTS);
    EXPECT_EQ(window->compc->tabText(0), QStringLiteral("Communicate"));
    EXPECT_EQ(window->compc->widget(1), window->SetTS);
    EXPECT_EQ(window->compc->tabText(1), QStringLiteral("Adjustment"));
    EXPECT_EQ(window->compc->currentWidget(), window->commTS);
}

TEST_F(CommWindowTest, ControlsAtStart)
{
    const ControlCase cases[] = {
        {"hostportlab", "&IP address and TCP port of the PSU", "", true},
        {"hoste", "COM1", "IP address of power supply", true},
        {"porte", "115200", "TCP port of power supply", true},
        {"connectb", "&Connect",
         " connect to device, hold [Shift] to disable Slave unit check ", true},
        {"disconnectb", "&Disconnect", " close connection ", false},
        {"ScpiCmdCB", "*IDN?", "command", true},
        {"sendb", "&Send", " send data to device and read response ", false},
        {"LogMemo", "", "", true},
        {"saveveryed", "0m 10s",
         " interval of saving measurement data to file, (-1 means No Save), confirm by [Enter] ",
         true},
        {"AddGraphDelay", "100 ms",
         " Interval of adding data points to Graph, real time depends on device response time. "
         "Confirm by [Enter] ",
         true},
        {"DmmZeroLE", "0", " DMM Math Zero offset, confirm by [Enter] ", true},
        {"DmmXmLE", "1", " DMM Math multiplier, confirm by [Enter] ", true},
        {"DmmBlusLE", "0", " DMM Math Addition, confirm by [Enter] ", true},
        {"dmmMathUnitLE", "",
         " New Physic unit after Math Calculation, confirm by [Enter] ", true},
        {"VoltAuroRangeCB", "Voltage AUTO Range Set Highest",
         " when setting Voltaege Auto range set Highest Range First ", true},
    };
    // The controls are collected here for the overlap check after the loop.
    std::vector<const QWidget*> controls;
    for (const ControlCase& c : cases) {
        // findChild searches all descendants, so controls on both pages are found by name alone.
        const auto* w = window->findChild<QWidget*>(QLatin1String(c.name));
        // This is an ASSERT because the checks below would dereference a null widget.
        ASSERT_NE(w, nullptr) << c.name;
        EXPECT_EQ(ControlText(w), QString::fromUtf8(c.text)) << c.name;
        EXPECT_EQ(w->toolTip(), QString::fromUtf8(c.hint)) << c.name;
        EXPECT_EQ(w->isEnabled(), c.enabled) << c.name;
        controls.push_back(w);
    }
    // Each control lies whole on its page, clear of the others there.
    for (const QWidget* w : controls) {
        // Geometry is in parent coordinates, so the containment check uses the parent's own rect.
        // Overlap is only compared between siblings that share the same page.
        const QWidget* page = w->parentWidget();
        EXPECT_TRUE(page->rect().contains(w->geometry())) << w->objectName().toStdString();
        for (const QWidget* other : controls) {
            if (other != w && other->parentWidget() == page) {
                EXPECT_FALSE(w->geometry().intersects(other->geometry()))
                    << w->objectName().toStdString() << " " << other->objectName().toStdString();
            }
        }
    }
    EXPECT_EQ(window->hostportlab->buddy(), window->hoste);
    EXPECT_TRUE(window->VoltAuroRangeCB->isChecked());
    EXPECT_EQ(window->dmmMathUnitLE->maxLength(), 5);

    EXPECT_TRUE(window->LogMemo->isReadOnly());
    // With NoWrap, a long line such as a file path scrolls sideways instead of wrapping. The
    // console-view test checks that the horizontal bar stays at 0 after such a line.
    EXPECT_EQ(window->LogMemo->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(window->LogMemo->font().family(), QStringLiteral("Lucida Console"));
    EXPECT_EQ(window->LogMemo->font().pixelSize(), 11);
}

TEST_F(CommWindowTest, AdjustmentCaptionsCarryTheAccessLetters)
{
    const struct {
        QLineEdit* edit;
        const char* caption;
    } cases[] = {
        {window->saveveryed, "Save &Meas. every"},  {window->AddGraphDelay, "Update &Graph every"},
        {window->DmmZeroLE, "DMM &Zero"},           {window->DmmXmLE, "DMM m&X"},
        {window->DmmBlusLE, "DMM +&B"},             {window->dmmMathUnitLE, "Override Unit"},
    };
    for (const auto& c : cases) {
        // EditCaption returns the label placed for that edit. A null result stops this case before
        // any label is read.
        QLabel* caption = window->EditCaption(c.edit);
        ASSERT_NE(caption, nullptr) << c.caption;
        EXPECT_EQ(caption->text(), QString::fromUtf8(c.caption));
        EXPECT_EQ(caption->buddy(), c.edit) << c.caption;
        // Above its edit, left-aligned with it.
        EXPECT_EQ(caption->x(), c.edit->x()) << c.caption;
        EXPECT_LE(caption->geometry().bottom(), c.edit->y()) << c.caption;
    }
}

TEST_F(CommWindowTest, PresetCommandsInOrderWithForwardCompletion)
{
    // This is the item order in the list, not a sorted order: "volt:dc:rang?" comes after
    // "volt:dc:rang 200e-3".
    const QStringList presets = {
        "*IDN?", "*RST", "CURR 1", "CURR:LIM 1", "CURR:LIM?", "CURR?", "MEAS:ALL:INFO?",
        "MEAS:ALL?", "MEAS:CURR?", "MEAS:POW?", "MEAS:VOLT?", "OUTPUT 0", "SYST:ERR?",
        "SYST:LOC", "SYST:REM", "VOLT 1", "VOLT:LIM 5", "VOLT:LIM?", "VOLT?", "cap:rang?",
        "conf:all?", "conf?", "curr:ac:rang:auto on", "curr:dc:rang 10", "curr:dc:rang 200e-3",
        "curr:dc:rang max", "curr:dc:rang min", "func:cap", "func:cont", "func:curr:ac",
        "func:curr:dc", "func:diod", "func:res", "func:volt:ac", "func:volt:dc",
        "res:rang:auto 1", "res:rang 200", "volt:dc:rang:auto on", "volt:dc:rang 200e-3",
        "volt:dc:rang?", "volt:dc:range:null?", "volt:dc:range:null 0"};
    QComboBox* cb = window->ScpiCmdCB;
    QStringList items;
    for (int i = 0; i < cb->count(); ++i)
        items << cb->itemText(i);
    EXPECT_EQ(items, presets);
    EXPECT_TRUE(cb->isEditable());
    EXPECT_EQ(cb->maxVisibleItems(), 15);
    // Inline completion writes the rest of the first matching entry into the edit behind the typed
    // text.
    EXPECT_EQ(cb->completer()->completionMode(), QCompleter::InlineCompletion);

    // Completion runs to the end of the entry and takes the first one in list
    // order: "res:rang" would sort before "res:rang:auto 1" otherwise.
    const struct {
        const char* typed;
        const char* completed;
    } cases[] = {
        {"SYST:E", "SYST:ERR?"},
        {"res:rang", "res:rang:auto 1"},
        {"CURR", "CURR 1"},
        {"meas:v", "MEAS:VOLT?"},
        {"nothing like it", "nothing like it"},
    };
    // Each case clears the edit and takes focus first, so key clicks reach the edit and completion
    // starts from an empty text.
    for (const auto& c : cases) {
        cb->setFocus();
        cb->clearEditText();
        QTest::keyClicks(cb, QString::fromLatin1(c.typed));
        // The comparison ignores case because "meas:v" is typed in lower case before being
        // completed to "MEAS:VOLT?". Text with no matching entry stays as typed.
        EXPECT_EQ(cb->currentText().compare(QLatin1String(c.completed), Qt::CaseInsensitive), 0)
            << c.typed << " gave " << cb->currentText().toStdString();
    }
}

TEST_F(CommWindowTest, MenusWithTheirItemsAndTicks)
{
    const QList<QAction*> bar = window->MainMenum->actions();
    // The bar size is asserted before indexing, so a missing menu stops the test.
    ASSERT_EQ(bar.size(), 2);
    EXPECT_EQ(bar[0]->menu(), window->MenuItem1);
    EXPECT_EQ(bar[0]->text(), QStringLiteral("&Tools"));
    EXPECT_EQ(bar[1]->menu(), window->settingsmn);
    EXPECT_EQ(bar[1]->text(), QStringLiteral("&Options"));

    EXPECT_EQ(MenuTexts(window->MenuItem1),
              (QStringList{"Clear log &window!", "-", "&Save Program Configuration!", "-",
                           "&Close window !"}));
    EXPECT_EQ(MenuTexts(window->settingsmn),
              (QStringList{"&Measure automatically", "&Detailed Logging", "-", "&Receive data",
                           "-", "Restart program at &End",
                           "Restore M&ultimeter Settings  when program starts",
                           "Connect &Automatically to Instrument  when program starts"}));
    EXPECT_EQ(window->saveccfgmn->statusTip(), QStringLiteral(" save current configuration as default "));

    // Only "Measure automatically" starts ticked, and no item has a keyboard shortcut.
    const struct {
        QAction* item;
        bool checkable;
        bool checked;
    } cases[] = {
        {window->clearlogmn, false, false},   {window->saveccfgmn, false, false},
        {window->MenuItem2, false, false},    {window->measautomn, true, true},
        {window->logingmi, true, false},      {window->getdata, false, false},
        {window->prgrestartmn, true, false},  {window->RestoreDmmSetMN, true, false},
        {window->autoconnectmn, true, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.item->isCheckable(), c.checkable) << c.item->objectName().toStdString();
        EXPECT_EQ(c.item->isChecked(), c.checked) << c.item->objectName().toStdString();
        EXPECT_TRUE(c.item->shortcut().isEmpty()) << c.item->objectName().toStdString();
    }
}

// These items only hold a choice that others read later (the main window at
// a program's end and at identification, start-up, the configuration):
// ticking or unticking one asks the link and the main window for nothing,
// and a command waiting for the link stays as it was.
TEST_F(CommWindowTest, StateOnlyItemsAskNothingOfTheLink)
{
    // A command is left waiting in the slot; none of the items below may replace it.
    const QString waiting = QStringLiteral("volt 2.000;curr 0.100;output 0");
    putSlot(lcSendText, waiting);
    // CommandSlotWrites counts every write to the slot and is read under CommandLock.
    const auto writes = [] {
        std::lock_guard<std::mutex> lock(CommandLock);
        return CommandSlotWrites;
    };
    const quint64 before = writes();
    for (QAction* item : {window->prgrestartmn, window->RestoreDmmSetMN, window->autoconnectmn}) {
        // Two passes check both ticking and unticking each item.
        for (int pass = 0; pass < 2; ++pass) {
            item->trigger();
            // Queued work runs before the count is read, so a post made through the event loop
            // would also be seen.
            QCoreApplication::processEvents();
            EXPECT_EQ(writes(), before) << item->objectName().toStdString();
        }
    }
    EXPECT_EQ(slotCode(), lcSendText);
    EXPECT_EQ(slotText(), waiting);
    EXPECT_EQ(window->ConsoleLineCount(), 0);
    // Nothing may have been posted to the main window.
    EXPECT_TRUE(front->posts.empty());
}

TEST_F(CommWindowTest, StatusBarShowsTheHintUnderThePointer)
{
    // Enter and Leave events are sent straight to the widget, so no real pointer movement is
    // needed, and the status bar can be read at once.
    auto enter = [](QWidget* w) {
        QEvent event(QEvent::Enter);
        QCoreApplication::sendEvent(w, &event);
    };
    auto leave = [](QWidget* w) {
        QEvent event(QEvent::Leave);
        QCoreApplication::sendEvent(w, &event);
    };
    enter(window->connectb);
    EXPECT_EQ(window->netstb->currentMessage(),
              QStringLiteral(" connect to device, hold [Shift] to disable Slave unit check "));
    leave(window->connectb);
    // Leaving a control clears the message instead of keeping the last hint.
    EXPECT_EQ(window->netstb->currentMessage(), QString());
    // The combo box's own edit has no hint; the combo box's shows.
    enter(window->ScpiCmdCB->lineEdit());
    EXPECT_EQ(window->netstb->currentMessage(), QStringLiteral("command"));
    // The console has no hint, so entering its viewport clears the message.
    enter(window->LogMemo->viewport());
    EXPECT_EQ(window->netstb->currentMessage(), QString());
    enter(window->VoltAuroRangeCB);
    EXPECT_EQ(window->netstb->currentMessage(),
              QStringLiteral(" when setting Voltaege Auto range set Highest Range First "));
}

TEST_F(CommWindowTest, ControlsFollowTheWindowEdges)
{
    const QRect host = window->hoste->geometry();
    // The window grows by 100 by 60. The console, command line and Send button must follow the
    // right edge, and the console also follows the bottom edge, while the host edit and Connect
    // stay where they were.
    window->resize(window->width() + 100, window->height() + 60);
    // The test waits because the children get their new geometry through events after the resize.
    ASSERT_TRUE(WaitUntil([&] { return window->LogMemo->width() == 553; }))
        << window->LogMemo->width();
    EXPECT_EQ(window->LogMemo->geometry(), QRect(24, 120, 553, 393));
    EXPECT_EQ(window->ScpiCmdCB->geometry(), QRect(24, 72, 471, 34));
    EXPECT_EQ(window->sendb->geometry(), QRect(502, 72, 75, 28));
    EXPECT_EQ(window->hoste->geometry(), host);
    EXPECT_EQ(window->connectb->geometry(), QRect(288, 32, 75, 28));
}

TEST_F(CommWindowTest, ClosingOnlyHidesAndShowingSelectsCommunicate)
{
    const QString hint = window->saveveryed->toolTip();
    // Each pass first selects the Adjustment page, so the check after show proves that showing the
    // window brings Communicate back.
    for (bool throughMenu : {false, true}) {
        window->compc->setCurrentWidget(window->SetTS);
        if (throughMenu)
            window->MenuItem2->trigger();
        else
            EXPECT_TRUE(window->close());
        EXPECT_FALSE(window->isVisible());
        // The window's message handle stays set while it is hidden, so messages still reach it.
        EXPECT_NE(CommHandle.load(), 0);
        window->show();
        EXPECT_EQ(window->compc->currentWidget(), window->commTS);
    }
}

TEST_F(CommWindowTest, SaveConfigurationItemAsksTheMainWindow)
{
    QSignalSpy spy(window.get(), &Tpsucomf::SaveConfigurationRequested);
    window->saveccfgmn->trigger();
    // The count is read right after trigger without waiting, so the signal must be emitted during
    // the trigger call itself.
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(CommWindowTest, ProgramClockAndSlotMessages)
{
    SendMessage(CommHandle, CommMsg, cmSetProgramClock, 1234);
    {
        std::lock_guard<std::mutex> lock(CommandLock);
        EXPECT_EQ(ProgramClock, 1234);
    }
    SendMessage(CommHandle, CommMsg, cmResetProgramClock, 0);
    {
        std::lock_guard<std::mutex> lock(CommandLock);
        EXPECT_EQ(ProgramClock, 0);
    }
    putSlot(lcMeasure, QStringLiteral("volt 1.000;curr 1.000;output 0"));
    // The resend turns an lcMeasure slot back into lcSendText with the same text.
    SendMessage(CommHandle, CommMsg, cmResendCommand, 0);
    EXPECT_EQ(slotCode(), lcSendText);
    EXPECT_EQ(slotText(), QStringLiteral("volt 1.000;curr 1.000;output 0"));
    // This test never sets LinkRunning, unlike StatisticsClearLeavesAWaitingCommandAlone, where
    // the same message leaves lcSendText in place.
    SendMessage(CommHandle, CommMsg, cmStatisticsCleared, 0);
    EXPECT_EQ(slotCode(), lcSkipTurn);
}

TEST_F(CommWindowTest, UnknownAndNegativeCodesChangeNothing)
{
    putSlot(lcSendText, QStringLiteral("x"));
    // The codes include negatives and several unused positive values, each with argument 7.
    // Afterwards ProgramClock must still be 0, so the argument was not taken as a clock value.
    for (qint64 code : {-1LL, -3LL, 4LL, 100LL, 202LL, 9999LL})
        SendMessage(CommHandle, CommMsg, code, 7);
    QCoreApplication::processEvents();
    EXPECT_EQ(slotCode(), lcSendText);
    EXPECT_EQ(slotText(), QStringLiteral("x"));
    EXPECT_EQ(window->ConsoleLineCount(), 0);
    EXPECT_TRUE(front->posts.empty());
    std::lock_guard<std::mutex> lock(CommandLock);
    EXPECT_EQ(ProgramClock, 0);
}

TEST_F(CommWindowTest, LoggingOffUnticksWithoutTellingTheLink)
{
    // setChecked does not emit triggered, so this setup writes nothing to the slot.
    window->logingmi->setChecked(true);
    putSlot(lcSendText, QStringLiteral("x"));
    // Unlike triggering the item, as in OptionItemsWriteTheirCodes, this message leaves the
    // waiting command in the slot.
    SendMessage(CommHandle, CommMsg, cmLoggingOff, 0);
    EXPECT_FALSE(window->logingmi->isChecked());
    EXPECT_EQ(slotCode(), lcSendText);
}

// Each case gives the CmdLineTitle to set, then the application name and main window caption
// expected after a Disconnect.
struct TitleCase {
    const char* cmdLineTitle;
    const char* applicationTitle;
    const char* mainCaption;
};

class DisconnectTitleTest : public CommWindowTest,
                            public ::testing::WithParamInterface<TitleCase> {};

// Without a link, every Disconnect still resets the titles and tells the main
// window again.
TEST_P(DisconnectTitleTest, RepeatedDisconnectWithoutALink)
{
    const TitleCase& c = GetParam();
    CmdLineTitle = QString::fromLatin1(c.cmdLineTitle);
    for (int round = 1; round <= 2; ++round) {
        // Each round resets both titles first, so the second Disconnect must write them again
        // rather than leave the first round's values.
        QCoreApplication::setApplicationName(QStringLiteral("before"));
        front->setWindowTitle(QStringLiteral("Quolt Controller"));
        SendMessage(CommHandle, CommMsg, cmDisconnect, 0);
        EXPECT_EQ(QCoreApplication::applicationName(), QString::fromLatin1(c.applicationTitle));
        EXPECT_EQ(front->windowTitle(), QString::fromLatin1(c.mainCaption));
        // The count must equal the round number, so each Disconnect adds exactly one
        // fmDisconnected post.
        ASSERT_TRUE(WaitUntil([&] { return front->count(fmDisconnected) == round; }));
        EXPECT_EQ(front->posts.back().arg, 2);
        EXPECT_TRUE(window->connectb->isEnabled());
        EXPECT_FALSE(window->sendb->isEnabled());
    }
    // CmdLineTitle is cleared so that later tests start without a title.
    CmdLineTitle.clear();
}

// With an empty CmdLineTitle the application name becomes "Quolt power supply controller" and the
// caption becomes "Quolt Controller". With "Lab", both become "Lab Disconnected".
INSTANTIATE_TEST_SUITE_P(
    Titles, DisconnectTitleTest,
    ::testing::Values(TitleCase{"", "Quolt power supply controller", "Quolt Controller"},
                      TitleCase{"Lab", "Lab Disconnected", "Lab Disconnected"}));
