// What the console shows when it comes into view: its newest lines, from
// their start, filling it down to its bottom edge, as after any entry.
#include "comm/commfixture.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

#include <functional>

namespace {

struct HiddenWay {
    const char* name;
    std::function<void(std::unique_ptr<Tpsucomf>&)> hide;
    std::function<void(Tpsucomf&)> show;
};

void PrintTo(const HiddenWay& way, std::ostream* os)
{
    *os << way.name;
}

class ConsoleViewTest : public CommWindowTest, public ::testing::WithParamInterface<HiddenWay> {
protected:
    // The block numbers of the first and last line in view.
    std::pair<int, int> LinesInView() const
    {
        QPlainTextEdit* memo = window->LogMemo;
        const QRect view = memo->viewport()->rect();
        return {memo->cursorForPosition(view.topLeft() + QPoint(2, 2)).blockNumber(),
                memo->cursorForPosition(view.bottomLeft() + QPoint(2, -2)).blockNumber()};
    }
};

// Entries that come while the console is out of view (before the window is
// first opened, while it is closed, or while the Adjustment page is shown)
// are there when it comes into view, and the view ends with the newest. A
// long one last (the path of a measurement file) does not take the view
// sideways, where the short lines that follow would look blank.
TEST_P(ConsoleViewTest, ComesIntoViewShowingItsNewestLinesToItsBottom)
{
    GetParam().hide(window);
    QCoreApplication::processEvents();
    for (int i = 0; i < 100; ++i)
        window->AddLogLine(QStringLiteral("while away %1").arg(i));
    window->AddLogLine(QStringLiteral("Writing data to measurement file ")
                       + QStringLiteral("/home/bench/varnell/Quolt-PSU/Measured").repeated(4));
    GetParam().show(*window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QCoreApplication::processEvents();

    for (const char* when : {"when it comes into view", "after the next entries"}) {
        SCOPED_TRACE(when);
        const int last = window->LogMemo->document()->blockCount() - 1;
        const auto [first, bottom] = LinesInView();
        EXPECT_EQ(bottom, last) << "the newest line is not at the bottom";
        EXPECT_GT(first, last - 40) << "the view does not end with the newest lines";
        EXPECT_LT(first, last - 5) << "the view is not filled: it starts at line " << first;
        QScrollBar* bar = window->LogMemo->verticalScrollBar();
        EXPECT_EQ(bar->value(), bar->maximum());
        EXPECT_EQ(window->LogMemo->horizontalScrollBar()->value(), 0) << "the view went sideways";
        for (int i = 0; i < 3; ++i)
            window->AddLogLine(QStringLiteral("Running %1").arg(i));
        QCoreApplication::processEvents();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ConsoleViewTest,
    ::testing::Values(
        // As at start: the link's lines come before the window is opened.
        HiddenWay{"FirstShown",
                  [](std::unique_ptr<Tpsucomf>& w) {
                      w.reset();
                      w = std::make_unique<Tpsucomf>();
                  },
                  [](Tpsucomf& w) { w.show(); }},
        HiddenWay{"WindowClosed", [](std::unique_ptr<Tpsucomf>& w) { w->close(); },
                  [](Tpsucomf& w) { w.show(); }},
        HiddenWay{"AdjustmentPage",
                  [](std::unique_ptr<Tpsucomf>& w) {
                      w->compc->setCurrentWidget(w->SetTS);
                  },
                  [](Tpsucomf& w) { w.compc->setCurrentWidget(w.commTS); }}),
    [](const ::testing::TestParamInfo<HiddenWay>& info) { return std::string(info.param.name); });

} // namespace

namespace {

// The text a user has selected to copy stays selected while entries come.
TEST_F(CommWindowTest, EntriesLeaveTheUsersSelection)
{
    for (int i = 0; i < 50; ++i)
        window->AddLogLine(QStringLiteral("line %1").arg(i));
    QTextCursor selection(window->LogMemo->document()->findBlockByNumber(10));
    selection.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    window->LogMemo->setTextCursor(selection);
    const QString selected = window->LogMemo->textCursor().selectedText();
    ASSERT_TRUE(selected.endsWith("line 10"));
    window->AddLogLine(QStringLiteral("next"));
    EXPECT_EQ(window->LogMemo->textCursor().selectedText(), selected);
}

} // namespace
