// The console and the raw commands of the communication window.
#include "comm/psucomf.h"

#include "comm/psucomf_rules.h"
#include "link/qonet.h"

#include <QKeyEvent>
#include <QLineEdit>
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
// lines go block-wise, never by setting the whole text again.
//
// Before each entry the oldest line goes when more than ConsoleLineLimit are
// there, so one-line entries hold the console at one line above the limit.
// An entry of several lines takes as many old lines with it, and of an entry
// longer than the whole console only its last lines are kept.
void Tpsucomf::AddLogLine(const QString& text)
{
    QTextDocument* doc = LogMemo->document();
    QTextCursor cursor(doc);
    cursor.beginEditBlock();

    const QStringList lines = comm::EntryLines(text);
    constexpr int Kept = comm::ConsoleLineLimit + 1;
    const int skipped = qMax(0, int(lines.size()) - Kept);
    const int dropped = ConsoleLineCount() + int(lines.size()) - skipped - Kept;
    if (dropped > 0) {
        QTextCursor oldest(doc);
        const QTextBlock next = doc->findBlockByNumber(dropped);
        if (next.isValid())
            oldest.setPosition(next.position(), QTextCursor::KeepAnchor);
        else
            oldest.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        oldest.removeSelectedText();
    }

    cursor.movePosition(QTextCursor::End);
    bool firstLine = true;
    for (auto whole = lines.cbegin() + skipped; whole != lines.cend(); ++whole) {
        const QString line = comm::BoundedConsoleLine(*whole);
        // An empty console already holds the block the first line goes into.
        if (!firstLine || !doc->isEmpty())
            cursor.insertBlock();
        cursor.insertText(firstLine ? comm::ConsoleStamp(QDateTime::currentDateTime()) + line
                                    : line);
        firstLine = false;
    }

    cursor.endEditBlock();
    // The console's own cursor waits at the start of the newest line, where
    // the widget brings it into view when it is first shown: the view then
    // ends with the newest lines and starts at the left, as this scroll
    // leaves it. Left at the end of a long line, it would take the view
    // sideways, where the short lines after it look blank. A selection the
    // user is making stays.
    if (!LogMemo->textCursor().hasSelection())
        LogMemo->setTextCursor(QTextCursor(doc->lastBlock()));
    QScrollBar* bar = LogMemo->verticalScrollBar();
    bar->setValue(bar->maximum());
}

// The list's inline completion puts the rest of the first entry that starts
// with the typed text behind it, selected, with the cursor at the end of what
// was typed. Noted here, so that it can be told from a selection of the user.
// The line takes the completion in a handler of its own, which may run before
// or after this one; both see the cursor where the typed text ends.
void Tpsucomf::ScpiCmdCBCompletionOffered(const QString& entry)
{
    const QLineEdit* edit = ScpiCmdCB->lineEdit();
    m_typedLength = edit->cursorPosition();
    m_offeredCompletion = edit->text().left(m_typedLength) + entry.mid(m_typedLength);
}

// An offered completion is only a suggestion: End or Right (which move the
// cursor behind it) or a choice from the list take it; sending or leaving
// the line without that leaves what was typed. A command completed unasked
// could set a range, a limit or an output voltage nobody chose.
void Tpsucomf::DropOfferedCompletion()
{
    QLineEdit* edit = ScpiCmdCB->lineEdit();
    if (edit->text() == m_offeredCompletion && edit->hasSelectedText()
        && edit->cursorPosition() == m_typedLength && edit->selectionStart() == m_typedLength
        && edit->selectedText().size() == m_offeredCompletion.size() - m_typedLength)
        edit->del();
    m_offeredCompletion.clear();
}

void Tpsucomf::sendbClick()
{
    DropOfferedCompletion();
    const QString command = ScpiCmdCB->currentText();
    WriteCommandSlot(lcSendRaw, command);
    AddLogLine(QStringLiteral("SEND> ") + command);
    // The command stays in the edit without the undo steps that made it: a
    // pasted text leaves one per character, and they would add up with every
    // command sent.
    ScpiCmdCB->setEditText(command);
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
