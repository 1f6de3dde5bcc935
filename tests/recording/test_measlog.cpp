// The measurement log of the main window: records sampled while a link runs,
// and their hand-over to the measurement writer.
#include "front/frontfixture.h"

#include "foundation/msgcodes.h"
#include "foundation/qocommon.h"
#include "foundation/qopaths.h"
#include "front/qofront.h"
#include "front/widgetprops.h"
#include "platform/tickclock.h"
#include "recording/qosavethu.h"
#include "support/testhelpers.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTemporaryDir>

#include <mutex>

namespace {

const QString Writing = QStringLiteral(" Writing data to measurement file ");
const double When = 46095.5;

class LogTest : public FrontTest {
protected:
    void SetUp() override
    {
        FrontTest::SetUp();
        ASSERT_TRUE(data.isValid());
        DataDir = data.path() + QStringLiteral("/");
        StartTime = When - 1.0;
        SaveMeasEvery = 0;
        HasDmm = false;
        UnsavedSaves.clear();
        WriterBuffer.clear();
        LastLogTick = 0;
        CreateWindow();
        Post(fmConnected);
        // As identification leaves it.
        NextFlushTick = TickCount64() + 66000;
        LogIndex = -1;
    }

    void TearDown() override
    {
        EXPECT_TRUE(WaitForWriter());
        SaveMeasEvery = 0;
        LogIndex = -1;
        WriterBuffer.clear();
        FrontTest::TearDown();
    }

    static bool WaitForWriter() { return WaitUntil([] { return !WriterBusy; }, 10000); }

    void Append(double volt = 1.0, const char* unit = "V")
    {
        window->AppendLogRecord(volt, 0.5, 2.5, 65, BoundedText<4>(QByteArray(unit)));
    }

    // Fills the buffer to index last with records of voltage = index.
    static void Fill(int last)
    {
        for (int i = 0; i <= last; ++i) {
            LogBuffer[i] = LogRecord();
            LogBuffer[i].Time = When;
            LogBuffer[i].Volt = i;
        }
        LogIndex = last;
    }

    QString Status() const { return window->frontstb->currentMessage(); }
    QString ConsoleText() const { return comm->LogMemo->toPlainText(); }
    int FileLines() const
    {
        QFile file(DataDir + QStringLiteral("Measured/") + QDir(DataDir + "Measured")
                                                               .entryList(QDir::Files)
                                                               .value(0));
        if (!file.open(QIODevice::ReadOnly))
            return -1;
        return file.readAll().count('\n');
    }

    QTemporaryDir data;
};

TEST_F(LogTest, NothingIsStoredWithoutALink)
{
    Post(fmDisconnected);
    for (qint32 every : {0, 10, 100}) {
        SCOPED_TRACE(every);
        SaveMeasEvery = every;
        LastLogTick = 0;
        Append();
        Post(fmProcessReading);
        EXPECT_EQ(LogIndex, -1);
    }
}

TEST_F(LogTest, EveryReadingIsStoredWithoutInterval)
{
    MeasVoltShown = 12.5;
    MeasAmpShown = 1.25;
    FilteredAmpShown = 1.0;
    CurrentFilter = true;
    StatusWordShown = -2;
    DmmValueShown = 0.5;
    {
        std::lock_guard<std::mutex> lock(CommandLock);
        DmmUnitShown = QByteArray("mOhm");
    }
    const double before = NowDateTime();
    Post(fmProcessReading);
    Post(fmShowReading, 80);
    ASSERT_EQ(LogIndex, 0) << "one record per reading; its display refresh adds none";
    const LogRecord& r = LogBuffer[0];
    EXPECT_EQ(r.Volt, 12.5);
    EXPECT_EQ(r.Ampe, 1.0) << "the working current: filtered while the filter is on";
    EXPECT_EQ(r.DmmValue, 0.5);
    EXPECT_EQ(r.Status, -2);
    EXPECT_EQ(r.DmmUnit.bytes(), "mOhm");
    EXPECT_GE(r.Time, before);
    EXPECT_LE(r.Time, NowDateTime());

    SaveMeasEvery = -1;
    Post(fmProcessReading);
    EXPECT_EQ(LogIndex, 0) << "saving switched off logs nothing";
}

TEST_F(LogTest, IntervalSpacesTheRecords)
{
    SaveMeasEvery = 10;
    // A reading every 80 ms for 25 s; the first is stored at once.
    int stored = 0;
    for (int call = 0; call < 312; ++call) {
        const qint32 before = LogIndex;
        Append(call);
        if (LogIndex != before)
            ++stored;
        AdvanceTickClock(80);
    }
    EXPECT_EQ(LogBuffer[0].Volt, 0);
    EXPECT_EQ(stored, 3);
    // The second record came 10 s after the first, at the 125th reading or,
    // on a slow machine whose real time adds to the test clock, a little
    // before.
    EXPECT_LE(LogBuffer[1].Volt, 125);
    EXPECT_GE(LogBuffer[1].Volt, 110);
}

TEST_F(LogTest, FullBufferIsHandedOverByTheAppendThatFillsIt)
{
    Fill(LogBufferSize - 2);
    Append(3600);
    EXPECT_EQ(LogIndex, -1);
    EXPECT_EQ(Status(), Writing + "1");
    EXPECT_EQ(WriterIndex, 3600);
    Append(7);
    EXPECT_EQ(LogIndex, 0);
    EXPECT_EQ(LogBuffer[0].Volt, 7);
    ASSERT_TRUE(WaitForWriter());
    EXPECT_EQ(FileLines(), 3 + LogBufferSize);
}

// While the writer is busy a full buffer takes no record, nothing stored is
// lost, and the next append that the writer accepts hands everything over.
TEST_F(LogTest, FullBufferWhileTheWriterRefusesKeepsItsRecords)
{
    Fill(LogBufferSize - 1);
    WriterBusy = true;
    for (int i = 0; i < 3; ++i) {
        Append(-1);
        EXPECT_EQ(LogIndex, LogBufferSize - 1);
        EXPECT_EQ(LogBuffer[LogBufferSize - 1].Volt, LogBufferSize - 1);
        EXPECT_EQ(Status(), Writing + "-1");
    }
    EXPECT_EQ(ConsoleText().count("Measurements to file Error: thread conflict..."), 3);

    WriterBusy = false;
    Append(-1);
    EXPECT_EQ(LogIndex, -1);
    EXPECT_EQ(Status(), Writing + "1");
    ASSERT_TRUE(WaitForWriter());
    EXPECT_EQ(FileLines(), 3 + LogBufferSize);
}

TEST_F(LogTest, HandOverAfter66SecondsThenEvery300)
{
    Append(1);
    AdvanceTickClock(66001);
    // Two records are too few: refused, kept, and tried again 300 s later.
    Append(2);
    EXPECT_EQ(Status(), Writing + "-4");
    EXPECT_EQ(LogIndex, 1);
    const qint64 next = NextFlushTick;
    EXPECT_GE(next, TickCount64() + 299000);
    EXPECT_LE(next, TickCount64() + 300000);

    window->frontstb->clearMessage();
    Append(3);
    AdvanceTickClock(299000);
    Append(4);
    EXPECT_EQ(Status(), "") << "no hand-over before the 300 s";
    EXPECT_EQ(LogIndex, 3);

    AdvanceTickClock(1001);
    Append(5);
    EXPECT_EQ(Status(), Writing + "1");
    EXPECT_EQ(LogIndex, -1);
    EXPECT_EQ(WriterIndex, 4);
    ASSERT_TRUE(WaitForWriter());
    EXPECT_EQ(FileLines(), 3 + 5);
}

// The end of a link writes what it left, however few records and however
// soon after the program's start.
TEST_F(LogTest, DisconnectionHandsOverAndShowsTheResult)
{
    struct Case {
        int records;
        double secondsSinceStart;
        const char* status;
    };
    for (const Case& c : {Case{3, 86400, "1"}, Case{2, 86400, "1"}, Case{1, 15, "1"},
                          Case{3, 15, "1"}, Case{0, 86400, "-4"}}) {
        SCOPED_TRACE(testing::Message() << c.records << " records " << c.secondsSinceStart << " s");
        Post(fmConnected);
        ASSERT_TRUE(WaitForWriter());
        QDir(DataDir + "Measured").removeRecursively();
        StartTime = NowDateTime() - c.secondsSinceStart / 86400.0;
        LogIndex = -1;
        if (c.records > 0)
            Fill(c.records - 1);
        Post(fmDisconnected);
        EXPECT_EQ(Status(), Writing + c.status);
        EXPECT_EQ(LogIndex, -1);
        ASSERT_TRUE(WaitForWriter());
        EXPECT_EQ(FileLines(), c.records > 0 ? 3 + c.records : -1);
    }
}

} // namespace
