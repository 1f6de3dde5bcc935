#pragma once
// Shared pieces of the main-window tests: stand-ins for the communication
// and graph windows, the closing of modal boxes, and a fixture that creates
// the main window from start values.

#include "front/psufrontpf.h"
#include "platform/windowmessages.h"

#include <QAction>
#include <QLineEdit>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

struct ReceivedMessage {
    int msg;
    qint64 code;
    qint64 arg;
};

// Registered as CommHandle: records every message and carries the components
// of the communication window that the main window reads.
class FakeCommWindow : public QWidget {
public:
    FakeCommWindow();
    ~FakeCommWindow() override;
    std::vector<qint64> codes() const;
    int count(qint64 code) const;

    QLineEdit* hoste;
    QLineEdit* porte;
    QAction* RestoreDmmSetMN;
    std::vector<ReceivedMessage> received;

protected:
    void customEvent(QEvent* event) override;

private:
    WindowHandle m_handle;
};

// Watches the FrontMsg codes that reach a window, in order of arrival.
class FrontMsgSpy : public QObject {
public:
    explicit FrontMsgSpy(QObject* window);
    int count(qint64 code) const;
    std::vector<ReceivedMessage> received;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Registered as GraphWindowHandle; hidden until shown.
class FakeGraphWindow : public QWidget {
public:
    FakeGraphWindow();
    ~FakeGraphWindow() override;

private:
    WindowHandle m_handle;
};

// Answers the next modal box with the given button once it is open, and
// keeps its caption and text. Poll-driven, so it works for boxes opened at
// any time after construction.
class ModalAnswer : public QObject {
public:
    explicit ModalAnswer(int button);
    bool seen = false;
    QString title;
    QString text;

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    int m_button;
    int m_timer;
};

// Back to the values the program starts with, for the globals these tests change.
void ResetFrontGlobals();

class FrontTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Creates and shows the main window (FormCreate, then FormShow).
    void CreateWindow();
    // Posts a FrontMsg to the main window and lets it be handled.
    void Post(qint64 code, qint64 arg = 0);

    std::unique_ptr<FakeCommWindow> comm;
    std::unique_ptr<FakeGraphWindow> graph;
    std::unique_ptr<TPsuFrontpF> window;
};

// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
