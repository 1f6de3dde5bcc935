// The console and the raw commands of the communication window.
#include "link/psucomf.h"

#include "link/psucomf_rules.h"
#include "link/qonet.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

int Tpsucomf::ConsoleLineCount() const
{
    const QTextDocument* doc = LogMemo->document();
    return doc->isEmpty() ? 0 : doc->blockCount();
}

// One edit block per entry, so the document lays itself out once; the oldest
// line goes block-wise, never by setting the whole text again.
void Tpsucomf::AddLogLine(const QString& text)
{
    QTextDocument* doc = LogMemo->document();
    QTextCursor cursor(doc);
    cursor.beginEditBlock();

    if (ConsoleLineCount() > comm::ConsoleLineLimit) {
        QTextCursor first(doc->firstBlock());
        first.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
        first.removeSelectedText();
    }

    const QStringList lines = comm::EntryLines(text);
    cursor.movePosition(QTextCursor::End);
    bool firstLine = true;
    for (const QString& whole : lines) {
        const QString line = comm::BoundedConsoleLine(whole);
        // An empty console already holds the block the first line goes into.
        if (!firstLine || !doc->isEmpty())
            cursor.insertBlock();
        cursor.insertText(firstLine ? comm::ConsoleStamp(QDateTime::currentDateTime()) + line
                                    : line);
        firstLine = false;
    }

    cursor.endEditBlock();
    QScrollBar* bar = LogMemo->verticalScrollBar();
    bar->setValue(bar->maximum());
}

void Tpsucomf::sendbClick()
{
    const QString command = ScpiCmdCB->currentText();
    WriteCommandSlot(lcSendRaw, command);
    AddLogLine(QStringLiteral("SEND> ") + command);
}

// Enter sends also while Send is disabled: without a link the command is
// logged and waits in the slot, which the next link drops when it starts.
bool Tpsucomf::ScpiCmdCBKeyPress(QKeyEvent* key)
{
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    sendbClick();
    return true;
}

void Tpsucomf::clearlogmnClick()
{
    LogMemo->clear();
}

void Tpsucomf::LogMemoDblClick()
{
    LogMemo->clear();
}
