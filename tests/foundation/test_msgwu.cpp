/*
 * Tests ShowMsgBox, called from a worker thread and from the GUI thread, and the hidden message
 * window. A BoxCloser timer on the GUI thread finds the active modal QMessageBox. It records the
 * box's title, text, icon, buttons, modality and text format into SeenBox, then clicks OK. The
 * worker sets an atomic flag once ShowMsgBox returns, so the closer can record whether the caller
 * was still blocked while the box was open. MainCaption is written under CommandLock, is expected
 * as the box title, and is cleared after each test.
 */
#include "foundation/msgwu.h"

#include "foundation/qocommon.h"
#include "support/testhelpers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace {

struct SeenBox {
    bool found = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    bool modal = false;
    bool plainText = false;
    bool callerReturned = true;
};

// Watches for the warning box on the GUI thread and closes it with its OK
// button. The box runs its own event loop, so the watcher is a timer.
class BoxCloser {
public:
    // The timer polls every 10 ms, but only while an event loop runs on this thread, such as the
    // box's own modal loop. Without a flag pointer, callerReturned is recorded as false.
    explicit BoxCloser(const std::atomic<bool>* callerReturned = nullptr)
        : m_callerReturned(callerReturned)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start(10);
    }
    SeenBox seen;

private:
    void poll()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // qobject_cast gives null for any other modal widget. The found check means only the first
        // box is recorded and clicked.
        if (!box || seen.found)
            return;
        seen.found = true;
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        seen.buttons = box->standardButtons();
        seen.modal = box->windowModality() == Qt::ApplicationModal;
        seen.plainText = box->textFormat() == Qt::PlainText;
        // This is read while the box is still open, so false means ShowMsgBox had not yet
        // returned.
        seen.callerReturned = m_callerReturned && m_callerReturned->load();
        box->button(QMessageBox::Ok)->click();
    }
    QTimer m_timer;
    const std::atomic<bool>* m_callerReturned;
};

void setMainCaption(const QString& caption)
{
    // The write takes CommandLock, so it cannot overlap a read of MainCaption made under the same
    // lock.
    std::lock_guard<std::mutex> lock(CommandLock);
    MainCaption = caption;
}

struct BoxCase {
    const char* caption;
    const char* text;
};

// Lets gtest print a failing parameter as its two quoted texts.
void PrintTo(const BoxCase& c, std::ostream* os)
{
    *os << '"' << c.caption << "\" / \"" << c.text << '"';
}

class MsgBoxFromWorkerTest : public ::testing::TestWithParam<BoxCase> {
protected:
    // TearDown also runs after a failed assertion, so the caption is cleared for the next test.
    void TearDown() override { setMainCaption(QString()); }
};

TEST_P(MsgBoxFromWorkerTest, ShowsOnTheGuiThreadAndReturnsWhenClosed)
{
    setMainCaption(QString::fromUtf8(GetParam().caption));
    std::atomic<bool> returned{false};
    BoxCloser closer(&returned);
    std::thread worker([&] {
        ShowMsgBox(QString::fromUtf8(GetParam().text));
        returned = true;
    });
    const bool done = WaitUntil([&] { return returned.load(); }, 30000);
    // The thread is joined before the first ASSERT, because an ASSERT returns early and a
    // std::thread destroyed while joinable calls std::terminate.
    worker.join();
    ASSERT_TRUE(done);
    ASSERT_TRUE(closer.seen.found);
    EXPECT_FALSE(closer.seen.callerReturned); // the worker waited for the box
    EXPECT_EQ(closer.seen.title, QString::fromUtf8(GetParam().caption));
    EXPECT_EQ(closer.seen.text, QString::fromUtf8(GetParam().text));
    EXPECT_EQ(closer.seen.icon, QMessageBox::Warning);
    EXPECT_EQ(closer.seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    EXPECT_TRUE(closer.seen.modal);
    EXPECT_TRUE(closer.seen.plainText); // a file name is never taken as markup
}

INSTANTIATE_TEST_SUITE_P(
    Texts, MsgBoxFromWorkerTest,
    ::testing::Values(BoxCase{"Quolt Controller - Lab",
                              "Error in file operation ReWrite: Permission denied\n/x.txt"},
                      BoxCase{"", ""},
                      BoxCase{"Quolt Controller", "<b>not markup</b>"}));

TEST(MsgBox, OnTheGuiThreadReturnsWhenClosed)
{
    setMainCaption(QStringLiteral("Quolt Controller"));
    BoxCloser closer;
    ShowMsgBox(QStringLiteral("disk full"));
    EXPECT_TRUE(closer.seen.found);
    EXPECT_EQ(closer.seen.title, QStringLiteral("Quolt Controller"));
    EXPECT_EQ(closer.seen.text, QStringLiteral("disk full"));
    setMainCaption(QString());
}

TEST(HiddenMessageWindow, IsAFramelessDisabledToolWindow)
{
    TWTevraMsg window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("TevraDigPSU_msgw_tmp"));
    EXPECT_FALSE(window.isEnabled());
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(window.windowType(), Qt::Tool); // never in the taskbar
    EXPECT_NE(window.Handle, 0);
    EXPECT_EQ(WindowFromHandle(window.Handle), &window);
}

} // namespace
