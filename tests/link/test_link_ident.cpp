// Opening the port and identifying the instrument, against the simulator.
#include "foundation/msgcodes.h"
#include "foundation/qocommon.h"
#include "link/linkfixture.h"
#include "link/qonet.h"
#include "platform/blockserial.h"
#include "platform/tickclock.h"
#include "support/testhelpers.h"

#include <QElapsedTimer>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One row per identity the simulator reports: the expected ModelName, whether a multimeter is
// present, the display maxima, and the console line that states them.
struct ModelCase {
    const char* maker;
    const char* model;
    const char* modelName;
    bool dmm;
    double volt, amp, power;
    const char* maxLine;
};

// The last row has a lower-case maker and an unknown model. ModelName gets " Unsupported"
// appended, yet identification still completes.
const ModelCase ModelCases[] = {
    {"Voltcraft", "DSP3005", "DSP3005", false, 30, 5, 150,
     "Max volt:30.00 Max_Amp:5.00 Max_Pow:150.00"},
    {"OWON", "SPE6103", "SPE6103", false, 60, 10, 300,
     "Max volt:60.00 Max_Amp:10.00 Max_Pow:300.00"},
    {"OWON", "SPM3103", "SPM3103", true, 30, 10, 300,
     "Max volt:30.00 Max_Amp:10.00 Max_Pow:300.00"},
    {"OWON", "SPM6103", "SPM6103", true, 60, 10, 300,
     "Max volt:60.00 Max_Amp:10.00 Max_Pow:300.00"},
    {"owon", "XP9000", "XP9000 Unsupported", false, 10, 10, 100,
     "Max volt:10.00 Max_Amp:10.00 Max_Pow:100.00"},
};

// gtest finds this through argument-dependent lookup, so failure messages name the maker and model
// instead of dumping raw bytes.
void PrintTo(const ModelCase& c, std::ostream* os)
{
    *os << c.maker << ' ' << c.model;
}

class Identification : public LinkTest, public ::testing::WithParamInterface<ModelCase> {};

} // namespace

TEST_P(Identification, IdentityLimitsMaximaAndConsole)
{
    const ModelCase& c = GetParam();
    FakePsuOptions options;
    options.maker = c.maker;
    options.model = c.model;
    connectAndIdentify(options);
    const QString dev = fake->devicePath();

    EXPECT_TRUE(LinkRunning);
    EXPECT_EQ(ModelName, QString(c.modelName));
    EXPECT_EQ(SerialNumber, options.serial);
    EXPECT_EQ(Firmware, options.firmware);
    EXPECT_EQ(HasDmm.load(), c.dmm);
    EXPECT_EQ(DisplayMaxVolt.load(), c.volt);
    EXPECT_EQ(DisplayMaxAmp.load(), c.amp);
    EXPECT_EQ(DisplayMaxPower.load(), c.power);
    // The limits must match the simulator's configured limits, which are the same for every row,
    // as the fixed "Limits:" entry checked below also shows.
    EXPECT_DOUBLE_EQ(LimitVoltage.load(), options.voltLimit);
    EXPECT_DOUBLE_EQ(LimitCurrent.load(), options.currLimit);
    EXPECT_EQ(ConnError.load(), 0);
    {
        // IdnText is shared with the link thread and is read under CommandLock.
        std::lock_guard<std::mutex> lock(CommandLock);
        EXPECT_EQ(IdnText, QString(c.maker) + "," + c.model + "," + options.serial + ","
                               + options.firmware);
    }

    // The last start-up entry is awaited first because entries keep arriving from the link thread;
    // e is a live reference, so its size is checked before indexing.
    ASSERT_TRUE(waitForEntry("PSU Port: " + dev + " at 115200"));
    const QStringList& e = commSink->entries;
    ASSERT_GE(e.size(), 9);
    EXPECT_EQ(e[0], "Starting ... " + dev + " at 115200");
    EXPECT_EQ(e[1], "Connected ...");
    EXPECT_EQ(e[2], "IDN: " + QString(c.maker) + "," + c.model + "," + options.serial + ","
                        + options.firmware);
    EXPECT_FALSE(e[3].isEmpty()); // the two limit replies as received
    EXPECT_FALSE(e[4].isEmpty());
    EXPECT_EQ(e[5], "Limits: 61.00 V;  10.20 A");
    EXPECT_EQ(e[6], c.maxLine);
    EXPECT_EQ(e[7], "Running ...");
    EXPECT_EQ(e[8], "PSU Port: " + dev + " at 115200");

    // Multimeter models append the configuration query to the measurement query. The first five
    // lines received must be identity, remote, both limit queries and the first measurement, in
    // that order.
    const QString measure = c.dmm ? "MEAS:ALL:INFO?;CONF:ALL?" : "MEAS:ALL:INFO?";
    ASSERT_TRUE(fake->waitForLine(measure));
    const QStringList got = fake->received();
    const QStringList expected = {"*IDN?", "SYSTem:REMote", "VOLT:LIM?", "CURR:LIM?", measure};
    EXPECT_EQ(got.mid(0, 5), expected) << got.join(" | ").toStdString();
}

// Each instance is named after its model, so the test name shows which row failed.
INSTANTIATE_TEST_SUITE_P(Models, Identification, ::testing::ValuesIn(ModelCases),
                         [](const ::testing::TestParamInfo<ModelCase>& info) {
                             return std::string(info.param.model);
                         });

TEST_F(LinkTest, SpeedTextThatIsNoNumberConnectsAt8462)
{
    startFake();
    // The trailing space makes the speed text no number. The link then opens at 8462 instead of
    // failing, and identification still succeeds.
    connect(QString(), "115200 ");
    ASSERT_TRUE(waitForEntry("Starting ... " + fake->devicePath() + " at 8462"));
    EXPECT_TRUE(waitForPost(*mainSink, fmIdentified));
}

TEST_F(LinkTest, NoSuchDevice)
{
    // No simulator is started, so opening fails with ENOENT, which shows as code 2 in the console
    // line.
    const QString dev = "/dev/ampdesk-no-such-device";
    connect(dev);
    ASSERT_TRUE(waitForPost(*commSink, cmDisconnect));
    EXPECT_EQ(ConnError.load(), ENOENT);
    EXPECT_EQ(ConnErrorDesc, BlockSerial::GetErrorDesc(ENOENT));
    EXPECT_EQ(commSink->entries.last(),
              "Connection error:2\n" + ConnErrorDesc + ". Connection closed!");
    EXPECT_FALSE(LinkRunning);
    EXPECT_TRUE(waitForLinkGone());
    EXPECT_EQ(mainSink->count(fmIdentified), 0);
    EXPECT_EQ(mainSink->count(fmLinkEnded), 0); // a closed link ends without it
    EXPECT_EQ(commSink->count(cmDisconnect), 1);
}

TEST_F(LinkTest, DeviceWithoutPermission)
{
    // Root opens any device; a refused permission needs another user.
    startFake();
    const QByteArray dev = fake->devicePath().toLocal8Bit();
    ASSERT_EQ(chmod(dev.constData(), 0600), 0);
    // As root, only the effective user id is dropped. getuid stays 0, which is what the later
    // restore checks.
    if (geteuid() == 0 && seteuid(65534) != 0)
        GTEST_SKIP() << "cannot drop the effective user id to test a refused permission";
    // The test is skipped when the process is still root or may still open the device. Before
    // skipping, the effective id is set back to root so later tests run as before.
    if (geteuid() == 0 || faccessat(AT_FDCWD, dev.constData(), R_OK | W_OK, AT_EACCESS) == 0) {
        if (geteuid() != getuid())
            (void)!seteuid(0);
        GTEST_SKIP() << "this user may open the device; no refused permission to test";
    }
    connect();
    const bool disconnected = waitForPost(*commSink, cmDisconnect);
    // The id is restored before the ASSERT, so a failure cannot leave the process running with the
    // dropped id.
    if (getuid() == 0) {
        EXPECT_EQ(seteuid(0), 0);
    }
    ASSERT_TRUE(disconnected);
    // 13 is EACCES: the port exists but opening it is refused.
    EXPECT_EQ(ConnError.load(), 13);
    EXPECT_EQ(ConnErrorDesc, BlockSerial::GetErrorDesc(13));
    EXPECT_EQ(commSink->entries.last(),
              "Connection error:13\n" + ConnErrorDesc + ". Connection closed!");
}

TEST_F(LinkTest, SilentInstrumentGivesNoDataReceived)
{
    startFake().setFault(FakeFault::Silent);
    connect();
    ASSERT_TRUE(waitForPost(*commSink, cmDisconnect));
    EXPECT_EQ(commSink->entries.last(), "No data received .... Connection closed!");
    // Only the identity query is ever sent. ConnError stays 0 because the port itself opened.
    EXPECT_EQ(fake->received(), QStringList{"*IDN?"});
    EXPECT_EQ(ConnError.load(), 0);
    EXPECT_FALSE(LinkRunning);
}

TEST_F(LinkTest, WrongMaker)
{
    FakePsuOptions options;
    options.maker = "ACME";
    startFake(options);
    connect();
    ASSERT_TRUE(waitForPost(*commSink, cmDisconnect));
    // The maker check rejects the reply before SYSTem:REMote is sent, so the instrument is never
    // switched to remote.
    EXPECT_EQ(commSink->entries.last(), "No Voltcraft or Owon PSU, exiting .... Connection closed!");
    EXPECT_EQ(fake->countReceived("SYSTem:REMote"), 0);
    EXPECT_EQ(mainSink->count(fmIdentified), 0);
}

// "OWON" alone passes the maker test and gets the fallback row, but four bytes
// are not enough once the limit queries go unanswered.
TEST_F(LinkTest, FewerThanFiveBytesGiveNoDataReceived)
{
    FakePsuOptions options;
    options.idnOverride = "OWON";
    options.useIdnOverride = true;
    startFake(options);
    // A short timeout keeps the two unanswered limit queries from stretching the test.
    RecvTimeout = 200;
    // The link waits for each console entry, so the simulator falls silent
    // before the first limit query.
    commSink->onEntry = [this](const QString& entry) {
        if (entry.startsWith("IDN: "))
            fake->setFault(FakeFault::Silent);
    };
    connect();
    ASSERT_TRUE(waitForPost(*commSink, cmDisconnect));
    EXPECT_EQ(entryCount("IDN: OWON"), 1);
    EXPECT_EQ(ModelName, "OWON Unsupported");
    EXPECT_EQ(entriesStartingWith("Recv error: 9997\t"), 2);
    // Each of the two timeouts also logs the empty reply as an entry of its own.
    EXPECT_EQ(entryCount(""), 2); // the unanswered limits are logged as empty lines
    EXPECT_EQ(commSink->entries.last(), "No data received .... Connection closed!");
    EXPECT_EQ(mainSink->count(fmIdentified), 0);
}

// A break on the line reads as a NUL byte; the reply keeps it and all that
// follows, so the instrument behind it is still recognised.
TEST_F(LinkTest, NulByteInTheIdentityReplyIsKept)
{
    FakePsuOptions options;
    options.useIdnOverride = true;
    // The NUL comes first, so the maker and model are recognised even though the reply does not
    // begin with them.
    options.idnOverride = QString(QChar(0)) + "OWON,SPE6103,SN7,FV2";
    connectAndIdentify(options);
    EXPECT_EQ(ModelName, "SPE6103");
    EXPECT_EQ(Firmware, "FV2");
    EXPECT_EQ(entryCount("IDN: " + options.idnOverride), 1);
    std::lock_guard<std::mutex> lock(CommandLock);
    EXPECT_EQ(IdnText, options.idnOverride);
}

TEST_F(LinkTest, ResetAndStartupCommands)
{
    startFake();
    ResetOnConnect = true;
    RecvTimeout = 200;
    InitString[1] = "*rst"; // no answer: one time-out; lower case still waits for the reset
    InitString[3] = "*IDN?";
    QElapsedTimer timer;
    timer.start();
    connect();
    ASSERT_TRUE(waitForPost(*mainSink, fmIdentified));
    // 5 + 200 (reset) + 300 (drain) + 10 + 500 (reset in the start-up commands)
    EXPECT_GE(timer.elapsed(), 1000);

    const QStringList got = fake->received();
    // The reset precedes the identity query, and the start-up commands follow the limit queries in
    // slot order. Only slots 1 and 3 are filled, so empty slots are skipped.
    const QStringList expected = {"*rst", "*IDN?", "SYSTem:REMote", "VOLT:LIM?", "CURR:LIM?",
                                  "*rst", "*IDN?"};
    EXPECT_EQ(got.mid(0, 7), expected) << got.join(" | ").toStdString();
    // Only the unanswered *rst times out; *IDN? sent as a start-up command is answered.
    EXPECT_EQ(entriesStartingWith("Recv error: 9997\t"), 1);
    // The start-up query's answer is logged as it came.
    EXPECT_EQ(entryCount("OWON,SPE6103,SN20260001,FV1.2.3"), 1);
}

TEST_F(LinkTest, CommandWrittenDuringIdentificationIsDropped)
{
    startFake();
    connect();
    // The slot is written before identification finishes. Three later measurement turns give the
    // link time to send it if it had been kept.
    putCommand(lcSendText, "mark 1");
    ASSERT_TRUE(waitForPost(*mainSink, fmIdentified));
    ASSERT_TRUE(waitForPost(*mainSink, fmProcessReading, 3));
    EXPECT_EQ(fake->countReceived("mark 1"), 0);
}

TEST_F(LinkTest, TerminatedDuringIdentificationFinishesItFirst)
{
    startFake();
    connect();
    // Called at once after connect: identification still ends with fmIdentified and the instrument
    // is released with SYST:LOC, but no measurement turn starts.
    TerminateLink();
    ASSERT_TRUE(waitForPost(*mainSink, fmLinkEnded));
    EXPECT_EQ(mainSink->count(fmIdentified), 1);
    EXPECT_EQ(fake->countReceived("SYST:LOC"), 1);
    EXPECT_EQ(fake->countReceived("MEAS:ALL:INFO?"), 0); // no turn ran
}

// The reset switches a real unit's output off and sets it to 0 V, so the
// console says when it is sent, in its place before the identity.
TEST_F(LinkTest, ResetOnConnectIsShownInTheConsoleWhenSent)
{
    for (const bool reset : {true, false}) {
        SCOPED_TRACE(reset);
        ResetOnConnect = reset;
        // Each pass reuses the same simulator. Clearing the sink records makes indexOf and the
        // counts see only this pass, while the simulator's received lines keep the first pass's
        // *rst.
        commSink->entries.clear();
        mainSink->posts.clear();
        connectAndIdentify();
        const QStringList entries = commSink->entries;
        const int resetLine = entries.indexOf(QStringLiteral("Reset: *rst (output off, 0 V)"));
        const int idnLine = entries.indexOf(QStringLiteral("IDN: OWON,SPE6103,SN20260001,FV1.2.3"));
        EXPECT_EQ(fake->countReceived(QStringLiteral("*rst")), reset ? 1 : 0);
        if (reset) {
            EXPECT_EQ(fake->received().value(0), QStringLiteral("*rst"));
            EXPECT_EQ(resetLine, entries.indexOf(QStringLiteral("Connected ...")) + 1)
                << entries.join('\n').toStdString();
            EXPECT_LT(resetLine, idnLine);
        } else {
            EXPECT_EQ(resetLine, -1);
            EXPECT_EQ(entriesStartingWith(QStringLiteral("Reset")), 0);
        }
        // The link must be gone before the next pass connects, or the new start would also end
        // this one.
        TerminateLink();
        ASSERT_TRUE(waitForLinkGone());
    }
}
