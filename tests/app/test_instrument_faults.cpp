// Instruments that misbehave, end to end: the three windows and the link run
// against the simulated instrument (or a port that cannot be opened), one
// fault per case. Whatever the instrument does, the program stays responsive,
// spends little CPU, holds bounded memory, ends the link when asked (or asks
// for it by itself), and connects to a sound instrument afterwards.
#include "front/frontfixture.h"

#include "comm/psucomf_rules.h"
#include "fakepsu/fakepsu.h"
#include "foundation/msgcodes.h"
#include "foundation/qocommon.h"
#include "link/qonet.h"
#include "support/testhelpers.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ostream>

namespace {

// How long each fault is left to act before the link is ended.
constexpr int FaultWindowMs = 2500;
// Generous bounds: a spinning thread takes a whole core, a leak grows with
// every reading; the sound figures are a few per cent and a few MB.
constexpr double MostCpuShare = 0.40;
constexpr double MostGrowthMB = 24.0;
constexpr int MostDisconnectMs = 5000;

enum class Port { Simulator, NoPermission, Directory };
enum class Start { AfterIdentification, FromTheStart };

struct FaultCase {
    const char* name;
    FakeFault fault;
    Start start;
    const char* model;
    // Text the console must show somewhere.
    const char* console;
    // The link asks to be ended by itself within the window.
    bool endsByItself;
    Port port = Port::Simulator;
    QString idn = QString(); // the whole identity answer, when set
};

void PrintTo(const FaultCase& c, std::ostream* os)
{
    *os << c.name;
}

double ResidentMB()
{
    return double(ResidentBytes()) / (1024.0 * 1024.0);
}

// The event loop as the program runs it: asleep until something is due, so
// the figures are the program's, not those of a polling test.
void RunEventLoopFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// An identity a maker test lets through, with markup, escape sequences,
// format directives, shell and path text, and a long serial number.
QString HostileIdentity()
{
    return QStringLiteral("OWON,<b>SPM3103</b>\x1b[2J%s%n$(reboot),../../../etc/`id`;rm -rf ~,")
           + QString(8 * 1024, QLatin1Char('9')) + QStringLiteral(",\t\x01\x7f");
}

const FaultCase Cases[] = {
    {"Silent", FakeFault::Silent, Start::AfterIdentification, "SPE6103",
     "Recv error: 9997\tTimeout during operation", false},
    {"SilentFromTheStart", FakeFault::Silent, Start::FromTheStart, "SPE6103",
     "No data received .... Connection closed!", true},
    {"Garbage", FakeFault::Garbage, Start::AfterIdentification, "SPE6103", "0\tReading Error: [",
     false},
    {"Flood", FakeFault::Flood, Start::AfterIdentification, "SPE6103", "PSU Port: ", false},
    {"FloodMultimeter", FakeFault::Flood, Start::AfterIdentification, "SPM3103", "PSU Port: ",
     false},
    {"StreamWithoutLineEnds", FakeFault::Stream, Start::AfterIdentification, "SPM3103",
     "Recv error: 9996\tMaximal buffer length exceeded", true},
    {"StreamBeforeIdentification", FakeFault::Stream, Start::FromTheStart, "SPE6103",
     "No Voltcraft or Owon PSU, exiting .... Connection closed!", true},
    {"VanishMidRun", FakeFault::Vanish, Start::AfterIdentification, "SPM3103", "error: 5\t", true},
    {"BlankReplies", FakeFault::Blank, Start::AfterIdentification, "SPE6103",
     "No answer to the measurement query (empty reply)", false},
    {"TrickleWithoutLineEnds", FakeFault::Trickle, Start::AfterIdentification, "SPM3103",
     "Recv error: 9997\tTimeout during operation", false},
    {"WideVoltageField", FakeFault::Wide, Start::AfterIdentification, "SPE6103",
     "0\tReading Error: [WxxxxxxW", false},
    {"WideMultimeterValue", FakeFault::Wide, Start::AfterIdentification, "SPM3103",
     " bytes cut]", false},
    {"WrongMaker", FakeFault::None, Start::FromTheStart, "SPE6103",
     "No Voltcraft or Owon PSU, exiting .... Connection closed!", true, Port::Simulator,
     QStringLiteral("ACME,PSU9000,SN1,FW1")},
    {"HostileIdentity", FakeFault::None, Start::FromTheStart, "SPE6103", "IDN: OWON,<b>SPM3103</b>",
     false, Port::Simulator, HostileIdentity()},
    {"PortWithoutPermission", FakeFault::None, Start::FromTheStart, "SPE6103",
     "Connection error:13", true, Port::NoPermission},
    {"PortIsADirectory", FakeFault::None, Start::FromTheStart, "SPE6103", "Connection error:21",
     true, Port::Directory},
};

class InstrumentFaultTest : public FrontLinkTest, public ::testing::WithParamInterface<FaultCase> {
protected:
    void SetUp() override
    {
        FrontTest::SetUp();
        CreateWindow();
    }

    QString consoleText() const { return comm->LogMemo->toPlainText(); }

    std::unique_ptr<FakePsu> startSimulator(const FakePsuOptions& options)
    {
        auto psu = std::make_unique<FakePsu>(options);
        EXPECT_TRUE(psu->start());
        return psu;
    }

    // Types the device and clicks Connect, as a user does. Without
    // permission the link thread, which inherits the file rights of the
    // thread that starts it, opens the port as an ordinary user.
    void clickConnect(const QString& device, bool asOrdinaryUser = false)
    {
        comm->hoste->clear();
        QTest::keyClicks(comm->hoste, device);
        const bool drop = asOrdinaryUser && ::geteuid() == 0;
        if (drop) {
            ::setfsgid(65534);
            ::setfsuid(65534);
        }
        QTest::mouseClick(comm->connectb, Qt::LeftButton);
        if (drop) {
            ::setfsuid(0);
            ::setfsgid(0);
        }
    }

    static bool measuringSeen(const FakePsu& psu)
    {
        return psu.countReceived(QStringLiteral("MEAS:ALL:INFO?")) > 0
               || psu.countReceived(QStringLiteral("MEAS:ALL:INFO?;CONF:ALL?")) > 0;
    }
};

TEST_P(InstrumentFaultTest, StaysBoundedEndsCleanlyAndConnectsAgain)
{
    const FaultCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    FakePsuOptions options;
    options.model = QString::fromLatin1(c.model);
    if (!c.idn.isNull()) {
        options.idnOverride = c.idn;
        options.useIdnOverride = true;
    }
    fake = startSimulator(options);
    ASSERT_FALSE(HasFailure());
    QString device = fake->devicePath();
    if (c.port == Port::NoPermission) {
        ASSERT_EQ(::chmod(QFile::encodeName(device).constData(), 0), 0);
    }
    if (c.port == Port::Directory)
        device = dir.path();
    // Settled before the figures start: fonts, the first layout of the windows.
    RunEventLoopFor(200);

    if (c.start == Start::AfterIdentification) {
        clickConnect(device);
        ASSERT_TRUE(WaitUntil([&] { return LinkRunning && measuringSeen(*fake); }, LinkTimeoutMs))
            << consoleText().toStdString();
    }
    const double cpuBefore = ProcessCpuSeconds() - fake->serveCpuSeconds();
    const double rssBefore = ResidentMB();
    QElapsedTimer window;
    window.start();
    // A refused permission is also told in a box, which the user closes.
    ModalAnswer box(QMessageBox::Ok);
    fake->setFault(c.fault);
    if (c.start == Start::FromTheStart)
        clickConnect(device, c.port == Port::NoPermission);
    RunEventLoopFor(FaultWindowMs);
    const double seconds = double(window.elapsed()) / 1000.0;
    const double cpuShare = (ProcessCpuSeconds() - fake->serveCpuSeconds() - cpuBefore) / seconds;
    const double growthMB = ResidentMB() - rssBefore;

    QElapsedTimer ending;
    ending.start();
    if (c.endsByItself) {
        EXPECT_TRUE(ClientThread == nullptr) << "the link did not ask to be ended";
    } else {
        EXPECT_TRUE(LinkRunning) << "the link ended by itself";
        QTest::mouseClick(comm->disconnectb, Qt::LeftButton);
    }
    ASSERT_TRUE(WaitUntil([] { return LinkThreadsAlive() == 0; }, 30000)) << "the link hangs";
    const qint64 endingMs = ending.elapsed();

    std::printf("fault %-28s CPU %5.1f %%, RSS %+6.2f MB, link gone %5lld ms after %s\n", c.name,
                100.0 * cpuShare, growthMB, static_cast<long long>(endingMs),
                c.endsByItself ? "the window" : "Disconnect");
    EXPECT_LT(cpuShare, MostCpuShare);
    EXPECT_LT(growthMB, MostGrowthMB);
    EXPECT_LT(endingMs, MostDisconnectMs);
    EXPECT_FALSE(LinkRunning);
    EXPECT_TRUE(comm->connectb->isEnabled());
    const QString console = consoleText();
    EXPECT_TRUE(console.contains(QString::fromUtf8(c.console)))
        << c.console << "\n" << console.left(4000).toStdString();
    EXPECT_EQ(box.seen, c.port == Port::NoPermission) << box.text.toStdString();
    EXPECT_LT(comm->LogMemo->document()->characterCount(),
              (comm::ConsoleLineLimit + 10) * (comm::ConsoleLineBytes + 40));

    // A sound instrument on a new port connects and is read.
    fake.reset();
    fake = startSimulator(FakePsuOptions());
    clickConnect(fake->devicePath());
    EXPECT_TRUE(WaitUntil([&] {
        return LinkRunning && measuringSeen(*fake) && MeasVoltShown == 0.0;
    }, LinkTimeoutMs)) << consoleText().right(4000).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Matrix, InstrumentFaultTest, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<FaultCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
