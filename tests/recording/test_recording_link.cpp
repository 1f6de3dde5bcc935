// Measurement files end to end: the main window, the communication window
// and the link run against the simulated instrument, the test clock is moved
// past the hand-overs, and the file is read back.
#include "front/frontfixture.h"
#include "recordingsupport.h"

#include "fakepsu/fakepsu.h"
#include "foundation/msgcodes.h"
#include "foundation/msgwu.h"
#include "foundation/qocommon.h"
#include "foundation/qopaths.h"
#include "link/qonet.h"
#include "platform/tickclock.h"
#include "recording/measfile.h"
#include "recording/qosavethu.h"
#include "support/testhelpers.h"

#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr int LinkTimeoutMs = 15000;
const QString Writing = QStringLiteral(" Writing data to measurement file ");

class RecordingLinkTest : public FrontTest {
protected:
    void SetUp() override
    {
        FrontTest::SetUp();
        ASSERT_TRUE(data.isValid());
        savedLocale = std::setlocale(LC_TIME, nullptr);
        std::setlocale(LC_TIME, "C");
        DataDir = data.path() + QStringLiteral("/");
        // The program started two minutes ago, so that saving is allowed.
        StartTime = NowDateTime() - 120.0 / 86400.0;
        SaveMeasEvery = 0;
        DirForSN = true;
        UnsavedSaves.clear();
        WriterBuffer.clear();
        CreateWindow();
        QApplication::setActiveWindow(window.get());
    }

    void TearDown() override
    {
        SendMessage(CommHandle, CommMsg, cmDisconnect, 0);
        EXPECT_TRUE(WaitForLinkThreadsToEnd(LinkTimeoutMs)) << "a link thread outlived its test";
        EXPECT_TRUE(WaitForWriter());
        FrontTest::TearDown();
        fake.reset();
        LinkRunning = false;
        std::setlocale(LC_TIME, savedLocale.c_str());
        DirForSN = false;
        LogIndex = -1;
        WriterBuffer.clear();
    }

    void Connect(const FakePsuOptions& options)
    {
        fake = std::make_unique<FakePsu>(options);
        ASSERT_TRUE(fake->start());
        comm->hoste->clear();
        QTest::keyClicks(comm->hoste, fake->devicePath());
        window->connectmi->trigger();
        ASSERT_TRUE(WaitUntil(
            [&] { return LinkRunning && window->voltsb->maximum() == int(10 * DisplayMaxVolt + 2); },
            LinkTimeoutMs));
        QApplication::setActiveWindow(window.get());
    }

    static bool WaitForWriter() { return WaitUntil([] { return !WriterBusy; }, LinkTimeoutMs); }
    static bool WaitForRecords(int count)
    {
        return WaitUntil([&] { return LogIndex >= count - 1; }, LinkTimeoutMs);
    }

    QString Status() const { return window->frontstb->currentMessage(); }

    // Waits for the hand-over and its writer; the records it wrote.
    std::vector<LogRecord> HandedOver()
    {
        EXPECT_TRUE(WaitUntil([&] { return Status() == Writing + "1"; }, LinkTimeoutMs))
            << Status().toStdString();
        EXPECT_TRUE(WaitForWriter());
        window->frontstb->clearMessage();
        return std::vector<LogRecord>(WriterBuffer.begin(), WriterBuffer.begin() + WriterIndex + 1);
    }

    QString FileName() const { return recording::FileStamp(StartTime) + QStringLiteral(".txt"); }

    QTemporaryDir data;
    std::string savedLocale;
    std::unique_ptr<FakePsu> fake;
};

// The readings of the simulated SPM3103 with 1 V and 0.1 A set into its
// 10-ohm load: output off, then on in constant voltage; the multimeter part
// of every reply is VOLT:DC,+1.2345V,AUTO,2V, a DC voltage.
std::string ValuesText(const LogRecord& r)
{
    const bool dmm = std::fabs(r.DmmValue - 1.2345) < 1e-9 && r.DmmUnit.bytes() == "V=";
    if (dmm && r.Volt == 0 && r.Ampe == 0 && r.Status == 0)
        return "0.000\t0.000\t0\t1.2345\tV=";
    if (dmm && r.Volt == 1 && std::fabs(r.Ampe - 0.1) < 1e-9 && r.Status == 65)
        return "1.000\t0.100\t65\t1.2345\tV=";
    ADD_FAILURE() << "a record the instrument did not produce: " << r.Volt << " V " << r.Ampe
                  << " A status " << r.Status << " dmm " << r.DmmValue << " "
                  << r.DmmUnit.bytes().toStdString();
    return "?";
}

std::string Rows(const std::vector<LogRecord>& records, int& outputOnRows)
{
    const LocaleTimeFormats formats = UserTimeFormats();
    std::string rows;
    for (const LogRecord& r : records) {
        const std::string values = ValuesText(r);
        outputOnRows += values[0] == '1' ? 1 : 0;
        rows += DateTimeToLocaleText(r.Time, formats).toStdString() + "\t" + values + "\n";
    }
    return rows;
}

TEST_F(RecordingLinkTest, ReadingsReachTheFileAfter66SecondsEvery300AndAtTheEnd)
{
    FakePsuOptions options;
    options.model = QStringLiteral("SPM3103");
    Connect(options);
    QTest::keyClick(window->volted, Qt::Key_F9, Qt::ShiftModifier);
    ASSERT_TRUE(WaitUntil([&] { return window->OutputMN->text() == "&OUTPUT !"; }, LinkTimeoutMs));
    ASSERT_TRUE(WaitForRecords(5));
    EXPECT_FALSE(Status().startsWith(Writing)) << "nothing handed over before 66 s";

    AdvanceTickClock(66001);
    const std::vector<LogRecord> first = HandedOver();
    ASSERT_TRUE(WaitForRecords(5));
    AdvanceTickClock(300001);
    const std::vector<LogRecord> second = HandedOver();
    ASSERT_TRUE(WaitForRecords(3));
    window->connectmi->trigger();
    const std::vector<LogRecord> last = HandedOver();
    ASSERT_TRUE(WaitForLinkThreadsToEnd(LinkTimeoutMs));

    const QString folder = DataDir + QStringLiteral("Measured/SPM3103/SN20260001");
    EXPECT_EQ(FilesBelow(DataDir), QStringList{"Measured/SPM3103/SN20260001/" + FileName()});
    int outputOnRows = 0;
    const std::string expected = std::string("# Title: \tQuolt Controller\n"
                                             "# PSU IDN: \tOWON,SPM3103,SN20260001,FV1.2.3\n"
                                             "# date time\tVoltage V\tCurrent A\tFlag DEC\t"
                                             "DMM Value\tDMM Unit\n")
                                 + Rows(first, outputOnRows) + Rows(second, outputOnRows)
                                 + Rows(last, outputOnRows);
    EXPECT_EQ(FileContents(folder + "/" + FileName()), expected);
    EXPECT_GE(outputOnRows, 10);

    const QString console = comm->LogMemo->toPlainText();
    for (const auto* records : {&first, &second, &last}) {
        const QString line = QStringLiteral("Measurements to file: %1 %2/%3")
                                 .arg(records->size() - 1)
                                 .arg(folder, FileName());
        EXPECT_TRUE(console.contains(line)) << line.toStdString();
    }
}

// Links of a few seconds, right after the program's start: each is written
// when it ends, the next identification takes nothing away, and an identity
// too long for a folder name gets a shortened folder, the one the "Open
// folder with data" item opens.
TEST_F(RecordingLinkTest, ShortLinksAreWrittenWhenTheyEnd)
{
    StartTime = NowDateTime();
    const QString longModel(300, 'M');
    const QString longSerial = QString::fromUtf8("\xC2\xB5").repeated(150);
    struct Link {
        QString model;
        QString serial;
        QString folder; // below Measured/
    };
    const Link links[] = {
        {"SPE6103", "SN20260001", "SPE6103/SN20260001"},
        {"SPE6103", "SN20260001", "SPE6103/SN20260001"},
        {longModel, longSerial,
         recording::SafeFolderName(longModel + " Unsupported") + "/"
             + recording::SafeFolderName(longSerial)},
    };
    UrlCatcher opener;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opener, "open");
    QMap<QString, std::string> rows;
    const LocaleTimeFormats formats = UserTimeFormats();
    for (const Link& link : links) {
        SCOPED_TRACE(link.folder.left(40).toStdString());
        FakePsuOptions options;
        options.model = link.model;
        options.serial = link.serial;
        Connect(options);
        ASSERT_TRUE(WaitForRecords(3));
        window->connectmi->trigger();
        QByteArray text;
        for (const LogRecord& r : HandedOver())
            recording::AppendRow(text, r, false, formats);
        EXPECT_FALSE(text.isEmpty());
        rows[link.folder] += text.toStdString();
        ASSERT_TRUE(WaitForLinkThreadsToEnd(LinkTimeoutMs));
        fake.reset();

        opener.urls.clear();
        window->opendatadirmn->trigger();
        EXPECT_EQ(opener.urls,
                  QList<QUrl>{QUrl::fromLocalFile(DataDir + "Measured/" + link.folder)});
    }
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));

    QStringList files;
    for (const QString& folder : rows.keys())
        files << "Measured/" + folder + "/" + FileName();
    files.sort();
    EXPECT_EQ(FilesBelow(DataDir), files);
    for (const Link& link : {links[0], links[2]}) {
        const std::string idn = "OWON," + link.model.toStdString() + ","
                                + link.serial.toUtf8().toStdString() + ",FV1.2.3";
        EXPECT_EQ(FileContents(DataDir + "Measured/" + link.folder + "/" + FileName()),
                  "# Title: \tQuolt Controller\n# PSU IDN: \t" + idn
                      + "\n# date time\tVoltage V\tCurrent A\tFlag DEC\n" + rows[link.folder]);
    }
}

TEST_F(RecordingLinkTest, HostileIdentityStaysInsideTheMeasurementFolder)
{
    FakePsuOptions options;
    options.useIdnOverride = true;
    options.idnOverride = QStringLiteral("OWON,../../x,..,1");
    // The data folder sits inside a folder of this test's own, so that a file
    // that escaped it would show up beside it.
    DataDir = data.path() + QStringLiteral("/data/");
    Connect(options);
    ASSERT_EQ(ModelName, "../../x Unsupported");
    ASSERT_TRUE(WaitForRecords(3));
    window->connectmi->trigger();
    HandedOver();
    EXPECT_EQ(FilesBelow(DataDir), QStringList{"Measured/.._.._x Unsupported/_/" + FileName()});
    EXPECT_EQ(QDir(data.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                              | QDir::NoDotAndDotDot),
              QStringList{"data"});
}

// With every reading logged, each reading that reached the window is one
// row, once: a display refresh shows one of them again and adds none. The
// measuring is paused before the link ends, so that every reading the
// instrument was asked for has reached the window.
TEST_F(RecordingLinkTest, EveryReadingIsOneRowOnceWithoutInterval)
{
    FrontMsgSpy spy(window.get());
    Connect(FakePsuOptions());
    ASSERT_TRUE(WaitUntil([&] { return spy.count(fmProcessReading) >= 30; }, LinkTimeoutMs));
    comm->measautomn->trigger();
    ASSERT_FALSE(comm->measautomn->isChecked());
    Pace(500);
    const int queries = fake->countReceived("MEAS:ALL:INFO?");
    const int readings = spy.count(fmProcessReading);
    const int shown = spy.count(fmShowReading);
    window->connectmi->trigger();
    HandedOver();

    const std::string text =
        FileContents(DataDir + "Measured/SPE6103/SN20260001/" + FileName());
    const int rows = int(std::count(text.begin(), text.end(), '\n')) - 3;
    EXPECT_EQ(rows, readings) << shown << " display refreshes";
    EXPECT_LE(rows, queries);
    EXPECT_GE(rows, queries - 2) << "readings the instrument gave that the file lacks";
}

} // namespace
