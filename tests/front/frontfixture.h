#pragma once
// Shared pieces of the main-window tests: a recorder of the messages to the
// communication window, the closing of modal boxes, and a fixture that
// creates the windows from start values.

#include "comm/psucomf.h"
#include "fakepsu/fakepsu.h"
#include "front/psufrontpf.h"
#include "front/setvalues.h"
#include "graph/ngraff.h"
#include "platform/windowmessages.h"

#include <QList>
#include <QStringList>
#include <QUrl>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

class TRadioGroup;

struct ReceivedMessage {
    int msg;
    qint64 code;
    qint64 arg;
};

// Records every CommMsg that reaches the communication window, posted or sent.
class CommRecorder : public QObject {
public:
    CommRecorder();
    ~CommRecorder() override;
    std::vector<qint64> codes() const;
    int count(qint64 code) const;
    std::vector<ReceivedMessage> received;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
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

// Answers the next modal box with the given button once it is open, and
// keeps its caption, text and icon. Poll-driven, so it works for boxes opened at
// any time after construction.
class ModalAnswer : public QObject {
public:
    explicit ModalAnswer(int button);
    bool seen = false;
    QString title;
    QString text;
    int icon = 0; // a QMessageBox::Icon

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    int m_button;
    int m_timer;
};

// Answers the next file dialog once it is open: chooses the path, or cancels
// when the path is empty. Keeps what the dialog offered.
class FileDialogAnswer : public QObject {
public:
    explicit FileDialogAnswer(const QString& path);
    bool seen = false;
    QStringList filters;
    QString folder;

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    QString m_path;
    int m_timer;
};

// Stands in for the desktop's opener of one URL scheme
// (QDesktopServices::setUrlHandler(scheme, catcher, "open")).
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

// Back to the values the program starts with, for the globals these tests change.
void ResetFrontGlobals();
// The published readings, the statistics and the set-value state (part of
// ResetFrontGlobals).
void ResetReadingGlobals();

class FrontTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Creates and shows the main window (FormCreate, then FormShow).
    void CreateWindow();
    // Posts a FrontMsg to the main window and lets it be handled.
    void Post(qint64 code, qint64 arg = 0);

    // The other two windows, as start-up creates them (hidden).
    std::unique_ptr<Tpsucomf> comm;
    std::unique_ptr<TNgrafF> graph;
    std::unique_ptr<TPsuFrontpF> window;
    CommRecorder sent;
};

// Main-window tests against the simulated instrument: the link is ended and
// the simulator closed after each test.
class FrontLinkTest : public FrontTest {
protected:
    static constexpr int LinkTimeoutMs = 15000;
    void TearDown() override;
    // Starts the simulator, types its device into the communication window,
    // connects from the main window's Settings menu as a user does and waits
    // until the model is identified and the link polls.
    void ConnectFromMenu(const FakePsuOptions& options);
    // The set-value lines ("volt …") the simulator has received, in order.
    QStringList SetLines() const;
    // Hurries the slow changes of this test. A change makes one step per
    // displayed reading, and the link shows a reading at most every 190 ms of
    // its tick clock; once the instrument has received a step, this moves the
    // tick clock on by that much and wakes the link, so that the next step
    // follows at once. The commands are those of a change in real time. Only
    // the steps up to `untilStep` of a change are hurried; later ones go at
    // the link's own pace, so that a test can act in the middle of a change.
    void HurrySlowChanges(int untilStep = front::SlowChangeSteps);

    std::unique_ptr<FakePsu> fake;

private:
    void StepReceived();
    int m_hurryUntilStep = 0;
    // Context of the queued calls from the simulator's thread; they end with
    // the fixture.
    QObject m_stepReceipts;
};

// Clicks a radio item on its indicator: a radio button takes a click on its
// indicator and label, not on the empty rest of its grid cell.
void ClickRadioItem(TRadioGroup* group, int item);

// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
