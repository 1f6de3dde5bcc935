// SaveMeasurements and its writer thread, on a data folder of the test's own.
#include "front/frontfixture.h"
#include "recordingsupport.h"

#include "foundation/msgwu.h"
#include "foundation/qocommon.h"
#include "foundation/qopaths.h"
#include "recording/measfile.h"
#include "recording/qosavethu.h"
#include "support/testhelpers.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace {

// 29 February 2024, 06:00:00.250: the program start, and the file's name.
const double Start = 45351.25 + 0.25 / 86400.0;
// A fraction 0.25 / 86400 of a day in Start is 250 ms, which shows up as the trailing _250 of this
// expected file name.
const char* const Stamp = "2024-02-29_06-00-00_250.txt";
// Expected both in the title header line and as the title of every warning box.
const char* const Caption = "Quolt Controller";

// Forwards to MakeRecord with the fixed time When; with a multimeter, rows made from it show the
// value 1.25 in V, as the expected texts below require.
LogRecord Record(double volt, double amp, qint32 status, double time = When)
{
    return MakeRecord(volt, amp, status, time);
}

// SaveMeasurements reads program-wide globals, so each test starts from the values set here and
// TearDown puts neutral ones back for the next suite.
class SaveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(data.isValid());
        // LC_TIME is set to "C" so timestamps are formatted the same on every machine; the
        // previous setting is kept and restored in TearDown.
        savedLocale = std::setlocale(LC_TIME, nullptr);
        std::setlocale(LC_TIME, "C");
        DataDir = data.path() + QStringLiteral("/");
        StartTime = Start;
        SaveMeasEvery = 10;
        DirForSN = false;
        HasDmm = false;
        {
            // The identity texts are written under CommandLock, as every test here does when it
            // changes them.
            std::lock_guard<std::mutex> lock(CommandLock);
            MainCaption = QString::fromUtf8(Caption);
            IdnText = QStringLiteral("OWON,SPE6103,SN1,FV1");
            ModelName = QStringLiteral("SPE6103");
            SerialNumber = QStringLiteral("SN1");
        }
        // LogIndex -1 means an empty log buffer; the writer's buffer and the rows kept from failed
        // saves start empty too.
        LogIndex = -1;
        WriterBuffer.clear();
        UnsavedSaves.clear();
    }

    void TearDown() override
    {
        // Waits for any writer before the globals are reset, so no writer still reads them while
        // they change.
        EXPECT_TRUE(WaitForWriter());
        std::setlocale(LC_TIME, savedLocale.c_str());
        WriterBusy = false;
        UnsavedSaves.clear();
        WriterBuffer.clear();
        LogIndex = -1;
        DirForSN = false;
        HasDmm = true;
        SaveMeasEvery = 0;
    }

    // Appends at ++LogIndex, so the first record after a reset lands at index 0.
    void Store(std::initializer_list<LogRecord> records)
    {
        for (const LogRecord& r : records)
            LogBuffer[++LogIndex] = r;
    }

    // Every line the save reports through its callback is collected in console.
    qint32 Save(HandOver handOver = HandOver::Periodic)
    {
        return SaveMeasurements([this](const QString& line) { console << line; }, handOver);
    }

    // The program's own wait at its exit, which also lets a warning box be
    // shown and answered.
    static bool WaitForWriter() { return WaitForWriterToEnd(10000); }

    QString Measured() const { return DataDir + QStringLiteral("Measured"); }
    // The expected file for Start inside the given folder.
    QString FileIn(const QString& folder) const
    {
        return folder + QLatin1Char('/') + QLatin1String(Stamp);
    }

    static std::string Contents(const QString& path) { return FileContents(path); }
    QStringList FilesBelowData() const { return FilesBelow(DataDir); }

    // Three records of this voltage, saved and written.
    void SaveThree(double volt)
    {
        // Three records, because two are refused as too few by a periodic save.
        Store({Record(volt, 0, 0), Record(volt, 0, 0), Record(volt, 0, 0)});
        ASSERT_EQ(Save(), srStarted);
        ASSERT_TRUE(WaitForWriter());
    }

    QTemporaryDir data;
    std::string savedLocale;
    QStringList console;
};

// Header of a file without multimeter columns: title, identity, then four column names.
const std::string Header4 =
    "# Title: \tQuolt Controller\n"
    "# PSU IDN: \tOWON,SPE6103,SN1,FV1\n"
    "# date time\tVoltage V\tCurrent A\tFlag DEC\n";

// Checks the order of the refusals: saving off, then too early, then too few records, then a busy
// writer; each refusal keeps the buffer and creates no folder.
TEST_F(SaveTest, RefusalsLeaveTheBufferAndTheFolderAlone)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
        int storedRecords;
        qint32 result;
        QStringList console;
    };
    // The only refusal that reports a line: a writer that is still running.
    const QStringList conflict{"Measurements to file Error: thread conflict..."};
    const Case cases[] = {
        {"saving off", [] { SaveMeasEvery = -1; }, 3601, srSavingOff, {}},
        {"saving off comes first", [] { SaveMeasEvery = -1; WriterBusy = true; }, 1,
         srSavingOff, {}},
        {"40 s after the start", [] { StartTime = NowDateTime() - 40 * Second; }, 3601,
         srTooEarly, {}},
        {"too early comes before too few", [] { StartTime = NowDateTime(); }, 0, srTooEarly, {}},
        {"two records", [] {}, 2, srTooFewRecords, {}},
        {"empty", [] {}, 0, srTooFewRecords, {}},
        {"too few comes before busy", [] { WriterBusy = true; }, 2, srTooFewRecords, {}},
        {"writer still running", [] { WriterBusy = true; }, 3, srWriterBusy, conflict},
    };
    // Each case starts from saving every 10 s, the fixed start, an idle writer and an empty
    // buffer, and only then does its own arrangement.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaveMeasEvery = 10;
        StartTime = Start;
        WriterBusy = false;
        LogIndex = -1;
        // Record i carries voltage i, so the last stored voltage tells whether the buffer was left
        // untouched.
        for (int i = 0; i < c.storedRecords; ++i)
            Store({Record(i, 0.5, i, When + i * Second)});
        console.clear();
        c.arrange();

        EXPECT_EQ(Save(), c.result);
        EXPECT_EQ(console, c.console);
        // LogIndex is still the last stored index: nothing was taken from the buffer.
        EXPECT_EQ(LogIndex, c.storedRecords - 1);
        if (c.storedRecords > 0) {
            EXPECT_EQ(LogBuffer[c.storedRecords - 1].Volt, c.storedRecords - 1);
        }
        EXPECT_FALSE(QFileInfo::exists(Measured()));
        // Cleared so the next case and the wait in TearDown do not see a busy writer.
        WriterBusy = false;
    }
}

// The last hand-over of a link writes what the link left, however short it
// was and however soon after the start; only saving switched off and an
// empty buffer refuse it.
TEST_F(SaveTest, LinkEndWritesWhatTheLinkLeft)
{
    struct Case {
        const char* name;
        bool savingOff;
        double secondsSinceStart;
        int records;
        qint32 result;
    };
    const Case cases[] = {
        {"a link of 15 s right after the start", false, 15, 3, srStarted},
        {"one record", false, 15, 1, srStarted},
        {"two records, long after the start", false, 3600, 2, srStarted},
        {"nothing logged", false, 15, 0, srTooFewRecords},
        {"saving off", true, 3600, 2, srSavingOff},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(Measured()).removeRecursively();
        // -1 switches saving off; 10 is an ordinary period.
        SaveMeasEvery = c.savingOff ? -1 : 10;
        // The start moves with the clock, so the expected name comes from FileStamp(StartTime) and
        // not from Stamp.
        StartTime = NowDateTime() - c.secondsSinceStart * Second;
        const QString file = Measured() + "/" + recording::FileStamp(StartTime) + ".txt";
        LogIndex = -1;
        std::string rows;
        for (int i = 0; i < c.records; ++i) {
            Store({Record(i, 0.5, i, When + i * Second)});
            // Record i is stamped i seconds after When, so its seconds field is 05 + i; record 2
            // gives ...:07, 2.000, 0.500, 2.
            rows += "03/14/26 14:03:0" + std::to_string(5 + i) + "\t" + std::to_string(i)
                    + ".000\t0.500\t" + std::to_string(i) + "\n";
        }
        console.clear();

        EXPECT_EQ(Save(HandOver::LinkEnd), c.result);
        ASSERT_TRUE(WaitForWriter());
        if (c.result == srStarted) {
            EXPECT_EQ(LogIndex, -1);
            // The count in the message is the last index, not the number of records: three records
            // report 2.
            EXPECT_EQ(console, QStringList{QString("Measurements to file: %1 ").arg(c.records - 1)
                                           + file});
            EXPECT_EQ(Contents(file), Header4 + rows);
        } else {
            // A refused hand-over leaves every record in place.
            EXPECT_EQ(LogIndex, c.records - 1);
            EXPECT_EQ(console, QStringList());
            EXPECT_FALSE(QFileInfo::exists(Measured()));
        }
    }
}

// A link that ends while a writer still runs: its records wait, whole, and
// are written once that writer is done, under the name and header of the
// device they came from, even when the next link has meanwhile identified
// another one. The running writer is held by a pipe in place of its file,
// which it cannot open until the test reads it.
TEST_F(SaveTest, LinkEndWhileAWriterRunsIsWrittenAfterIt)
{
    DirForSN = true;
    // With DirForSN on, the first writer's file lies in the model and serial folder; a FIFO there
    // blocks the writer in its open until a reader arrives.
    const QString pipe = FileIn(Measured() + "/SPE6103/SN1");
    ASSERT_TRUE(QDir().mkpath(Measured() + "/SPE6103/SN1"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe), 0644), 0);
    Store({Record(1, 0, 0), Record(1, 0, 0), Record(1, 0, 0)});
    // This periodic save starts the writer that the FIFO holds.
    ASSERT_EQ(Save(), srStarted);

    auto identify = [](const char* idn, const char* model, bool dmm) {
        std::lock_guard<std::mutex> lock(CommandLock);
        IdnText = QString::fromUtf8(idn);
        ModelName = QString::fromUtf8(model);
        HasDmm = dmm;
    };
    // The link-end save below takes the records together with this identity, a multimeter model
    // with serial SN1, since SerialNumber is left as it was.
    identify("OWON,SPM3103,SN1,FV1", "SPM3103", true);
    Store({MakeRecord(2, 0, 0), MakeRecord(2, 0, 0, When + Second),
           MakeRecord(2, 0, 0, When + 2 * Second)});
    console.clear();
    // The writer is busy, yet LogIndex drops to -1: the records are taken and kept for later.
    EXPECT_EQ(Save(HandOver::LinkEnd), srWriterBusy);
    EXPECT_EQ(LogIndex, -1) << "taken, not left for the next identification to empty";
    EXPECT_EQ(console, QStringList{"Measurements to file Error: thread conflict..."});
    // The next link starts and identifies another device.
    identify("OWON,SPE6103,SN7,FV1", "SPE6103", false);

    std::string piped;
    // Opening the FIFO for reading lets the blocked writer go on; the reader drains it until the
    // writer closes its end.
    std::thread reader([&] {
        const int fd = ::open(QFile::encodeName(pipe).constData(), O_RDONLY);
        char buffer[4096];
        for (ssize_t n; fd >= 0 && (n = ::read(fd, buffer, sizeof buffer)) > 0;)
            piped.append(buffer, size_t(n));
        if (fd >= 0)
            ::close(fd);
    });
    // Waits while the reader drains the FIFO, which lets the first writer finish and then the kept
    // records be written.
    const bool ended = WaitForWriter();
    // Should the writer never have opened the pipe, the reader is let go.
    const int fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0)
        ::close(fd);
    // Joined before the asserts, so the thread and the locals it writes outlive every use.
    reader.join();
    ASSERT_TRUE(ended);

    const std::string row1 = "03/14/26 14:03:05\t1.000\t0.000\t0\n";
    // The FIFO got the first save's three rows and no header lines.
    EXPECT_EQ(piped, row1 + row1 + row1);
    // The kept records go to the folder of the identity taken with them, not of the one identified
    // afterwards.
    const QString file = FileIn(Measured() + "/SPM3103/SN1");
    EXPECT_EQ(console, (QStringList{"Measurements to file Error: thread conflict...",
                                    "Measurements to file: 2 " + file}));
    // Written under the multimeter header of the identity they came with, with the default reading
    // 1.25 V on each row.
    EXPECT_EQ(Contents(file), "# Title: \tQuolt Controller\n"
                              "# PSU IDN: \tOWON,SPM3103,SN1,FV1\n"
                              "# date time\tVoltage V\tCurrent A\tFlag DEC\tDMM Value\tDMM Unit\n"
                              "03/14/26 14:03:05\t2.000\t0.000\t0\t1.25\tV\n"
                              "03/14/26 14:03:06\t2.000\t0.000\t0\t1.25\tV\n"
                              "03/14/26 14:03:07\t2.000\t0.000\t0\t1.25\tV\n");
}

TEST_F(SaveTest, FirstSaveWritesTheHeaderLaterSavesAppendRows)
{
    struct Case {
        bool hasDmm;
        std::string header;
        std::string firstRows;
        std::string secondRows;
    };
    const Case cases[] = {
        {false, Header4,
         "03/14/26 14:03:05\t12.000\t1.500\t65\n"
         "03/14/26 14:03:07\t-0.001\t0.000\t4294967295\n",
         "03/14/26 14:03:08\t3.000\t0.250\t2147483648\n"
         "03/14/26 14:03:09\t4.000\t0.250\t0\n"
         "03/14/26 14:03:10\t5.000\t0.250\t3\n"},
        {true,
         "# Title: \tQuolt Controller\n"
         "# PSU IDN: \tOWON,SPE6103,SN1,FV1\n"
         "# date time\tVoltage V\tCurrent A\tFlag DEC\tDMM Value\tDMM Unit\n",
         "03/14/26 14:03:05\t12.000\t1.500\t65\t1.25\tV\n"
         "03/14/26 14:03:07\t-0.001\t0.000\t4294967295\t1E-6\tmV\n",
         "03/14/26 14:03:08\t3.000\t0.250\t2147483648\t1.25\tV\n"
         "03/14/26 14:03:09\t4.000\t0.250\t0\t1.25\tV\n"
         "03/14/26 14:03:10\t5.000\t0.250\t3\t1.25\tV\n"},
    };
    const QString file = FileIn(Measured());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hasDmm ? "with multimeter" : "without multimeter");
        QDir(Measured()).removeRecursively();
        // The same records are saved once without and once with multimeter columns.
        HasDmm = c.hasDmm;
        // The middle record was never filled: no row.
        Store({Record(12, 1.5, 65), Record(0, 0, 0, 0.0),
               MakeRecord(-0.0005, 0.0004, -1, When + 2 * Second, 1e-6, "mV")});
        console.clear();
        ASSERT_EQ(Save(), srStarted);
        EXPECT_EQ(LogIndex, -1);
        // Three stored records report 2 even though only two rows are written: the count follows
        // the last index, not the rows.
        EXPECT_EQ(console, QStringList{"Measurements to file: 2 " + file});
        ASSERT_TRUE(WaitForWriter());
        EXPECT_EQ(Contents(file), c.header + c.firstRows);

        // 0x80000000 is written unsigned, as 2147483648.
        Store({Record(3, 0.25, qint32(0x80000000), When + 3 * Second),
               Record(4, 0.25, 0, When + 4 * Second), Record(5, 0.25, 3, When + 5 * Second)});
        ASSERT_EQ(Save(), srStarted);
        ASSERT_TRUE(WaitForWriter());
        // The second save appends rows only; the header appears once.
        EXPECT_EQ(Contents(file), c.header + c.firstRows + c.secondRows);
    }
}

TEST_F(SaveTest, FolderPerDeviceOrOneFileForAllDevices)
{
    struct Device {
        const char* idn;
        const char* model;
        const char* serial;
    };
    const Device devices[] = {
        {"OWON,SPE6103,SN1,FV1", "SPE6103", "SN1"},
        {"OWON,XP9000,SN9,FV1", "XP9000 Unsupported", "SN9"},
    };
    // Sets the whole identity under CommandLock, then saves three records of the given voltage.
    auto saveFor = [this](const Device& d, double volt) {
        {
            std::lock_guard<std::mutex> lock(CommandLock);
            IdnText = QString::fromUtf8(d.idn);
            ModelName = QString::fromUtf8(d.model);
            SerialNumber = QString::fromUtf8(d.serial);
        }
        SaveThree(volt);
    };
    auto rows = [](const char* volt) {
        const std::string row = std::string("03/14/26 14:03:05\t") + volt + "\t0.000\t0\n";
        return row + row + row;
    };

    // With DirForSN off, one file holds the rows of both devices under the first device's header.
    DirForSN = false;
    saveFor(devices[0], 1);
    saveFor(devices[1], 2);
    EXPECT_EQ(FilesBelowData(), QStringList{QString("Measured/") + Stamp});
    EXPECT_EQ(Contents(FileIn(Measured())), Header4 + rows("1.000") + rows("2.000"));

    QDir(Measured()).removeRecursively();
    // With DirForSN on, each model and serial has a folder and a file of its own, with its own
    // identity in the header.
    DirForSN = true;
    saveFor(devices[0], 1);
    saveFor(devices[1], 2);
    EXPECT_EQ(FilesBelowData(), (QStringList{QString("Measured/SPE6103/SN1/") + Stamp,
                                             QString("Measured/XP9000 Unsupported/SN9/") + Stamp}));
    EXPECT_EQ(Contents(FileIn(Measured() + "/SPE6103/SN1")), Header4 + rows("1.000"));
    EXPECT_EQ(Contents(FileIn(Measured() + "/XP9000 Unsupported/SN9")),
              "# Title: \tQuolt Controller\n"
              "# PSU IDN: \tOWON,XP9000,SN9,FV1\n"
              "# date time\tVoltage V\tCurrent A\tFlag DEC\n"
                  + rows("2.000"));
}

TEST_F(SaveTest, IdentityTextsCannotLeaveTheMeasurementFolder)
{
    struct Case {
        const char* model;
        const char* serial;
        const char* folder;
    };
    // Separators turn into '_', a name that is ".", ".." or empty becomes "_", and each control
    // character becomes '_': "M\x01\x1b[2J" keeps M and [2J and gets two '_' between them.
    const Case cases[] = {
        {"../../x Unsupported", "..", "Measured/.._.._x Unsupported/_/"},
        {"..", ".", "Measured/_/_/"},
        {"/etc/evil Unsupported", "a/../../b", "Measured/_etc_evil Unsupported/a_.._.._b/"},
        {" Unsupported", "", "Measured/ Unsupported/_/"},
        {"M\x01\x1b[2J Unsupported", "S\x7f", "Measured/M__[2J Unsupported/S_/"},
    };
    // The data folder sits inside a folder of this test's own, so that a file
    // that escaped it would show up beside it.
    DataDir = data.path() + QStringLiteral("/data/");
    // DirForSN on, so both texts become folder names.
    DirForSN = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        QDir(Measured()).removeRecursively();
        ModelName = QString::fromUtf8(c.model);
        SerialNumber = QString::fromUtf8(c.serial);
        SaveThree(1);
        // Exactly one file, at the expected folder with the usual name.
        EXPECT_EQ(FilesBelowData(), QStringList{QString::fromUtf8(c.folder) + Stamp});
    }
    // Nothing landed beside the data folder either.
    EXPECT_EQ(QDir(data.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                              | QDir::NoDotAndDotDot),
              QStringList{"data"});
}

// A file error shows its box; the writer is free again at once, and the rows
// of that save are written with the next save that can write.
TEST_F(SaveTest, FileErrorsAreShownAndTheirRowsWrittenLater)
{
    const QString file = FileIn(Measured());
    // Declared outside the cases so the repair step can lift the limit.
    std::unique_ptr<FileSizeLimit> sizeLimit;
    struct Case {
        const char* name;
        std::function<void()> arrange;
        bool ordinaryRights;
        QString box;
        QStringList console;
        std::function<void()> repair;
    };
    // Each case makes one kind of write fail; the box text is the operation and the error text,
    // then the file's path on the next line.
    const Case cases[] = {
        {"no write permission",
         [&] {
             // An existing file with a header, which the save will have to append to.
             QDir().mkpath(Measured());
             QFile f(file);
             f.open(QIODevice::WriteOnly);
             f.write(Header4.c_str());
             f.close();
             ::chmod(QFile::encodeName(data.path()), 0755);
             ::chmod(QFile::encodeName(Measured()), 0755);
             ::chmod(QFile::encodeName(file), 0444);
         },
         true, "Error in file operation APPEND: Permission denied\n" + file,
         {"Measurements to file: 2 " + file},
         [&] { ::chmod(QFile::encodeName(file), 0644); }},
        {"a read-only folder",
         [&] {
             // Measured exists but is read-only, so the file cannot be created in it.
             QDir().mkpath(Measured());
             ::chmod(QFile::encodeName(data.path()), 0755);
             ::chmod(QFile::encodeName(Measured()), 0555);
         },
         true, "Error in file operation ReWrite: Permission denied\n" + file,
         {"Measurements to file: 2 " + file},
         [&] { ::chmod(QFile::encodeName(Measured()), 0755); }},
        {"disk full",
         [&] {
             QDir().mkpath(Measured());
             // A link to /dev/full: every write to it fails with no space left on device.
             QFile::link("/dev/full", file);
         },
         false, "Error in file operation Write: No space left on device\n" + file,
         {"Measurements to file: 2 " + file}, [&] { QFile::remove(file); }},
        // The rows stop after the first one: what went in is taken back.
        {"file size limit",
         [&] {
             // The header is written first, so the limit counts from it.
             QDir().mkpath(Measured());
             QFile f(file);
             f.open(QIODevice::WriteOnly);
             f.write(Header4.c_str());
             f.close();
             // A row of three single digits is 32 bytes, so header plus 40 bytes lets one row in
             // while a second would reach 64.
             sizeLimit = std::make_unique<FileSizeLimit>(Header4.size() + 40);
         },
         false, "Error in file operation Write: File too large\n" + file,
         {"Measurements to file: 2 " + file}, [&] { sizeLimit.reset(); }},
        {"a file in place of the folder",
         [&] {
             // A plain file named Measured, so making the folder fails first and the console says
             // so.
             QFile f(Measured());
             f.open(QIODevice::WriteOnly);
         },
         false, "Error in file operation ReWrite: Not a directory\n" + file,
         {"Error while creating directory: " + Measured(), "Measurements to file: 2 " + file},
         [&] { QFile::remove(Measured()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(Measured()).removeRecursively();
        QFile::remove(Measured());
        c.arrange();
        // The file as the failure left it; the failed save must not change it.
        const std::string before = Contents(file);

        Store({Record(1, 0, 0), Record(2, 0, 0), Record(3, 0, 0)});
        console.clear();
        // Answers the expected warning box with OK and records its title and text.
        ModalAnswer ok(QMessageBox::Ok);
        qint32 result;
        {
            // Permission bits are ignored for root, so in the permission cases the file-system
            // identity is lowered around Save, which starts the writer.
            std::unique_ptr<OrdinaryFileRights> rights;
            if (c.ordinaryRights)
                rights = std::make_unique<OrdinaryFileRights>();
            result = Save();
        }
        // The save still reports started and takes the buffer; the failure shows only once the
        // writer runs.
        ASSERT_EQ(result, srStarted);
        EXPECT_EQ(LogIndex, -1);
        ASSERT_TRUE(WaitForWriter());
        EXPECT_TRUE(ok.seen);
        EXPECT_EQ(ok.title, Caption);
        EXPECT_EQ(ok.text, c.box);
        EXPECT_EQ(console, c.console);
        EXPECT_EQ(Contents(file), before) << "a failed save leaves the file as it was";

        // After the repair, the next save writes the kept rows 1 to 3 ahead of the new rows 4 to
        // 6.
        c.repair();
        Store({Record(4, 0, 0), Record(5, 0, 0), Record(6, 0, 0)});
        ASSERT_EQ(Save(), srStarted);
        ASSERT_TRUE(WaitForWriter());
        std::string rows;
        for (const char* volt : {"1", "2", "3", "4", "5", "6"})
            rows += std::string("03/14/26 14:03:05\t") + volt + ".000\t0.000\t0\n";
        EXPECT_EQ(Contents(file), Header4 + rows);
    }
}

// Answers every warning box with OK while it lives, and keeps their texts.
class EveryBoxAnswered : public QObject {
public:
    // Polls every 10 ms; a box shown by the code under test is answered on a later tick.
    EveryBoxAnswered() { startTimer(10); }
    QStringList texts;

protected:
    void timerEvent(QTimerEvent*) override
    {
        // Only a visible QMessageBox that is the active modal widget is answered.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        texts << box->text();
        box->button(QMessageBox::Ok)->click();
    }
};

TEST_F(SaveTest, RowsKeptForFilesThatCannotBeWrittenAreLimited)
{
    struct Case {
        const char* name;
        const char* earlierFile; // below Measured/
        const char* earlierIdn;
        bool earlierDmm;
    };
    const Case cases[] = {
        {"this file", "SPE6103/SN1/", "OWON,SPE6103,SN1,FV1", false},
        {"another instrument's file", "SPM3103/SN2/", "OWON,SPM3103,SN2,FV1", true},
    };
    DirForSN = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(Measured());
        UnsavedSaves.clear();
        console.clear();
        // Records of an earlier save that never reached its file.
        MeasurementSave earlier;
        // One record short of WriterBufferLimit, with voltages -1 and 7 marking the two oldest
        // records.
        earlier.records.assign(WriterBufferLimit - 1, Record(0, 0, 0));
        earlier.records.front().Volt = -1;
        earlier.records[1].Volt = 7;
        // Whichever folder this file is in, it cannot be written, because Measured is made a plain
        // file below.
        earlier.fileName = Measured() + "/" + c.earlierFile + Stamp;
        earlier.caption = Caption;
        earlier.idn = c.earlierIdn;
        earlier.hasDmm = c.earlierDmm;
        // The earlier save waits as rows kept from a failed write.
        UnsavedSaves.push_back(earlier);
        // Neither file can be written.
        QFile place(Measured());
        place.open(QIODevice::WriteOnly);
        place.close();

        // (WriterBufferLimit - 1) + 3 records come to the limit plus 2, so two must be dropped.
        Store({Record(1, 0, 0), Record(2, 0, 0), Record(3, 0, 0)});
        EveryBoxAnswered ok;
        ASSERT_EQ(Save(), srStarted);
        ASSERT_TRUE(WaitForWriter());
        EXPECT_TRUE(console.contains("Measurements to file Error: 2 unsaved records dropped"));
        // The oldest went; the newest are kept.
        size_t kept = 0;
        for (const MeasurementSave& unsaved : UnsavedSaves)
            kept += unsaved.records.size();
        EXPECT_EQ(kept, size_t(WriterBufferLimit));
        ASSERT_FALSE(UnsavedSaves.empty());
        // The two oldest, -1 and 7, were dropped; the next one, of voltage 0, is now the first
        // kept.
        EXPECT_EQ(UnsavedSaves.front().records.front().Volt, 0);
        EXPECT_EQ(UnsavedSaves.back().records.back().Volt, 3);
        // The newest rows keep their own target file with them.
        EXPECT_EQ(UnsavedSaves.back().fileName, FileIn(Measured() + "/SPE6103/SN1"));
    }
    QFile::remove(Measured());
    UnsavedSaves.clear();
}

// Rows that a failed save kept are written later to the file they belong to:
// their own instrument's folder, name and header, never behind another
// instrument's rows. A first SPE6103 save fails; an SPM3103 of another
// serial number is identified and saved once the failure is mended or, where
// it lasts, first without the SPE6103's rows and then with them.
TEST_F(SaveTest, KeptRowsGoToTheFileOfTheirOwnInstrument)
{
    const QString speFolder = Measured() + "/SPE6103/SN1";
    const QString spmFolder = Measured() + "/SPM3103/SN2";
    const QString speFile = FileIn(speFolder);
    const QString spmFile = FileIn(spmFolder);
    std::unique_ptr<FileSizeLimit> sizeLimit;
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::function<void()> repair;
        // The failure lasts over the SPM3103's first save.
        bool lasts;
    };
    const Case cases[] = {
        {"disk full",
         [&] {
             QDir().mkpath(speFolder);
             QFile::link("/dev/full", speFile);
         },
         [&] { QFile::remove(speFile); }, false},
        {"file size limit", [&] { sizeLimit = std::make_unique<FileSizeLimit>(20); },
         [&] { sizeLimit.reset(); }, false},
        // The folder is made anew when the rows are written.
        {"no folder for the instrument",
         [&] {
             QDir().mkpath(Measured());
             // A plain file where the instrument's folder should be makes the folder impossible to
             // create.
             QFile f(Measured() + "/SPE6103");
             f.open(QIODevice::WriteOnly);
         },
         [&] { QFile::remove(Measured() + "/SPE6103"); }, false},
        {"no folder for the instrument until later",
         [&] {
             QDir().mkpath(Measured());
             QFile f(Measured() + "/SPE6103");
             f.open(QIODevice::WriteOnly);
         },
         [&] { QFile::remove(Measured() + "/SPE6103"); }, true},
    };
    auto identify = [](const char* idn, const char* model, const char* serial, bool dmm) {
        std::lock_guard<std::mutex> lock(CommandLock);
        IdnText = QString::fromUtf8(idn);
        ModelName = QString::fromUtf8(model);
        SerialNumber = QString::fromUtf8(serial);
        HasDmm = dmm;
    };
    auto saveThree = [&](double volt) {
        Store({Record(volt, 0, 0), Record(volt, 0, 0), Record(volt, 0, 0)});
        // The link-end hand-over, so three records are enough at any time after the start.
        ASSERT_EQ(Save(HandOver::LinkEnd), srStarted);
        ASSERT_TRUE(WaitForWriter());
    };
    const std::string row1 = "03/14/26 14:03:05\t1.000\t0.000\t0\n";
    // Rows of the second instrument carry the multimeter columns, with the default reading 1.25 V.
    const std::string row2 = "03/14/26 14:03:05\t2.000\t0.000\t0\t1.25\tV\n";
    const std::string spmHeader =
        "# Title: \tQuolt Controller\n"
        "# PSU IDN: \tOWON,SPM3103,SN2,FV1\n"
        "# date time\tVoltage V\tCurrent A\tFlag DEC\tDMM Value\tDMM Unit\n";
    DirForSN = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(Measured()).removeRecursively();
        UnsavedSaves.clear();
        EveryBoxAnswered ok;

        identify("OWON,SPE6103,SN1,FV1", "SPE6103", "SN1", false);
        c.arrange();
        saveThree(1);
        // The failing first save shows exactly one box, naming the first instrument's file on its
        // last line.
        ASSERT_EQ(ok.texts.size(), 1);
        EXPECT_TRUE(ok.texts[0].endsWith("\n" + speFile)) << ok.texts[0].toStdString();
        if (!c.lasts)
            c.repair();

        identify("OWON,SPM3103,SN2,FV1", "SPM3103", "SN2", true);
        console.clear();
        saveThree(2);
        // While the failure lasts, the second instrument's rows are written alone and the first
        // instrument's rows stay kept; after the repair the next save writes them to their own
        // file.
        if (c.lasts) {
            EXPECT_FALSE(QFileInfo::exists(speFile));
            EXPECT_EQ(Contents(spmFile), spmHeader + row2 + row2 + row2);
            c.repair();
            saveThree(2);
        }
        EXPECT_TRUE(console.contains("Measurements to file: 2 " + speFile));
        EXPECT_EQ(FilesBelowData(), (QStringList{"Measured/SPE6103/SN1/" + QString(Stamp),
                                                 "Measured/SPM3103/SN2/" + QString(Stamp)}));
        // The first instrument's file has its own header without multimeter columns, though the
        // identified device has a multimeter.
        EXPECT_EQ(Contents(speFile), Header4 + row1 + row1 + row1);
        EXPECT_EQ(Contents(spmFile),
                  spmHeader + row2 + row2 + row2 + (c.lasts ? row2 + row2 + row2 : ""));
        // Nothing is kept once every row has reached its file.
        EXPECT_TRUE(UnsavedSaves.empty());
    }
}

} // namespace
