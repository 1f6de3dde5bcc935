// The console: stamped entries, the line bound, scrolling, clearing, and raw
// commands without a link.
#include "comm/commfixture.h"

#include "comm/psucomf_rules.h"
#include "foundation/msgcodes.h"
#include "foundation/qocommon.h"
#include "link/qonet.h"
#include "platform/numtext.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QTextDocument>
#include <QTest>

#include <cstdio>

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

    // An entry with line breaks takes as many old lines with it as it adds.
    window->AddLogLine(QStringLiteral("a\nb\nc"));
    texts = consoleTexts();
    EXPECT_EQ(window->ConsoleLineCount(), 701);
    EXPECT_EQ(texts.first(), QStringLiteral("entry 5"));
    EXPECT_EQ(texts.mid(698), (QStringList{"a", "b", "c"}));
    window->AddLogLine(QStringLiteral("entry 704"));
    texts = consoleTexts();
    EXPECT_EQ(window->ConsoleLineCount(), 701);
    EXPECT_EQ(texts.first(), QStringLiteral("entry 6"));
    EXPECT_EQ(texts.last(), QStringLiteral("entry 704"));

    // Of an entry longer than the console only its last lines stay.
    QStringList many;
    for (int i = 1; i <= 2000; ++i)
        many << Format(QStringLiteral("line %d"), {i});
    window->AddLogLine(many.join(QLatin1Char('\n')));
    texts = consoleTexts();
    EXPECT_EQ(window->ConsoleLineCount(), 701);
    EXPECT_EQ(texts.first(), QStringLiteral("line 1300"));
    EXPECT_EQ(texts.last(), QStringLiteral("line 2000"));
}

// Raw commands pasted with their line ends, sent one after the other: the
// console stays at its bound however many lines each entry holds.
TEST_F(CommWindowTest, ConsoleStaysBoundedWithMultiLineCommands)
{
    window->ScpiCmdCB->setEditText(QStringLiteral("VOLT 1\r\nCURR 2\nOUTPUT 1"));
    window->ScpiCmdCB->setFocus();
    for (int i = 0; i < 10000; ++i)
        pressEnter(window->ScpiCmdCB);
    std::printf("console after 10000 three-line sends: %d lines\n", window->ConsoleLineCount());
    EXPECT_EQ(window->ConsoleLineCount(), 701);
    const QStringList texts = consoleTexts();
    EXPECT_EQ(texts.mid(texts.size() - 3), (QStringList{"SEND> VOLT 1", "CURR 2", "OUTPUT 1"}));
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

// A long text pasted over the whole command line and sent: the line keeps the
// command but none of the undo steps of the paste, which would otherwise add
// up with every command; and the paste is cut to what the link can send
// within its send time-out at 115200 bit/s (11 bits a byte).
TEST_F(CommWindowTest, PastedCommandIsBoundedAndKeepsNoUndoStepsOnceSent)
{
    QLineEdit* edit = window->ScpiCmdCB->lineEdit();
    QString pasted;
    for (int i = 0; pasted.size() < 100 * 1024; ++i)
        pasted += Format(QStringLiteral("VOLT %d;"), {i % 10});
    QGuiApplication::clipboard()->setText(pasted);
    window->ScpiCmdCB->setFocus();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        QTest::keyClick(window->ScpiCmdCB, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(window->ScpiCmdCB, Qt::Key_V, Qt::ControlModifier);
        ASSERT_TRUE(edit->isUndoAvailable());
        const QString command = edit->text();
        EXPECT_TRUE(pasted.startsWith(command));
        EXPECT_GE(command.size(), 1000);
        EXPECT_LE((command.size() + 1) * 11, 115200);

        pressEnter(window->ScpiCmdCB);
        EXPECT_EQ(slotText(), command);
        EXPECT_EQ(edit->text(), command);
        EXPECT_FALSE(edit->isUndoAvailable());
    }
}
