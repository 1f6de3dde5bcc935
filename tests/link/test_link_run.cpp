// The running link against the simulator: the command slot, measuring,
// failures of the instrument, and the end of a run.
#include "foundation/msgcodes.h"
#include "foundation/qocommon.h"
#include "link/clnttcpth.h"
#include "link/linkfixture.h"
#include "link/qonet.h"
#include "platform/tickclock.h"
#include "support/testhelpers.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>

#include <cmath>

TEST_F(LinkTest, MeasurementsArePublishedAndPosted)
{
    FakePsuOptions options;
    options.loadOhms = 10.0;
    connectAndIdentify(options);
    putCommand(lcSendText, "volt 12.000;curr 1.500;output 1");
    ASSERT_TRUE(WaitUntil([] { return MeasVoltShown > 11.9 && MeasAmpShown > 1.1; }, 10000))
        << MeasVoltShown << " V " << MeasAmpShown << " A";
    EXPECT_NEAR(MeasVoltShown, 12.0, 0.01);
    EXPECT_NEAR(MeasAmpShown, 1.2, 0.01); // 12 V across 10 ohm
    EXPECT_EQ(StatusWordShown & 64, 64);   // output on
    ASSERT_TRUE(waitForPost(*mainSink, fmShowReading, 2));
    EXPECT_GT(mainSink->count(fmProcessReading), 0);
    EXPECT_GT(mainSink->count(fmNewGraphPoint), 0);
    std::lock_guard<std::mutex> lock(CommandLock);
    EXPECT_GT(GraphCount, 0);
}

// The main window wakes for shown readings: the readings between two of them
// wait and come with the next, each with its own values, in their order.
TEST_F(LinkTest, ReadingsThatAreNotShownComeWithTheNextShownOne)
{
    // The messages of one hand-over arrive back to back, before anything
    // posted meanwhile; a marker posted with the first closes the group.
    struct Groups : QObject {
        std::vector<std::vector<qint64>> groups;
        bool open = false;
        void Add(qint64 code)
        {
            if (!open) {
                open = true;
                groups.emplace_back();
                QCoreApplication::postEvent(this, new QEvent(QEvent::User));
            }
            groups.back().push_back(code);
        }
        void customEvent(QEvent*) override { open = false; }
    } handOvers;
    mainSink->onPost = [&](const PostedMessage& m) { handOvers.Add(m.code); };

    connectAndIdentify();
    ASSERT_TRUE(waitForPost(*mainSink, fmShowReading, 6));
    mainSink->onPost = {};
    QCoreApplication::processEvents();

    int shown = 0;
    for (const std::vector<qint64>& group : handOvers.groups) {
        const bool reading = std::count(group.begin(), group.end(), fmProcessReading) > 0;
        const bool other = std::any_of(group.begin(), group.end(), [](qint64 code) {
            return code != fmProcessReading && code != fmNewGraphPoint;
        });
        EXPECT_TRUE(!reading || other) << "a hand-over of readings alone";
        shown += int(std::count(group.begin(), group.end(), fmShowReading));
    }
    EXPECT_GE(shown, 6);
    // Nothing lost: one reading for each fmProcessReading, in the order taken.
    ASSERT_EQ(mainSink->readings.size(), size_t(mainSink->count(fmProcessReading)));
    EXPECT_GT(mainSink->readings.size(), size_t(shown));
    for (size_t i = 1; i < mainSink->readings.size(); ++i)
        EXPECT_GT(mainSink->readings[i].tick, mainSink->readings[i - 1].tick) << i;
}

TEST_F(LinkTest, MultimeterPartIsDecodedAndPublished)
{
    FakePsuOptions options;
    options.model = "SPM3103";
    connectAndIdentify(options);
    fake->setDmmReply("VOLT:DC,+1.2345V,AUTO,2V");
    ASSERT_TRUE(WaitUntil([] { return DmmRangeShown == 2.0; }, 10000));
    EXPECT_NEAR(DmmValueShown, 1.2345, 1e-9);
    EXPECT_EQ(DmmFunctionShown.load(), 0);
    EXPECT_TRUE(DmmAutoShown);
    std::lock_guard<std::mutex> lock(CommandLock);
    EXPECT_EQ(DmmUnitShown.text(), "V=");
    EXPECT_EQ(DmmRestShown, "VOLT:DC,+1.2345V,AUTO,2V,");
}

TEST_F(LinkTest, OnlyTheLastCommandBeforeAFetchIsCarriedOut)
{
    connectAndIdentify();
    // Fetches run on this thread, so none can come between the two writes.
    putCommand(lcSendText, "volt 5.000;curr 1.000;output 1");
    putCommand(lcSendRaw, "VOLT:LIM?");
    ASSERT_TRUE(WaitUntil([&] { return fake->countReceived("VOLT:LIM?") == 2; }));
    ASSERT_TRUE(waitForPost(*mainSink, fmProcessReading, 3));
    EXPECT_EQ(fake->countReceived("volt 5.000;curr 1.000;output 1"), 0);
    EXPECT_FALSE(fake->outputOn());
}

TEST_F(LinkTest, RawCommandFoldsSemicolonsAndReadsOnlyForQueries)
{
    connectAndIdentify();
    putCommand(lcSendRaw, "output 1;;volt 2.000");
    ASSERT_TRUE(fake->waitForLine("output 1;volt 2.000"));
    const int before = commSink->entries.size();
    putCommand(lcSendRaw, "VOLT:LIM?;;CURR:LIM?");
    ASSERT_TRUE(fake->waitForLine("VOLT:LIM?;CURR:LIM?"));
    ASSERT_TRUE(WaitUntil([&] { return commSink->entries.size() > before; }));
    // Only the query logs: the error code, a TAB and the reply.
    EXPECT_TRUE(commSink->entries[before].startsWith("0\t")) << commSink->entries[before].toStdString();
    EXPECT_TRUE(fake->outputOn());
}

TEST_F(LinkTest, CommandLinesSendEveryLineAndLogEachExchange)
{
    connectAndIdentify();
    putCommand(lcCommandLines, "VOLT:LIM?\n\nCURR:LIM?\n");
    ASSERT_TRUE(WaitUntil([&] { return entriesStartingWith("Send: [CURR:LIM?] Recv: [") == 1; }));
    const QStringList got = fake->received();
    const int at = got.indexOf("VOLT:LIM?", 2);
    ASSERT_GE(at, 0) << got.join(" | ").toStdString();
    // The simulator records no empty lines; the console shows the lone LF.
    EXPECT_EQ(got.mid(at, 2), (QStringList{"VOLT:LIM?", "CURR:LIM?"}));
    EXPECT_EQ(entriesStartingWith("Send: [VOLT:LIM?] Recv: [6"), 1);
    EXPECT_EQ(entryCount("Send: [] Recv: []"), 1);
    EXPECT_EQ(entriesStartingWith("Send: ["), 3); // the final LF adds no empty line
    EXPECT_EQ(entriesStartingWith("Recv error"), 0); // plain reads: nothing counted
}

TEST_F(LinkTest, SendTextAgainResendsTheSlotText)
{
    connectAndIdentify();
    const QString sent = "volt 3.000;curr 0.500;output 1";
    putCommand(lcSendText, "volt 3.000;;curr 0.500;output 1");
    ASSERT_TRUE(fake->waitForLine(sent));
    putCommand(lcSendText); // the text stays as it was written
    ASSERT_TRUE(WaitUntil([&] { return fake->countReceived(sent) == 2; }));
    EXPECT_DOUBLE_EQ(fake->setVoltage(), 3.0);
    EXPECT_TRUE(fake->outputOn());
}

TEST_F(LinkTest, ReceiveCommandLogsTheReplyAndReadEnd)
{
    connectAndIdentify();
    RecvTimeout = 200;
    putCommand(lcReceive);
    ASSERT_TRUE(waitForEntry("read end"));
    EXPECT_EQ(entryCount("9997\t"), 1); // nothing was waiting
}

TEST_F(LinkTest, PausedMeasuringIdlesUntilAskedForOne)
{
    MeasurePaused = true;
    connectAndIdentify();
    pumpFor(400);
    EXPECT_EQ(fake->countReceived("MEAS:ALL:INFO?"), 0);
    putCommand(lcMeasure);
    ASSERT_TRUE(waitForPost(*mainSink, fmProcessReading));
    pumpFor(400);
    EXPECT_EQ(fake->countReceived("MEAS:ALL:INFO?"), 1);
}

TEST_F(LinkTest, DetailedLogShowsEveryReading)
{
    connectAndIdentify();
    putCommand(lcDetailedOn);
    ASSERT_TRUE(WaitUntil([&] { return entriesStartingWith("0\t") >= 2; }));
    putCommand(lcDetailedOff);
    pumpFor(300);
    const int shown = entriesStartingWith("0\t");
    pumpFor(400);
    EXPECT_EQ(entriesStartingWith("0\t"), shown);
}

TEST_F(LinkTest, ProgramClockCatchesUpOneSecondPerTurn)
{
    ProgramRunning = true;
    connectAndIdentify();
    ASSERT_TRUE(waitForPost(*mainSink, fmProcessReading, 2)); // copies ProgramRunning
    qint32 before;
    {
        std::lock_guard<std::mutex> lock(CommandLock);
        before = ProgramClock;
    }
    AdvanceTickClock(5000);
    EXPECT_TRUE(WaitUntil([&] {
        std::lock_guard<std::mutex> lock(CommandLock);
        return ProgramClock >= before + 5;
    }, 3000));
    ProgramRunning = false;
}

// Eight time-outs in a row ask for the disconnection; a good reply in between
// starts the count again.
TEST_F(LinkTest, EighthTimeoutInARowAsksToDisconnect)
{
    connectAndIdentify();
    RecvTimeout = 150;
    const QString timeout = "Recv error: 9997\tTimeout during operation";
    int errorsAtDisconnect = -1;
    commSink->onPost = [&](const PostedMessage& m) {
        if (m.code == cmDisconnect && errorsAtDisconnect < 0)
            errorsAtDisconnect = entryCount(timeout);
    };
    commSink->onEntry = [&](const QString& entry) {
        if (entry == timeout && entryCount(timeout) == 7)
            fake->setFault(FakeFault::None);
    };
    bool silencedAgain = false;
    mainSink->onPost = [&](const PostedMessage& m) {
        if (m.code == fmProcessReading && entryCount(timeout) == 7 && !silencedAgain) {
            silencedAgain = true;
            fake->setFault(FakeFault::Silent);
        }
    };
    fake->setFault(FakeFault::Silent);
    ASSERT_TRUE(waitForPost(*commSink, cmDisconnect, 1, 30000));
    EXPECT_TRUE(silencedAgain);
    // 7, a good reply, then 8; a turn that began before the window ended the
    // link may ask once more.
    EXPECT_EQ(errorsAtDisconnect, 15);
    EXPECT_TRUE(waitForLinkGone());
}

TEST_F(LinkTest, VanishedInstrumentEndsTheRunAndANewOneConnects)
{
    connectAndIdentify();
    RecvTimeout = 150;
    fake->setFault(FakeFault::Vanish);
    ASSERT_TRUE(waitForPost(*commSink, cmDisconnect, 1, 20000));
    ASSERT_TRUE(waitForLinkGone());
    EXPECT_FALSE(LinkRunning);

    mainSink->posts.clear();
    commSink->posts.clear();
    connectAndIdentify();
    EXPECT_TRUE(LinkRunning);
}

// An instrument that answers the measurement query with an empty line is
// asked at the usual cadence, not again at once: the link neither floods it
// nor burns a core, and the console says so in a few lines.
TEST_F(LinkTest, EmptyRepliesKeepTheMeasuringCadence)
{
    connectAndIdentify();
    ASSERT_TRUE(waitForPost(*mainSink, fmProcessReading));
    fake->setFault(FakeFault::Blank);
    const QString first = "No answer to the measurement query (empty reply)";
    ASSERT_TRUE(waitForEntry(first));
    const int readings = mainSink->count(fmProcessReading);
    const int queriesBefore = fake->countReceived("MEAS:ALL:INFO?");
    const double cpuBefore = ProcessCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    pumpFor(3000);
    const double seconds = double(wall.elapsed()) / 1000.0;
    const double cpu = ProcessCpuSeconds() - cpuBefore;
    const int queries = fake->countReceived("MEAS:ALL:INFO?") - queriesBefore;

    // More than 80 ms apart: about 12 a second at most.
    EXPECT_LE(queries, 15 * seconds) << queries << " queries in " << seconds << " s";
    EXPECT_GE(queries, 3) << "the link stopped asking";
    EXPECT_LT(cpu, 0.3 * seconds) << cpu << " s of CPU in " << seconds << " s";
    EXPECT_EQ(mainSink->count(fmProcessReading), readings); // nothing was published

    EXPECT_TRUE(waitForEntry("No answer to the measurement query: 10 empty replies in a row"));
    EXPECT_EQ(entryCount(first), 1);
    EXPECT_EQ(entriesStartingWith("No answer to the measurement query"), 2);
    EXPECT_EQ(entriesStartingWith("Recv error"), 0); // answers, not time-outs

    fake->setFault(FakeFault::None);
    EXPECT_TRUE(WaitUntil([&] {
        return entriesStartingWith("The instrument answers the measurement query again after ") == 1;
    }));
    EXPECT_TRUE(waitForPost(*mainSink, fmProcessReading, readings + 1));
}

// A link told to end while it waits for the multimeter's line still takes
// that line in: its last reading is whole, and nothing complains about it.
TEST_F(LinkTest, EndingDuringTheMultimeterWaitKeepsTheLastReadingWhole)
{
    FakePsuOptions options;
    options.model = "SPM3103";
    connectAndIdentify(options);
    ASSERT_TRUE(waitForPost(*mainSink, fmProcessReading));
    fake->setDmmReply("VOLT:DC,+3.5000V,AUTO,20V");
    // Set when the query arrives, the flag is up before the link has read
    // the first line and while it waits for the second.
    std::weak_ptr<TClntTcpTh> link = ClientThread;
    fake->setLineHook([link](const QString& line) {
        if (line == "MEAS:ALL:INFO?;CONF:ALL?") {
            if (std::shared_ptr<TClntTcpTh> thread = link.lock())
                thread->Terminate();
        }
    });
    ASSERT_TRUE(waitForPost(*mainSink, fmLinkEnded));
    fake->setLineHook({});
    EXPECT_EQ(entriesStartingWith("0\tDMM Value Error"), 0);
    EXPECT_DOUBLE_EQ(DmmValueShown, 3.5);
    EXPECT_DOUBLE_EQ(DmmRangeShown, 20.0);
    EXPECT_EQ(commSink->entries.last(), "Ending...");
}

// A multimeter model whose line never ends: each reply costs its read
// time-out and one join deadline, no longer eight further reads.
TEST_F(LinkTest, ALineThatNeverEndsCostsOneJoinDeadlinePerReply)
{
    FakePsuOptions options;
    options.model = "SPM3103";
    connectAndIdentify(options);
    ASSERT_TRUE(waitForPost(*mainSink, fmProcessReading));
    RecvTimeout = 300;
    const QString timeout = "Recv error: 9997\tTimeout during operation";
    QElapsedTimer timer;
    timer.start();
    fake->setFault(FakeFault::Trickle);
    // About 0.3 s + 3 x 0.62 s; with eight further reads per reply it was
    // 0.3 s + 3 x 2.7 s.
    ASSERT_TRUE(WaitUntil([&] { return entryCount(timeout) >= 4; }, 30000));
    EXPECT_LT(timer.elapsed(), 6000);
    // The eighth asks to disconnect, and the link ends within a reply.
    EXPECT_TRUE(waitForPost(*commSink, cmDisconnect, 1, 20000));
    EXPECT_TRUE(waitForLinkGone(5000));
}

// 1e308 V into the 10 ohm load: 1e307 A, and a power beyond the double range.
TEST_F(LinkTest, ReadingsBeyondTheDoubleRangeAreReadingErrorsAndTheTotalsStayFinite)
{
    connectAndIdentify();
    putCommand(lcSendText, "volt 1e308;curr 1e308;output 1");
    ASSERT_TRUE(WaitUntil([&] { return entriesStartingWith("0\tReading Error: [1000000") >= 3; }));
    EXPECT_EQ(MeasVoltShown, NoReading); // the windows pass over it
    EXPECT_EQ(MeasAmpShown, NoReading);
    for (double total : {EnergyWhShown.load(), ChargeAhShown.load(), FilteredAmpShown.load(),
                         PeakPower.load()})
        EXPECT_TRUE(std::isfinite(total)) << total;
    EXPECT_EQ(entriesStartingWith("Recv error"), 0); // a whole reply: no extra read
    EXPECT_EQ(mainSink->count(fmFixDecimalSeparator), 0);

    const double energy = EnergyWhShown;
    putCommand(lcSendText, "volt 12.000;curr 1.500;output 1");
    ASSERT_TRUE(WaitUntil([&] { return MeasVoltShown == 12.0 && EnergyWhShown > energy; }));
    EXPECT_DOUBLE_EQ(MeasAmpShown, 1.2);
    EXPECT_TRUE(std::isfinite(PeakPower.load()));
}

TEST_F(LinkTest, GarbageRepliesAreReadingErrorsAndTheLinkStillEnds)
{
    connectAndIdentify();
    fake->setFault(FakeFault::Garbage);
    ASSERT_TRUE(WaitUntil([&] { return entriesStartingWith("0\tReading Error: [") > 0
                                       || entriesStartingWith("Recv error") > 0; }));
    TerminateLink();
    EXPECT_TRUE(waitForLinkGone(5000));
    // The reading marker never entered the sums, the filter or the peak.
    EXPECT_GT(EnergyWhShown.load(), -1e6);
    EXPECT_GT(FilteredAmpShown.load(), -1e6);
    EXPECT_LT(PeakPower.load(), 1e6);
}

TEST_F(LinkTest, FloodingMultimeterModelStillEndsPromptly)
{
    FakePsuOptions options;
    options.model = "SPM6103";
    connectAndIdentify(options);
    fake->setFault(FakeFault::Flood);
    pumpFor(500);
    QElapsedTimer timer;
    timer.start();
    TerminateLink();
    EXPECT_TRUE(waitForLinkGone(5000));
    EXPECT_LT(timer.elapsed(), 5000);
}

TEST_F(LinkTest, EndOfRunReleasesTheInstrument)
{
    connectAndIdentify();
    ASSERT_TRUE(waitForPost(*mainSink, fmProcessReading));
    TerminateLink();
    EXPECT_TRUE(ClientThread == nullptr);
    ASSERT_TRUE(waitForPost(*mainSink, fmLinkEnded));
    EXPECT_TRUE(fake->waitForLine("SYST:LOC"));
    EXPECT_EQ(commSink->entries.last(), "Ending...");
    EXPECT_FALSE(LinkRunning);
    EXPECT_TRUE(waitForLinkGone());
    EXPECT_EQ(commSink->count(cmDisconnect), 0);
}

TEST_F(LinkTest, ASecondStartEndsTheFirstLink)
{
    connectAndIdentify();
    std::weak_ptr<TClntTcpTh> first = ClientThread;
    connect();
    EXPECT_TRUE(WaitUntil([&] { return first.expired(); }));
    EXPECT_TRUE(waitForPost(*mainSink, fmIdentified, 2));
    EXPECT_EQ(mainSink->count(fmLinkEnded), 1);
}

TEST_F(LinkTest, AnImmediateReconnectWaitsUntilTheEndedLinkLetGo)
{
    connectAndIdentify();
    // The empty line gets no answer: the old link then waits 1050 ms for one,
    // longer than the new one needs to reach its identity query.
    putCommand(lcCommandLines, "VOLT:LIM?\n\n");
    ASSERT_TRUE(WaitUntil([&] { return fake->countReceived("VOLT:LIM?") == 2; }));
    TerminateLink();
    connect();
    ASSERT_TRUE(waitForPost(*mainSink, fmIdentified, 2));
    const QStringList got = fake->received();
    const int released = got.indexOf("SYST:LOC");
    const int secondIdn = got.indexOf("*IDN?", 1);
    ASSERT_GE(released, 0) << got.join(" | ").toStdString();
    EXPECT_LT(released, secondIdn) << got.join(" | ").toStdString();
}

// However long the ended link takes (here six start-up commands without an
// answer keep it in identification for about six seconds), no later link
// opens the port before it has let go, also one started after a link that was
// itself ended while it waited.
TEST_F(LinkTest, LaterLinksWaitForASlowEndingLinkHoweverLongItTakes)
{
    for (QString& command : InitString)
        command = QStringLiteral("volt 1.000");
    startFake();
    connect();
    ASSERT_TRUE(WaitUntil([&] { return fake->countReceived("volt 1.000") >= 1; }));
    TerminateLink();
    connect(); // waits, then is ended while it waits
    pumpFor(100);
    TerminateLink();
    connect();
    ASSERT_TRUE(waitForPost(*mainSink, fmIdentified, 2, 30000));
    for (QString& command : InitString)
        command.clear();

    const QStringList got = fake->received();
    const int released = got.indexOf("SYST:LOC");
    ASSERT_GE(released, 0) << got.join(" | ").toStdString();
    EXPECT_EQ(got.count("*IDN?"), 2) << got.join(" | ").toStdString();
    EXPECT_LT(released, got.indexOf("*IDN?", 1)) << got.join(" | ").toStdString();
}

// 1 A into the load while every second answer is garbled: each good reading
// adds the whole time since the last good one, whatever came between (the
// reading error and the read after it), at its own current and voltage.
TEST_F(LinkTest, EnergyAndChargeKeepTheTimeOfReadingErrors)
{
    connectAndIdentify();
    // A garbled answer is followed by a read that waits for its time-out.
    RecvTimeout = 200;
    putCommand(lcSendText, "volt 10.000;curr 1.500;output 1");
    ASSERT_TRUE(WaitUntil([&] { return MeasAmpShown == 1.0; }));
    FakePsu* instrument = fake.get();
    int queries = 0;
    fake->setLineHook([instrument, &queries](const QString& line) {
        if (line == "MEAS:ALL:INFO?")
            instrument->setFault(++queries % 2 == 0 ? FakeFault::Garbage : FakeFault::None);
    });
    const size_t first = mainSink->readings.size();
    auto errors = [&] {
        return std::count_if(mainSink->readings.begin() + qint64(first), mainSink->readings.end(),
                             [](const PublishedReading& r) { return r.volt == NoReading; });
    };
    ASSERT_TRUE(WaitUntil([&] { return errors() >= 6; }, 20000));
    fake->setLineHook({});
    fake->setFault(FakeFault::None);
    const std::vector<PublishedReading> readings(mainSink->readings.begin() + qint64(first),
                                                 mainSink->readings.end());
    TerminateLink();
    ASSERT_TRUE(waitForLinkGone());

    // The link's hours per millisecond.
    constexpr double HoursPerMs = 2.778e-7;
    const PublishedReading* lastGood = nullptr;
    int gapsWithAnError = 0;
    bool errorSince = false;
    for (const PublishedReading& r : readings) {
        if (r.volt == NoReading) {
            errorSince = true;
            continue;
        }
        if (lastGood) {
            SCOPED_TRACE(testing::Message() << "reading at tick " << r.tick << ", an error before: "
                                            << errorSince);
            const double hours = double(r.tick - lastGood->tick) * HoursPerMs;
            EXPECT_NEAR(r.chargeAh - lastGood->chargeAh, r.amp * hours, 1e-12);
            EXPECT_NEAR(r.energyWh - lastGood->energyWh, r.volt * r.amp * hours, 1e-11);
            gapsWithAnError += errorSince ? 1 : 0;
        }
        lastGood = &r;
        errorSince = false;
    }
    EXPECT_GE(gapsWithAnError, 4);
}
