// The console: stamped entries, the line bound, scrolling, clearing, and raw
// commands without a link.
#include "comm/commfixture.h"

#include "foundation/msgcodes.h"
#include "foundation/qocommon.h"
#include "link/psucomf_rules.h"
#include "link/qonet.h"
#include "platform/numtext.h"

#include <QScrollBar>
#include <QTextDocument>
#include <QTest>

TEST_F(CommWindowTest, EntryIsStampedOnItsFirstLineOnly)
{
    const QDateTime before = QDateTime::currentDateTime();
    window->AddLogLine(QStringLiteral("<b>first</b>\r\nsecond\nthird"));
    const QDateTime after = QDateTime::currentDateTime();

    const QStringList lines = consoleLines();
    ASSERT_EQ(lines.size(), 3);
    const QString stamp = lines[0].left(14);
    EXPECT_TRUE(stamp == comm::ConsoleStamp(before) || stamp == comm::ConsoleStamp(after))
        << stamp.toStdString();
    EXPECT_EQ(lines[0].mid(14), QStringLiteral("<b>first</b>")); // plain text, never markup
    EXPECT_EQ(lines[1], QStringLiteral("second"));
    EXPECT_EQ(lines[2], QStringLiteral("third"));
    EXPECT_EQ(window->ConsoleLineCount(), 3);
}

TEST_F(CommWindowTest, EmptyTextStillMakesAStampedEntry)
{
    window->AddLogLine(QString());
    const QStringList lines = consoleLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].size(), 14);
    EXPECT_EQ(lines[0].right(1), QStringLiteral(" "));
}

TEST_F(CommWindowTest, ConsoleDropsOneOldLinePerEntryBeyond700)
{
    for (int i = 1; i <= 701; ++i)
        window->AddLogLine(Format(QStringLiteral("entry %d"), {i}));
    ASSERT_EQ(window->ConsoleLineCount(), 701);

    window->AddLogLine(QStringLiteral("entry 702"));
    QStringList texts = consoleTexts();
    EXPECT_EQ(window->ConsoleLineCount(), 701);
    EXPECT_EQ(texts.first(), QStringLiteral("entry 2"));
    EXPECT_EQ(texts.last(), QStringLiteral("entry 702"));

    // Entries with line breaks add all their lines, so the console grows.
    window->AddLogLine(QStringLiteral("a\nb\nc"));
    EXPECT_EQ(window->ConsoleLineCount(), 703);
    window->AddLogLine(QStringLiteral("entry 704"));
    texts = consoleTexts();
    EXPECT_EQ(window->ConsoleLineCount(), 703);
    EXPECT_EQ(texts.first(), QStringLiteral("entry 4"));
    EXPECT_EQ(texts.last(), QStringLiteral("entry 704"));
}

// However long a reply, a full console stays small: every line, the later
// lines of an entry too, keeps only the start of its text.
TEST_F(CommWindowTest, EveryConsoleLineIsBoundedAndSaysWhatWasCut)
{
    const QString reply = QString(60 * 1024, QLatin1Char('W'));
    window->AddLogLine(QStringLiteral("0\tDMM Value Error: [") + reply + "]\n" + reply);
    const QStringList texts = consoleTexts();
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[0], comm::BoundedConsoleLine("0\tDMM Value Error: [" + reply + "]"));
    EXPECT_TRUE(texts[0].startsWith("0\tDMM Value Error: [WWW"));
    EXPECT_TRUE(texts[0].endsWith(" bytes cut]"));
    EXPECT_EQ(texts[1], comm::BoundedConsoleLine(reply));

    for (int i = 0; i < 750; ++i)
        window->AddLogLine(reply);
    EXPECT_LT(window->LogMemo->document()->characterCount(), 702 * (comm::ConsoleLineBytes + 40));
}

TEST_F(CommWindowTest, EachEntryScrollsToTheEnd)
{
    for (int i = 0; i < 100; ++i)
        window->AddLogLine(QStringLiteral("line"));
    QScrollBar* bar = window->LogMemo->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(0);
    window->AddLogLine(QStringLiteral("last"));
    EXPECT_EQ(bar->value(), bar->maximum());
}

TEST_F(CommWindowTest, MenuItemAndDoubleClickClearTheConsole)
{
    window->AddLogLine(QStringLiteral("one"));
    window->clearlogmn->trigger();
    EXPECT_EQ(window->ConsoleLineCount(), 0);

    window->AddLogLine(QStringLiteral("two"));
    QTest::mouseDClick(window->LogMemo->viewport(), Qt::LeftButton);
    EXPECT_EQ(window->ConsoleLineCount(), 0);

    window->AddLogLine(QStringLiteral("three"));
    EXPECT_EQ(consoleTexts(), QStringList{QStringLiteral("three")});
}

TEST_F(CommWindowTest, FlushConsoleHandsOverAndEmptiesTheBuffer)
{
    ConsoleBuffer = QStringLiteral("IDN: x\r\nRunning ...");
    SendMessage(CommHandle, CommMsg, cmFlushConsole, 0);
    EXPECT_EQ(consoleTexts(), (QStringList{"IDN: x", "Running ..."}));
    EXPECT_TRUE(ConsoleBuffer.isEmpty());
}

// Enter acts also while Send is disabled: the command is logged and waits in
// the slot for the next link, which drops it.
TEST_F(CommWindowTest, EnterInTheCommandListWithoutALink)
{
    ASSERT_FALSE(window->sendb->isEnabled());
    window->ScpiCmdCB->setFocus();
    pressEnter(window->ScpiCmdCB);
    EXPECT_EQ(consoleTexts(), QStringList{QStringLiteral("SEND> *IDN?")});
    EXPECT_EQ(slotCode(), lcSendRaw);
    EXPECT_EQ(slotText(), QStringLiteral("*IDN?"));

    window->ScpiCmdCB->clearEditText();
    QTest::keyClicks(window->ScpiCmdCB, QStringLiteral("VOLT 2.5"));
    pressEnter(window->ScpiCmdCB);
    EXPECT_EQ(consoleTexts().last(), QStringLiteral("SEND> VOLT 2.5"));
    EXPECT_EQ(slotText(), QStringLiteral("VOLT 2.5"));
    // The typed command is not added to the list.
    EXPECT_EQ(window->ScpiCmdCB->count(), 42);
}
