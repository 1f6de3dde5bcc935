// The communication window with a real link thread and the simulated
// instrument, driven as a user drives it.
#include "comm/commfixture.h"

#include "foundation/msgcodes.h"
#include "foundation/qocommon.h"
#include "link/qonet.h"
#include "platform/numtext.h"
#include "support/testhelpers.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QTest>

namespace {

const QString Idn = QStringLiteral("OWON,SPE6103,SN20260001,FV1.2.3");

} // namespace

TEST_F(CommWindowTest, ConnectIdentifiesAndDisconnectReturnsTheInstrumentToLocal)
{
    startFake();
    DecimalSeparator = ',';
    RecvTimeout = 250;
    typeInto(window->hoste, fake->devicePath());
    typeInto(window->porte, QStringLiteral("115200"));
    QTest::mouseClick(window->connectb, Qt::LeftButton);

    EXPECT_FALSE(window->connectb->isEnabled());
    EXPECT_TRUE(window->disconnectb->isEnabled());
    EXPECT_TRUE(window->sendb->isEnabled());
    EXPECT_EQ(DecimalSeparator.load(), '.');
    EXPECT_EQ(RecvTimeout.load(), 1000);
    ASSERT_TRUE(WaitUntil([&] { return front->count(fmConnected) == 1; }));
    EXPECT_EQ(front->posts.front().arg, 2);

    const QString at = fake->devicePath() + QStringLiteral(" at 115200");
    ASSERT_TRUE(waitForConsoleText(QStringLiteral("PSU Port: ") + at))
        << consoleLines().join(QLatin1Char('\n')).toStdString();
    int from = 0;
    for (const QString& text : {QStringLiteral("Starting ... ") + at, QStringLiteral("Connected ..."),
                                QStringLiteral("IDN: ") + Idn, QStringLiteral("Running ..."),
                                QStringLiteral("PSU Port: ") + at}) {
        const int at = consoleIndexOf(text, from);
        EXPECT_GE(at, from) << text.toStdString();
        from = qMax(from, at);
    }

    QTest::mouseClick(window->disconnectb, Qt::LeftButton);
    EXPECT_TRUE(fake->waitForLine(QStringLiteral("SYST:LOC"), 10000));
    EXPECT_TRUE(waitForConsoleText(QStringLiteral("Ending...")));
    EXPECT_EQ(front->count(fmDisconnected), 1);
    EXPECT_TRUE(window->connectb->isEnabled());
    EXPECT_FALSE(window->sendb->isEnabled());
    EXPECT_TRUE(window->disconnectb->isEnabled());
    EXPECT_TRUE(WaitUntil([] { return LinkThreadsAlive() == 0; }, 15000));
}

TEST_F(CommWindowTest, WrongDeviceShowsTheConnectionErrorAndDisconnects)
{
    typeInto(window->hoste, QStringLiteral("/dev/no-such-tty-here"));
    QTest::mouseClick(window->connectb, Qt::LeftButton);
    ASSERT_TRUE(waitForConsoleText(QStringLiteral("Connection error:2")))
        << consoleLines().join(QLatin1Char('\n')).toStdString();
    const int at = consoleIndexOf(QStringLiteral("Connection error:2"));
    ASSERT_LT(at + 1, consoleTexts().size());
    EXPECT_EQ(consoleTexts()[at + 1], QStringLiteral("No such file or directory. Connection closed!"));

    // The link asks for its own end; the window then disconnects.
    ASSERT_TRUE(WaitUntil([&] { return front->count(fmDisconnected) == 1; }));
    EXPECT_EQ(ConnError.load(), 2);
    EXPECT_TRUE(window->connectb->isEnabled());
    EXPECT_FALSE(window->sendb->isEnabled());
    EXPECT_TRUE(WaitUntil([] { return LinkThreadsAlive() == 0; }, 15000));
}

TEST_F(CommWindowTest, SpeedTextsAndTheSpeedTheLinkUses)
{
    startFake();
    const struct {
        const char* typed;
        qint32 speed;
    } cases[] = {{"115200 ", 8462}, {"12ab", 8462}, {"", 8462}, {" 9600", 9600}, {"8462", 8462}};
    for (const auto& c : cases) {
        window->clearlogmn->trigger();
        connectThroughWindow(QString::fromLatin1(c.typed));
        const QString port = QStringLiteral("PSU Port: ") + fake->devicePath()
                             + Format(QStringLiteral(" at %d"), {c.speed});
        EXPECT_TRUE(waitForConsoleText(port)) << c.typed;
        EXPECT_EQ(BaudRate.load(), c.speed) << c.typed;
        QTest::mouseClick(window->disconnectb, Qt::LeftButton);
        ASSERT_TRUE(WaitUntil([] { return LinkThreadsAlive() == 0; }, 15000)) << c.typed;
    }
}

TEST_F(CommWindowTest, RawCommandsAndTheirLoggedReplies)
{
    startFake();
    connectThroughWindow();

    window->ScpiCmdCB->setFocus();
    pressEnter(window->ScpiCmdCB); // "*IDN?" as the list starts
    ASSERT_TRUE(waitForConsoleText(QStringLiteral("0\t") + Idn));
    EXPECT_LT(consoleIndexOf(QStringLiteral("SEND> *IDN?")),
              consoleIndexOf(QStringLiteral("0\t") + Idn));

    window->ScpiCmdCB->clearEditText();
    QTest::keyClicks(window->ScpiCmdCB, QStringLiteral("SYST:E"));
    QTest::keyClick(window->ScpiCmdCB, Qt::Key_End); // takes the completion
    QTest::mouseClick(window->sendb, Qt::LeftButton);
    ASSERT_TRUE(waitForConsoleText(QStringLiteral("0\t0,No error")));
    EXPECT_LT(consoleIndexOf(QStringLiteral("SEND> SYST:ERR?")),
              consoleIndexOf(QStringLiteral("0\t0,No error")));

    // A command that asks nothing is sent and answered by nothing.
    window->ScpiCmdCB->clearEditText();
    QTest::keyClicks(window->ScpiCmdCB, QStringLiteral("VOLT 3.5"));
    pressEnter(window->ScpiCmdCB);
    EXPECT_TRUE(fake->waitForLine(QStringLiteral("VOLT 3.5")));
    EXPECT_TRUE(WaitUntil([&] { return fake->setVoltage() == 3.5; }));
}

// With measuring paused, each set-value change is followed by one measurement;
// the instrument must get the new values before that measurement, also when
// the link is still busy with an earlier request as the values change.
TEST_F(CommWindowTest, PausedMeasuringSendsSetValuesBeforeTheMeasurementAfterThem)
{
    FakePsuOptions slow;
    slow.latencyMs = 40;
    startFake(slow);
    connectThroughWindow();
    window->measautomn->trigger();
    ASSERT_TRUE(MeasurePaused);
    const QString query = QStringLiteral("SYST:ERR?");
    const QString measure = QStringLiteral("MEAS:ALL:INFO?");

    for (int round = 1; round <= 5; ++round) {
        // A measurement within 80 ms of the last one is skipped by the link.
        Pace(100);
        fake->clearReceived();
        window->ScpiCmdCB->setEditText(query);
        QTest::mouseClick(window->sendb, Qt::LeftButton);
        // The link has taken the query and waits for its late answer.
        ASSERT_TRUE(WaitUntil([] { return slotCode() == lcIdle; }));

        SetVoltage = round;
        SetCurrent = 0.5;
        RequestedOutput = true;
        SendMessage(CommHandle, CommMsg, cmApplySetValues, 0);
        const QString command =
            Format(QStringLiteral("volt %.3f;curr 0.500;output 1"), {double(round)});
        EXPECT_EQ(consoleTexts().last(), QStringLiteral("SEND> ") + command);

        ASSERT_TRUE(WaitUntil([&] { return fake->countReceived(measure) >= 1; }, 10000))
            << "round " << round << ": " << fake->received().join(QLatin1Char('|')).toStdString();
        const QStringList received = fake->received();
        EXPECT_EQ(received, (QStringList{query, command, measure})) << "round " << round;
        EXPECT_EQ(fake->setVoltage(), double(round));
    }
    EXPECT_TRUE(WaitUntil([] { return slotCode() == lcIdle; }));
}

TEST_F(CommWindowTest, ClosedWindowKeepsTheLinkAndTheConsoleGoing)
{
    startFake();
    connectThroughWindow();
    window->close();
    EXPECT_FALSE(window->isVisible());
    window->QueueCommandLines(QStringLiteral("SYST:ERR?"));
    EXPECT_TRUE(waitForConsoleText(QStringLiteral("Send: [SYST:ERR?] Recv: [0,No error]")));
    EXPECT_TRUE(LinkRunning);
    window->compc->setCurrentWidget(window->SetTS);
    window->show();
    EXPECT_EQ(window->compc->currentWidget(), window->commTS);
}

// The command line sends what was typed. A preset entry that starts with the
// typed text is offered behind it, selected, and goes to the instrument only
// when the user takes it: with End or Right, or from the list.
TEST_F(CommWindowTest, CommandLineSendsWhatWasTypedUnlessACompletionIsTaken)
{
    FakePsuOptions options;
    options.model = QStringLiteral("SPM3103");
    startFake(options);
    connectThroughWindow();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

    enum Finish { Enter, Send, EndThenEnter, RightThenSend, FromList };
    const struct {
        const char* typed;
        Finish finish;
        const char* sent;
        const char* notSent; // the offered completion, or the typed part of one taken
    } cases[] = {
        {"curr:dc:rang 1", Enter, "curr:dc:rang 1", "curr:dc:rang 10"},
        {"volt:dc:rang 2", Send, "volt:dc:rang 2", "volt:dc:rang 200e-3"},
        {"VOLT", Enter, "VOLT", "VOLT 1"},
        {"VOLT", Send, "VOLT", "VOLT 1"},
        {"SYST:E", EndThenEnter, "SYST:ERR?", "SYST:E"},
        {"MEAS:P", RightThenSend, "MEAS:POW?", "MEAS:P"},
        {"conf", FromList, "conf?", "conf:all?"},
    };
    QComboBox* line = window->ScpiCmdCB;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        fake->clearReceived();
        line->setFocus();
        line->clearEditText();
        QTest::keyClicks(line, QString::fromLatin1(c.typed));
        switch (c.finish) {
        case Enter:
            pressEnter(line);
            break;
        case Send:
            QTest::mouseClick(window->sendb, Qt::LeftButton);
            break;
        case EndThenEnter:
            QTest::keyClick(line, Qt::Key_End);
            pressEnter(line);
            break;
        case RightThenSend:
            QTest::keyClick(line, Qt::Key_Right);
            QTest::mouseClick(window->sendb, Qt::LeftButton);
            break;
        case FromList: {
            line->showPopup();
            QAbstractItemView* list = line->view();
            ASSERT_TRUE(WaitUntil([&] { return list->isVisible(); }));
            const QModelIndex entry =
                list->model()->index(line->findText(QString::fromLatin1(c.sent)), 0);
            list->scrollTo(entry);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualRect(entry).center());
            ASSERT_TRUE(WaitUntil([&] { return !list->isVisible(); }));
            pressEnter(line);
            break;
        }
        }
        const QString sent = QString::fromLatin1(c.sent);
        ASSERT_TRUE(fake->waitForLine(sent)) << fake->received().join('|').toStdString();
        EXPECT_EQ(fake->countReceived(QString::fromLatin1(c.notSent)), 0);
        EXPECT_EQ(consoleTexts().filter(QStringLiteral("SEND> ")).last(),
                  QStringLiteral("SEND> ") + sent);
        EXPECT_EQ(line->currentText(), sent);
    }
}

// A link that gets no answer is ended by the user, and a new one connected
// before the first has given up: the first one's late request to disconnect
// names it, and the new link goes on.
TEST_F(CommWindowTest, LateDisconnectOfAnEndedLinkLeavesTheNextLinkRunning)
{
    FakePsu silent;
    ASSERT_TRUE(silent.start());
    silent.setFault(FakeFault::Silent);
    typeInto(window->hoste, silent.devicePath());
    QTest::mouseClick(window->connectb, Qt::LeftButton);
    // The link now waits half a second for the identity.
    ASSERT_TRUE(silent.waitForLine(QStringLiteral("*IDN?")));
    QTest::mouseClick(window->disconnectb, Qt::LeftButton);

    startFake();
    connectThroughWindow();
    ASSERT_TRUE(waitForConsoleText(QStringLiteral("No data received .... Connection closed!")));
    ASSERT_TRUE(WaitUntil([] { return LinkThreadsAlive() == 1; }, 15000));
    const int measured = fake->countReceived(QStringLiteral("MEAS:ALL:INFO?"));
    Pace(500);
    EXPECT_TRUE(LinkRunning);
    EXPECT_GT(fake->countReceived(QStringLiteral("MEAS:ALL:INFO?")), measured + 2);
    EXPECT_EQ(fake->countReceived(QStringLiteral("SYST:LOC")), 0);
    EXPECT_FALSE(window->connectb->isEnabled());
    EXPECT_TRUE(window->sendb->isEnabled());
    // The main window heard of both links, the first one's end before the
    // second one's start.
    std::vector<qint64> links;
    for (const FrontPost& p : front->posts) {
        if (p.code == fmConnected || p.code == fmDisconnected)
            links.push_back(p.code);
    }
    EXPECT_EQ(links, (std::vector<qint64>{fmConnected, fmDisconnected, fmConnected}));
}
