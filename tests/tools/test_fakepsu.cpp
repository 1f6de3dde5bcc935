// The simulated power supply, talked to through the serial port the way the
// link talks to a real one.
#include "fakepsu/fakepsu.h"
#include "link/identity.h"
#include "platform/blockserial.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

#include <cerrno>
#include <memory>

namespace {

// Each test gets a fresh simulator and a port connected to its pseudo-terminal; open() may run
// more than once in one test, and reassigning psu then destroys the previous simulator, which
// joins its serving thread and closes its terminal.
class FakePsuLink : public ::testing::Test {
protected:
    // The simulator must be started before connecting, because devicePath() is filled in only by
    // start(); the options given here fix model, terminator and fault schedule for this
    // simulator's life.
    void open(const FakePsuOptions& options = FakePsuOptions())
    {
        psu = std::make_unique<FakePsu>(options);
        ASSERT_TRUE(psu->start());
        port.Connect(psu->devicePath());
        ASSERT_EQ(port.LastError(), 0) << port.LastErrorDesc().toStdString();
        port.Config(115200, 8, 'N', 2, false, false);
        // With this on, RecvString hands back one answer line without its terminator, which every
        // line-based expectation below relies on, while RecvPacket in AnswerTerminators still sees
        // the terminator bytes.
        port.setConvertLineEnd(true);
    }

    // One command line out, one answer line back within three seconds; an empty result means no
    // answer came, and the Silent and Vanish tests tell the cases apart through LastError.
    QByteArray ask(const QByteArray& command)
    {
        port.SendString(command + '\n');
        EXPECT_EQ(port.LastError(), 0);
        return port.RecvString(3000);
    }

    // For commands that get no answer, or whose answer the test reads itself afterwards.
    void send(const QByteArray& command)
    {
        port.SendString(command + '\n');
        ASSERT_EQ(port.LastError(), 0);
    }

    std::unique_ptr<FakePsu> psu;
    BlockSerial port;
};

// Queries match whatever their case, and an unknown query still gets an answer, since the
// simulator's fallback is "0"; commands without '?' and empty lines are executed or skipped but
// never answered, which CanRead checks over 100 ms.
TEST_F(FakePsuLink, IdentityLimitsAndOtherQueries)
{
    open();
    EXPECT_EQ(ask("*IDN?"), QByteArray("OWON,SPE6103,SN20260001,FV1.2.3"));
    EXPECT_EQ(ask("*idn?"), QByteArray("OWON,SPE6103,SN20260001,FV1.2.3"));
    EXPECT_EQ(ask("VOLT:LIM?"), QByteArray("61.000"));
    EXPECT_EQ(ask("CURR:LIM?"), QByteArray("10.200"));
    EXPECT_EQ(ask("SYST:ERR?"), QByteArray("0,No error"));
    EXPECT_FALSE(ask("FOO:BAR?").isEmpty());

    for (const char* command : {"*rst", "SYSTem:REMote", "SYST:LOC", "func:res", "res:rang 2e3", ""}) {
        send(command);
        EXPECT_FALSE(port.CanRead(100)) << "answered: " << command;
    }
}

// With useIdnOverride the identity is the override text alone, not the comma-joined maker, model,
// serial and firmware.
TEST_F(FakePsuLink, IdentityOverride)
{
    FakePsuOptions o;
    o.useIdnOverride = true;
    o.idnOverride = QStringLiteral("OWON");
    open(o);
    EXPECT_EQ(ask("*IDN?"), QByteArray("OWON"));
}

// waitForLine returns only once the serving thread has recorded the line, and a line is recorded
// in the same locked step that applies its set values, so the getters below already see them.
TEST_F(FakePsuLink, MeasurementFollowsSetValuesIntoCvAndCc)
{
    open();
    EXPECT_EQ(ask("MEAS:ALL:INFO?"), QByteArray("0.000,0.000,0.000,OFF,OFF,OFF,0"));
    send("volt 12.000;curr 1.500;output 1");
    ASSERT_TRUE(psu->waitForLine(QStringLiteral("volt 12.000;curr 1.500;output 1")));
    EXPECT_DOUBLE_EQ(psu->setVoltage(), 12.0);
    EXPECT_DOUBLE_EQ(psu->setCurrent(), 1.5);
    EXPECT_TRUE(psu->outputOn());

    // Each reply is voltage, current, power and a mode of 1 (constant voltage) or 2 (constant
    // current); with 12 V and 1.5 A, 2 ohms would draw 6 A, so the current is held at 1.5 A and
    // the voltage falls to 1.5 × 2 = 3 V, giving 4.5 W.
    const struct {
        double ohms;
        const char* reply;
    } loads[] = {
        {10.0, "12.000,1.200,14.400,OFF,OFF,OFF,1"}, // 1.2 A is below the limit: constant voltage
        {8.0, "12.000,1.500,18.000,OFF,OFF,OFF,1"},  // exactly at the limit
        {2.0, "3.000,1.500,4.500,OFF,OFF,OFF,2"},    // 6 A wanted: constant current
        {0.0, "0.000,1.500,0.000,OFF,OFF,OFF,2"},    // a short
    };
    for (const auto& l : loads) {
        psu->setLoad(l.ohms);
        EXPECT_EQ(ask("MEAS:ALL:INFO?"), QByteArray(l.reply)) << l.ohms;
    }

    // Output off zeroes every figure and the mode, whatever load is set.
    send("output 0");
    EXPECT_EQ(ask("MEAS:ALL:INFO?"), QByteArray("0.000,0.000,0.000,OFF,OFF,OFF,0"));
}

TEST_F(FakePsuLink, MultimeterModelAnswersTwoLines)
{
    FakePsuOptions o;
    o.model = QStringLiteral("SPM3103");
    open(o);
    // One line holding two queries gets two answer lines in order: the power-supply measurement
    // first, then the multimeter reading.
    EXPECT_EQ(ask("MEAS:ALL:INFO?;CONF:ALL?"), QByteArray("0.000,0.000,0.000,OFF,OFF,OFF,0"));
    EXPECT_EQ(port.RecvString(3000), QByteArray("VOLT:DC,+1.2345V,AUTO,2V"));

    // setDmmReply changes only what CONF:ALL? answers from now on.
    psu->setDmmReply(QStringLiteral("RES,12.3MOhm,MANU,20M"));
    EXPECT_EQ(ask("CONF:ALL?"), QByteArray("RES,12.3MOhm,MANU,20M"));
}

// Without a multimeter CONF:ALL? falls through to the generic fallback answer.
TEST_F(FakePsuLink, NoMultimeterWithoutTheModel)
{
    open();
    EXPECT_NE(ask("CONF:ALL?"), QByteArray("VOLT:DC,+1.2345V,AUTO,2V"));
}

// Each pass opens a new simulator with a different terminator and reads raw packets, so the
// terminator bytes themselves are compared; CloseSocket frees the port before the next open.
TEST_F(FakePsuLink, AnswerTerminators)
{
    for (const QByteArray& term : {QByteArray("\r"), QByteArray("\n"), QByteArray("\r\n")}) {
        FakePsuOptions o;
        o.terminator = term;
        open(o);
        send("*IDN?;VOLT:LIM?");
        QByteArray raw;
        const QByteArray expected = "OWON,SPE6103,SN20260001,FV1.2.3" + term + "61.000" + term;
        QElapsedTimer t;
        t.start();
        // Packets may split the two answers anywhere, so bytes are gathered until the expected
        // length arrives or three seconds pass.
        while (raw.size() < expected.size() && t.elapsed() < 3000)
            raw += port.RecvPacket(200);
        EXPECT_EQ(raw, expected) << term.toHex().constData();
        port.CloseSocket();
    }
}

// The log keeps every line in arrival order, the empty one included, and clearReceived empties it.
TEST_F(FakePsuLink, RecordsEveryLine)
{
    open();
    send("*IDN?");
    send("");
    send("volt 5.000;curr 0.100;output 1");
    send("*IDN?");
    ASSERT_TRUE(psu->waitForLine(QStringLiteral("volt 5.000;curr 0.100;output 1")));
    ASSERT_TRUE(psu->waitForLine(QStringLiteral("*IDN?")));
    const QStringList expected = {QStringLiteral("*IDN?"), QString(), QStringLiteral("volt 5.000;curr 0.100;output 1"),
                                  QStringLiteral("*IDN?")};
    // waitForLine succeeds as soon as the first *IDN? is logged, so the fourth line may not be in
    // yet; this loop waits for all four, using a wait on a line never sent as a 10 ms pause that
    // also runs the event loop.
    ASSERT_TRUE([&] {
        QElapsedTimer t;
        t.start();
        while (psu->received().size() < expected.size() && t.elapsed() < 3000)
            psu->waitForLine(QStringLiteral("never"), 10);
        return psu->received() == expected;
    }());
    EXPECT_EQ(psu->countReceived(QStringLiteral("*IDN?")), 2);
    psu->clearReceived();
    EXPECT_TRUE(psu->received().isEmpty());
    // After clearing, a line sent earlier is not found again.
    EXPECT_FALSE(psu->waitForLine(QStringLiteral("*IDN?"), 50));
}

// With 300 ms latency nothing arrives within 50 ms, yet the answer still comes.
TEST_F(FakePsuLink, LatencyDelaysTheAnswer)
{
    open();
    psu->setLatency(300);
    send("*IDN?");
    EXPECT_FALSE(port.CanRead(50));
    EXPECT_EQ(port.RecvString(5000), QByteArray("OWON,SPE6103,SN20260001,FV1.2.3"));
}

// Silent records the line but queues no answer, so the receive times out; going back to None
// restores normal answers.
TEST_F(FakePsuLink, SilentRecordsButNeverAnswers)
{
    open();
    psu->setFault(FakeFault::Silent);
    send("*IDN?");
    ASSERT_TRUE(psu->waitForLine(QStringLiteral("*IDN?")));
    EXPECT_TRUE(port.RecvString(300).isEmpty());
    EXPECT_EQ(port.LastError(), BlockSerial::ErrTimeout);

    psu->setFault(FakeFault::None);
    EXPECT_EQ(ask("VOLT:LIM?"), QByteArray("61.000"));
}

// Garbage replaces each answer with random text that never starts with a digit and never contains
// the maker name, so no parser can take it for a measurement or an identity.
TEST_F(FakePsuLink, GarbageIsNoValidReply)
{
    open();
    psu->setFault(FakeFault::Garbage);
    for (int i = 0; i < 20; ++i) {
        const QByteArray reply = ask("MEAS:ALL:INFO?");
        ASSERT_FALSE(reply.isEmpty());
        EXPECT_FALSE(reply.at(0) >= '0' && reply.at(0) <= '9') << reply.toHex().constData();
        EXPECT_FALSE(reply.toUpper().contains("OWON"));
    }
}

// A line holding the measurement query gets one empty line as its whole
// answer, on a multimeter model too; everything else is answered as usual.
TEST_F(FakePsuLink, BlankAnswersTheMeasurementQueryWithAnEmptyLine)
{
    FakePsuOptions o;
    o.model = QStringLiteral("SPM3103");
    open(o);
    psu->setFault(FakeFault::Blank);
    EXPECT_EQ(ask("*IDN?"), QByteArray("OWON,SPM3103,SN20260001,FV1.2.3"));
    for (const QByteArray& query : {QByteArray("MEAS:ALL:INFO?"), QByteArray("MEAS:ALL:INFO?;CONF:ALL?")}) {
        const QByteArray reply = ask(query);
        EXPECT_TRUE(reply.isEmpty()) << query.constData() << ": " << reply.constData();
        EXPECT_EQ(port.LastError(), 0) << query.constData(); // an answer, not a time-out
        EXPECT_FALSE(port.CanRead(100)) << query.constData();
    }
    EXPECT_EQ(ask("CONF:ALL?"), QByteArray("VOLT:DC,+1.2345V,AUTO,2V"));

    psu->setFault(FakeFault::None);
    EXPECT_EQ(ask("MEAS:ALL:INFO?"), QByteArray("0.000,0.000,0.000,OFF,OFF,OFF,0"));
}

// Flood refills the output with measurement lines whenever it has drained, so all 200 reads get
// complete lines without any query being sent.
TEST_F(FakePsuLink, FloodKeepsSendingAndNeverStallsTheSimulator)
{
    open();
    psu->setFault(FakeFault::Flood);
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(port.RecvString(3000), QByteArray("0.000,0.000,0.000,OFF,OFF,OFF,0")) << i;

    // Nobody reads now and the pseudo-terminal fills up; the simulator still
    // takes commands.
    send("*IDN?");
    // Commands are still taken while output backs up: the serving thread polls input on its own
    // and drops output beyond its cap instead of waiting.
    EXPECT_TRUE(psu->waitForLine(QStringLiteral("*IDN?")));
    psu->setFault(FakeFault::None);
}

// Stream fills the port with bytes free of line ends until the reader's buffer limit trips;
// Trickle then sends at most about one byte per millisecond.
TEST_F(FakePsuLink, StreamAndTrickleSendNoLineEnd)
{
    open();
    psu->setFault(FakeFault::Stream);
    EXPECT_TRUE(port.RecvString(3000).isEmpty());
    EXPECT_EQ(port.LastError(), BlockSerial::ErrMaxBuffer); // 64 KiB came, and no line end

    psu->setFault(FakeFault::Trickle);
    QElapsedTimer t;
    t.start();
    // 200 ms of reading drains the bytes Stream left behind, so the count below measures Trickle
    // alone.
    while (t.elapsed() < 200)
        port.RecvPacket(50); // what the stream left in the pseudo-terminal
    t.restart();
    QByteArray got;
    while (t.elapsed() < 300)
        got += port.RecvPacket(50);
    // 300 ms at one byte per millisecond gives about 300 bytes; the wide bounds allow for
    // scheduling delays.
    EXPECT_GT(got.size(), 10);
    EXPECT_LT(got.size(), 1000); // about one byte per millisecond
    EXPECT_FALSE(got.contains('\r') || got.contains('\n'));
    psu->setFault(FakeFault::None);
}

// Wide widens the first measurement field on a plain model, or the multimeter value on a
// multimeter model; answers to other queries stay normal.
TEST_F(FakePsuLink, WideFieldIsTheVoltageOrTheMultimeterValue)
{
    open();
    psu->setFault(FakeFault::Wide);
    QByteArray reply = ask("MEAS:ALL:INFO?");
    // The first comma sits right after the wide field, at index WideFieldBytes.
    EXPECT_EQ(reply.indexOf(','), WideFieldBytes);
    EXPECT_TRUE(reply.endsWith(",0.000,0.000,OFF,OFF,OFF,0")) << reply.right(40).constData();
    EXPECT_EQ(ask("VOLT:LIM?"), QByteArray("61.000"));

    FakePsuOptions o;
    o.model = QStringLiteral("SPM3103");
    // The second open replaces the simulator with a multimeter model.
    open(o);
    psu->setFault(FakeFault::Wide);
    send("MEAS:ALL:INFO?;CONF:ALL?");
    EXPECT_EQ(port.RecvString(3000), QByteArray("0.000,0.000,0.000,OFF,OFF,OFF,0"));
    reply = port.RecvString(3000);
    // "VOLT:DC," and ",AUTO,2V" add 8 bytes each around the wide field, hence WideFieldBytes + 16.
    EXPECT_EQ(reply.size(), WideFieldBytes + 16);
    EXPECT_TRUE(reply.startsWith("VOLT:DC,W"));
    EXPECT_TRUE(reply.endsWith(",AUTO,2V"));
}

// With faultAfterLines 2 the first two lines are answered, and the fault named by faultLater is
// already in force for the third.
TEST_F(FakePsuLink, FaultStartsAfterAGivenNumberOfLines)
{
    FakePsuOptions o;
    o.faultAfterLines = 2;
    o.faultLater = FakeFault::Silent;
    open(o);
    EXPECT_EQ(ask("VOLT:LIM?"), QByteArray("61.000"));
    EXPECT_EQ(ask("CURR:LIM?"), QByteArray("10.200"));
    send("VOLT:LIM?");
    EXPECT_FALSE(port.CanRead(200));
}

// setFault(Vanish) returns only after the serving thread has closed both ends of the
// pseudo-terminal, so reading and writing on the port end in EIO rather than a time-out.
TEST_F(FakePsuLink, VanishHangsUpThePort)
{
    open();
    EXPECT_EQ(ask("VOLT:LIM?"), QByteArray("61.000"));
    psu->setFault(FakeFault::Vanish);
    EXPECT_TRUE(psu->vanished());
    EXPECT_TRUE(port.RecvString(60000).isEmpty());
    EXPECT_EQ(port.LastError(), EIO);
    port.SendString("MEAS:ALL:INFO?\n");
    EXPECT_EQ(port.LastError(), EIO);
    psu->setFault(FakeFault::None); // vanished for good
    EXPECT_TRUE(psu->vanished());
}

// With vanishAfterLines 3 the third line is still recorded, then the terminal is closed instead of
// answered.
TEST_F(FakePsuLink, VanishesAfterAGivenNumberOfLines)
{
    FakePsuOptions o;
    o.vanishAfterLines = 3;
    open(o);
    EXPECT_EQ(ask("VOLT:LIM?"), QByteArray("61.000"));
    EXPECT_EQ(ask("CURR:LIM?"), QByteArray("10.200"));
    EXPECT_TRUE(ask("MEAS:ALL:INFO?").isEmpty()); // the third line is the last one heard
    EXPECT_EQ(port.LastError(), EIO);
    EXPECT_EQ(psu->received().size(), 3);
}

// Runs the simulator as a program of its own; TearDown kills a process that a test left running.
class FakePsuProgram : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (proc.state() != QProcess::NotRunning) {
            proc.kill();
            proc.waitForFinished(5000);
        }
    }
    QProcess proc;
};

// The program prints the slave's path as its first line; the options set model, serial, terminator
// and a 2 ohm load, so 12 V against a 1.5 A setting gives 3 V in constant current, as in the
// measurement table above.
TEST_F(FakePsuProgram, PrintsThePathServesAndEndsOnSigterm)
{
    proc.start(QStringLiteral(FAKE_PSU_PROGRAM),
               {QStringLiteral("--model=SPM3103"), QStringLiteral("--serial"), QStringLiteral("X42"),
                QStringLiteral("--terminator"), QStringLiteral("lf"), QStringLiteral("--load=2")});
    ASSERT_TRUE(proc.waitForStarted(5000));
    QElapsedTimer t;
    t.start();
    // Waits for a whole line, since the path may arrive in pieces.
    while (!proc.canReadLine() && t.elapsed() < 10000)
        proc.waitForReadyRead(100);
    const QString path = QString::fromLocal8Bit(proc.readLine()).trimmed();
    ASSERT_FALSE(path.isEmpty());

    BlockSerial port;
    port.Connect(path);
    ASSERT_EQ(port.LastError(), 0) << port.LastErrorDesc().toStdString();
    port.setConvertLineEnd(true);
    // Three lines in one write; each query is answered in order and the setting line with nothing.
    port.SendString("*IDN?\nvolt 12.000;curr 1.500;output 1\nMEAS:ALL:INFO?;CONF:ALL?\n");
    EXPECT_EQ(port.RecvString(3000), QByteArray("OWON,SPM3103,X42,FV1.2.3"));
    EXPECT_EQ(port.RecvString(3000), QByteArray("3.000,1.500,4.500,OFF,OFF,OFF,2"));
    EXPECT_EQ(port.RecvString(3000), QByteArray("VOLT:DC,+1.2345V,AUTO,2V"));

    // SIGTERM must end the program normally with code 0, not as a crash.
    proc.terminate();
    ASSERT_TRUE(proc.waitForFinished(10000));
    EXPECT_EQ(proc.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(proc.exitCode(), 0);
}

// With --exit-on-eof, closing standard input ends the program.
TEST_F(FakePsuProgram, EndsAtEndOfInputOnlyWhenAsked)
{
    proc.start(QStringLiteral(FAKE_PSU_PROGRAM), {QStringLiteral("--exit-on-eof")});
    ASSERT_TRUE(proc.waitForStarted(5000));
    proc.closeWriteChannel();
    EXPECT_TRUE(proc.waitForFinished(10000));
    EXPECT_EQ(proc.exitCode(), 0);
}

// The help names every model of the controller's table, each in the group
// that says whether it carries a multimeter.
TEST_F(FakePsuProgram, HelpListsTheModelsTheControllerKnows)
{
    // --help prints and exits at once with code 0.
    proc.start(QStringLiteral(FAKE_PSU_PROGRAM), {QStringLiteral("--help")});
    ASSERT_TRUE(proc.waitForFinished(10000));
    EXPECT_EQ(proc.exitCode(), 0);
    const QString help = QString::fromUtf8(proc.readAllStandardOutput());
    const int models = help.indexOf(QStringLiteral("Models the controller knows"));
    const int withDmm = help.indexOf(QStringLiteral("with multimeter:"), models);
    ASSERT_GE(models, 0) << help.toStdString();
    ASSERT_GT(withDmm, models) << help.toStdString();

    // Model names are taken as capital letters followed by four digits, as whole words.
    const QRegularExpression name(QStringLiteral("\\b[A-Z]+[0-9]{4}\\b"));
    const auto namesIn = [&](const QString& text) {
        QStringList names;
        for (auto m = name.globalMatch(text); m.hasNext();)
            names << m.next().captured();
        names.sort();
        return names.join(QLatin1Char(' ')).toStdString();
    };
    QStringList plain;
    QStringList multimeter;
    // The expected lists come from the controller's own model table, so the help is checked
    // against it rather than against a copy.
    for (const qonet::ModelRow& row : qonet::ModelLimits)
        (row.HasDmm ? multimeter : plain) << QString::fromLatin1(row.Model);
    plain.sort();
    multimeter.sort();
    // Names between the heading and the multimeter heading are the plain models; all names after
    // it must carry a multimeter.
    EXPECT_EQ(namesIn(help.mid(models, withDmm - models)),
              plain.join(QLatin1Char(' ')).toStdString());
    EXPECT_EQ(namesIn(help.mid(withDmm)), multimeter.join(QLatin1Char(' ')).toStdString());
}

// An unknown option, a value that is no number, an unknown terminator name and an option missing
// its value each make the program exit with code 2 before printing a path.
TEST_F(FakePsuProgram, RefusesUnknownOptionsAndBadValues)
{
    for (const QStringList& args : {QStringList{QStringLiteral("--colour=red")},
                                    QStringList{QStringLiteral("--latency"), QStringLiteral("soon")},
                                    QStringList{QStringLiteral("--terminator=crcr")},
                                    QStringList{QStringLiteral("--fault")}}) {
        proc.start(QStringLiteral(FAKE_PSU_PROGRAM), args);
        ASSERT_TRUE(proc.waitForFinished(10000)) << args.join(' ').toStdString();
        EXPECT_EQ(proc.exitCode(), 2) << args.join(' ').toStdString();
        EXPECT_TRUE(proc.readAllStandardOutput().isEmpty());
    }
}

} // namespace
