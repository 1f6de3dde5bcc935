#include "recording/qosavethu.h"

#include "foundation/msgwu.h"
#include "foundation/qopaths.h"
#include "platform/eventpump.h"
#include "platform/numtext.h"
#include "platform/syserror.h"
#include "platform/textfile.h"
#include "platform/tickclock.h"
#include "recording/measfile.h"

#include <QCoreApplication>

#include <cerrno>
#include <deque>
#include <mutex>

std::vector<LogRecord> WriterBuffer;
qint32 WriterIndex = -1;
QString MeasurementFileName;
std::atomic<bool> WriterBusy{false};
std::atomic<bool> WriterUnsaved{false};
std::weak_ptr<TSaveLogTH> WriterThread;

namespace {

// What a new file's header names and whether the rows carry the multimeter
// fields, taken at the hand-over: a writer may run after the next link has
// identified another instrument, or while it starts and clears HasDmm.
struct FileHeader {
    QString caption;
    QString idn;
    bool hasDmm = false;
};

// The header of the running writer's file; written with its other data.
FileHeader WriterHeader;

// Where a hand-over's records go, and why its folder could not be made (0
// when it could).
struct FileTarget {
    QString name;
    int folderError = 0;
};

// The folder error of the running writer's file.
int WriterFolderError = 0;

// A link-end hand-over that met a running writer, whole until its turn.
struct WaitingSave {
    std::vector<LogRecord> records;
    FileTarget file;
    FileHeader header;
    ConsoleLine addLogLine;
};

// Oldest first. GUI thread only.
std::deque<WaitingSave> WaitingSaves;

void ShowFileError(const char* operation, int error)
{
    ShowMsgBox(QStringLiteral("Error in file operation ") + QLatin1String(operation)
               + QStringLiteral(": ") + SysErrorMessage(error) + QLatin1Char('\n')
               + MeasurementFileName);
}

// The rows of WriterBuffer into MeasurementFileName, behind a header when the
// file is new. False when they did not reach the file; whatever this save
// wrote of them is then taken back, so that the next try writes them whole.
bool WriteMeasurementFile()
{
    TextFile file;
    QByteArray text;
    if (FileExists(MeasurementFileName)) {
        if (const int error = file.Append(MeasurementFileName)) {
            ShowFileError("APPEND", error);
            return false;
        }
    } else {
        if (const int error = file.Create(MeasurementFileName)) {
            // A folder that could not be made shows as a missing one here;
            // its own reason is the one to tell.
            ShowFileError("ReWrite",
                          error == ENOENT && WriterFolderError ? WriterFolderError : error);
            return false;
        }
        text = recording::HeaderLines(WriterHeader.caption, WriterHeader.idn, WriterHeader.hasDmm);
    }

    const LocaleTimeFormats formats = UserTimeFormats();
    for (qint32 i = 0; i <= WriterIndex; ++i)
        recording::AppendRow(text, WriterBuffer[size_t(i)], WriterHeader.hasDmm, formats);

    if (const int error = file.Write(text)) {
        file.Discard();
        ShowFileError("Write", error);
        return false;
    }
    if (const int error = file.Close()) {
        file.Discard();
        ShowFileError("Close", error);
        return false;
    }
    return true;
}

// Moves the records to the writer's buffer: in place of the last save's
// when those were written, behind them when they were not.
void TakeRecords(const LogRecord* first, const LogRecord* last, const ConsoleLine& addLogLine)
{
    if (!WriterUnsaved)
        WriterBuffer.clear();
    WriterBuffer.insert(WriterBuffer.end(), first, last);
    const size_t limit = WriterBufferLimit;
    if (WriterBuffer.size() > limit) {
        const size_t dropped = WriterBuffer.size() - limit;
        WriterBuffer.erase(WriterBuffer.begin(), WriterBuffer.begin() + qint64(dropped));
        addLogLine(QStringLiteral("Measurements to file Error: ")
                   + Format(QStringLiteral("%d"), {qint64(dropped)})
                   + QStringLiteral(" unsaved records dropped"));
    }
    WriterIndex = static_cast<qint32>(WriterBuffer.size()) - 1;
}

// The errno of the failure, 0 when the folder is there.
int CreateFolder(const QString& path, const ConsoleLine& addLogLine)
{
    const int error = MakeDirectories(path);
    if (error)
        addLogLine(QStringLiteral("Error while creating directory: ") + path);
    return error;
}

// Creates the folders for the device identified now; where its file goes.
FileTarget PrepareFile(const ConsoleLine& addLogLine)
{
    FileTarget target;
    QString folder = recording::MeasurementFolder(DataDir, false, QString(), QString());
    target.folderError = CreateFolder(folder, addLogLine);
    if (DirForSN) {
        const IdentityTexts id = CopyIdentity();
        folder = recording::MeasurementFolder(DataDir, true, id.Model, id.Serial);
        if (const int error = CreateFolder(folder, addLogLine))
            target.folderError = error;
    }
    target.name =
        folder + QLatin1Char('/') + recording::FileStamp(StartTime) + QStringLiteral(".txt");
    return target;
}

FileHeader CurrentHeader()
{
    FileHeader header;
    {
        std::lock_guard<std::mutex> lock(CommandLock);
        header.caption = MainCaption;
        header.idn = IdnText;
    }
    header.hasDmm = HasDmm;
    return header;
}

// Only while no writer runs.
void StartWriter(const LogRecord* first, const LogRecord* last, const FileTarget& file,
                 const FileHeader& header, const ConsoleLine& addLogLine)
{
    TakeRecords(first, last, addLogLine);
    MeasurementFileName = file.name;
    WriterFolderError = file.folderError;
    WriterHeader = header;

    WriterBusy = true;
    auto writer = TThread::Create<TSaveLogTH>(true);
    writer->FreeOnTerminate = true;
    WriterThread = writer;
    writer->Start();

    addLogLine(QStringLiteral("Measurements to file: ") + Format(QStringLiteral("%d"), {WriterIndex})
               + QLatin1Char(' ') + MeasurementFileName);
}

// Gives the oldest waiting save its writer once none runs. Afterwards a
// waiting save means a running writer, whose end calls this again.
void StartWaitingSave()
{
    if (WriterBusy || WaitingSaves.empty())
        return;
    const WaitingSave save = std::move(WaitingSaves.front());
    WaitingSaves.pop_front();
    StartWriter(save.records.data(), save.records.data() + save.records.size(), save.file,
                save.header, save.addLogLine);
}

} // namespace

TSaveLogTH::~TSaveLogTH() = default;

void TSaveLogTH::Execute()
{
    // Cleared whatever happens below, exceptions included: a flag left set
    // would refuse every later save.
    struct ClearBusy {
        ~ClearBusy()
        {
            WriterBusy = false;
            // A link-end save may be waiting for this writer; its turn is
            // given on the GUI thread.
            if (QCoreApplication* app = QCoreApplication::instance())
                QMetaObject::invokeMethod(app, [] { StartWaitingSave(); }, Qt::QueuedConnection);
        }
    } clearBusy;
    // Unsaved until they are in the file, also when the writing throws.
    WriterUnsaved = true;
    WriterUnsaved = !WriteMeasurementFile();
}

qint32 SaveMeasurements(const ConsoleLine& addLogLine, HandOver handOver)
{
    if (SaveMeasEvery < 0)
        return srSavingOff;
    if (handOver == HandOver::Periodic) {
        if (NowDateTime() < StartTime + 0.0006)
            return srTooEarly;
        if (LogIndex < 2)
            return srTooFewRecords;
    } else if (LogIndex < 0) {
        return srTooFewRecords;
    }
    StartWaitingSave();
    if (WriterBusy) {
        addLogLine(QStringLiteral("Measurements to file Error: thread conflict..."));
        if (handOver == HandOver::LinkEnd) {
            WaitingSaves.push_back({std::vector<LogRecord>(LogBuffer, LogBuffer + LogIndex + 1),
                                    PrepareFile(addLogLine), CurrentHeader(), addLogLine});
            LogIndex = -1;
        }
        return srWriterBusy;
    }

    StartWriter(LogBuffer, LogBuffer + LogIndex + 1, PrepareFile(addLogLine), CurrentHeader(),
                addLogLine);
    LogIndex = -1;
    return srStarted;
}

bool WaitForWriterToEnd(int timeoutMs)
{
    const qint64 deadline = TickCount64() + timeoutMs;
    while ((WriterBusy || !WaitingSaves.empty()) && TickCount64() < deadline) {
        StartWaitingSave();
        // A writer may be waiting for its warning box, which needs the loop.
        PumpEvents(QEventLoop::AllEvents, 10);
        SleepMs(1);
    }
    return !WriterBusy && WaitingSaves.empty();
}
