#pragma once
// A fixture for running the link thread against the simulated instrument:
// two stand-in windows take the main window's and the communication window's
// handles, record what the link posts, collect its console entries, and end
// the link on cmDisconnect as the communication window does.

#include "fakepsu/fakepsu.h"
#include "link/publishedreadings.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

struct PostedMessage {
    qint64 code;
    qint64 arg;
};

class MessageSink : public QObject {
public:
    explicit MessageSink(bool isComm);
    ~MessageSink() override;

    qint64 handle = 0;
    std::vector<PostedMessage> posts;
    // The reading of each fmProcessReading, taken as the main window takes it.
    std::vector<PublishedReading> readings;
    // Console entries in the order the link handed them over.
    QStringList entries;
    // Called for each console entry while the link thread waits for it.
    std::function<void(const QString&)> onEntry;
    // Called for each message after it was recorded.
    std::function<void(const PostedMessage&)> onPost;
    bool terminateOnDisconnect = true;

    int count(qint64 code) const;

protected:
    void customEvent(QEvent* event) override;

private:
    bool m_isComm;
};

class LinkTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts a simulator with these options; the test fails when it cannot.
    FakePsu& startFake(const FakePsuOptions& options = FakePsuOptions());
    // Connects to the simulator's device (or to the given path).
    void connect(const QString& device = QString(), const QString& speed = "115200");
    // Connects and waits for fmIdentified.
    void connectAndIdentify(const FakePsuOptions& options = FakePsuOptions());

    bool waitForEntry(const QString& entry, int timeoutMs = 10000);
    // Waits until the sink has recorded count messages of the code.
    bool waitForPost(const MessageSink& sink, qint64 code, int count = 1, int timeoutMs = 10000);
    bool waitForLinkGone(int timeoutMs = 15000);
    // Runs the event loop for ms, for checks that something does not happen.
    static void pumpFor(int ms);
    int entryCount(const QString& entry) const;
    int entriesStartingWith(const QString& prefix) const;
    // Writes the command slot as the communication window does.
    static void putCommand(qint32 code, const QString& text);
    static void putCommand(qint32 code);

    std::unique_ptr<FakePsu> fake;
    std::unique_ptr<MessageSink> mainSink;
    std::unique_ptr<MessageSink> commSink;
};
