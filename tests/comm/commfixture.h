#pragma once
// The communication window in-process, shown offscreen, with a stand-in for
// the main window that records what it is posted and runs the delayed
// measurement countdown as the main window does.

#include "comm/psucomf.h"
#include "fakepsu/fakepsu.h"

#include <QStringList>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

struct FrontPost {
    qint64 code;
    qint64 arg;
};

class FrontStandIn : public QWidget {
public:
    FrontStandIn();
    ~FrontStandIn() override;

    WindowHandle handle = 0;
    std::vector<FrontPost> posts;
    int count(qint64 code) const;

protected:
    void customEvent(QEvent* event) override;
};

class CommWindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Console lines as the widget holds them.
    QStringList consoleLines() const;
    // The same without the time stamp of the first line of each entry.
    QStringList consoleTexts() const;
    bool waitForConsoleText(const QString& text, int timeoutMs = 15000) const;
    // Index of the first console text at or after `from` equal to text, or -1.
    int consoleIndexOf(const QString& text, int from = 0) const;

    // Replaces the text of an edit by typing, as a user would.
    static void typeInto(QLineEdit* edit, const QString& text);
    static void pressEnter(QWidget* widget);

    static qint32 slotCode();
    static QString slotText();
    static void putSlot(qint32 code, const QString& text);

    FakePsu& startFake(const FakePsuOptions& options = FakePsuOptions());
    // Types device and speed, clicks Connect and waits for "Running ...".
    void connectThroughWindow(const QString& speed = QStringLiteral("115200"));

    std::unique_ptr<FrontStandIn> front;
    std::unique_ptr<Tpsucomf> window;
    std::unique_ptr<FakePsu> fake;
};
