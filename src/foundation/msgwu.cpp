#include "foundation/msgwu.h"

#include "foundation/qocommon.h"
#include "platform/eventpump.h"
#include "platform/guicall.h"

#include <QMessageBox>

#include <mutex>

QString MainCaption;
TWTevraMsg* WTevraMsg = nullptr;

void ShowMsgBox(const QString& text)
{
    // No box can be shown any more, and waiting for one would end the
    // process before the rest of its end: the text goes to standard error.
    if (DisplayLost()) {
        qWarning("%s", qUtf8Printable(text));
        return;
    }
    RunOnGuiThread([text] {
        QString title;
        {
            std::lock_guard<std::mutex> lock(CommandLock);
            title = MainCaption;
        }
        QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok);
        box.setWindowModality(Qt::ApplicationModal);
        // A file name or error text is shown as it is, never as markup.
        box.setTextFormat(Qt::PlainText);
        box.exec();
    });
}

TWTevraMsg::TWTevraMsg(QWidget* parent) : QWidget(parent)
{
    setupUi(this);
    // A tool window stays out of the taskbar; the window never counts as one
    // that keeps the program running.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_QuitOnClose, false);
    Handle = RegisterWindow(this);
}

TWTevraMsg::~TWTevraMsg()
{
    UnregisterWindow(Handle);
    if (WTevraMsg == this)
        WTevraMsg = nullptr;
}
