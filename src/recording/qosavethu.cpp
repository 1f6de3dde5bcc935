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
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <mutex>

std::vector<LogRecord> WriterBuffer;
qint32 WriterIndex = -1;
QString MeasurementFileName;
std::atomic<bool> WriterBusy{false};
std::weak_ptr<TSaveLogTH> WriterThread;
std::deque<MeasurementSave> UnsavedSaves;

namespace {

// The running writer's own save, but for its records (WriterBuffer) and
// file name (MeasurementFileName).
MeasurementSave WriterSave;

// A link-end hand-over that met a running writer, whole until its turn.
struct WaitingSave {
    MeasurementSave save;
    ConsoleLine addLogLine;
};

// Oldest first. GUI thread only.
std::deque<WaitingSave> WaitingSaves;

void ShowFileError(const char* operation, int error, const QString& fileName)
{
    ShowMsgBox(QStringLiteral("Error in file operation ") + QLatin1String(operation)
               + QStringLiteral(": ") + SysErrorMessage(error) + QLatin1Char('\n') + fileName);
}

// The save's rows into its file, behind a header when the file is new. False
// when they did not reach the file; whatever was written of them is then
// taken back, so that the next try writes them whole.
bool WriteMeasurementFile(const MeasurementSave& save)
{
    TextFile file;
    QByteArray text;
    if (FileExists(save.fileName)) {
        if (const int error = file.Append(save.fileName)) {
            ShowFileError("APPEND", error, save.fileName);
            return false;
        }
    } else {
        if (const int error = file.Create(save.fileName)) {
            // A folder that could not be made shows as a missing one here;
            // its own reason is the one to tell.
            ShowFileError("ReWrite",
                          error == ENOENT && save.folderError ? save.folderError : error,
                          save.fileName);
            return false;
        }
        text = recording::HeaderLines(save.caption, save.idn, save.hasDmm);
    }

    const LocaleTimeFormats formats = UserTimeFormats();
    for (const LogRecord& record : save.records)
        recording::AppendRow(text, record, save.hasDmm, formats);

    if (const int error = file.Write(text)) {
        file.Discard();
        ShowFileError("Write", error, save.fileName);
        return false;
    }
    if (const int error = file.Close()) {
        file.Discard();
        ShowFileError("Close", error, save.fileName);
        return false;
    }
    return true;
}

// Rows of one file and one instrument can go out as one save.
bool SameFileAndDevice(const MeasurementSave& a, const MeasurementSave& b)
{
    return a.fileName == b.fileName && a.idn == b.idn && a.hasDmm == b.hasDmm;
}

// Drops the oldest records beyond the limit, the unsaved saves' first.
void LimitKeptRecords(MeasurementSave& save, const ConsoleLine& addLogLine)
{
    size_t total = save.records.size();
    for (const MeasurementSave& unsaved : UnsavedSaves)
        total += unsaved.records.size();
    const size_t limit = WriterBufferLimit;
    if (total <= limit)
        return;
    const size_t dropped = total - limit;
    for (size_t left = dropped; left > 0;) {
        std::vector<LogRecord>& oldest =
            UnsavedSaves.empty() ? save.records : UnsavedSaves.front().records;
        const size_t n = std::min(left, oldest.size());
        oldest.erase(oldest.begin(), oldest.begin() + qint64(n));
        left -= n;
        if (!UnsavedSaves.empty() && UnsavedSaves.front().records.empty())
            UnsavedSaves.pop_front();
    }
    addLogLine(QStringLiteral("Measurements to file Error: ")
               + Format(QStringLiteral("%d"), {qint64(dropped)})
               + QStringLiteral(" unsaved records dropped"));
}

// The errno of the failure, 0 when the folder is there.
int CreateFolder(const QString& path, const ConsoleLine& addLogLine)
{
    const int error = MakeDirectories(path);
    if (error)
        addLogLine(QStringLiteral("Error while creating directory: ") + path);
    return error;
}

// The records for the device identified now: its folders created, its file
// and header named.
MeasurementSave NewSave(const LogRecord* first, const LogRecord* last,
                        const ConsoleLine& addLogLine)
{
    MeasurementSave save;
    save.records.assign(first, last);
    QString folder = recording::MeasurementFolder(DataDir, false, QString(), QString());
    save.folderError = CreateFolder(folder, addLogLine);
    if (DirForSN) {
        const IdentityTexts id = CopyIdentity();
        folder = recording::MeasurementFolder(DataDir, true, id.Model, id.Serial);
        if (const int error = CreateFolder(folder, addLogLine))
            save.folderError = error;
    }
    save.fileName =
        folder + QLatin1Char('/') + recording::FileStamp(StartTime) + QStringLiteral(".txt");
    {
        std::lock_guard<std::mutex> lock(CommandLock);
        save.caption = MainCaption;
        save.idn = IdnText;
    }
    save.hasDmm = HasDmm;
    return save;
}

// Only while no writer runs.
void StartWriter(MeasurementSave save, const ConsoleLine& addLogLine)
{
    // Rows of the same file and instrument that the last writer could not
    // write go in front of this save's, under the header that was to create
    // the file.
    if (!UnsavedSaves.empty() && SameFileAndDevice(UnsavedSaves.back(), save)) {
        MeasurementSave& earlier = UnsavedSaves.back();
        earlier.records.insert(earlier.records.end(), save.records.begin(), save.records.end());
        earlier.folderError = save.folderError;
        save = std::move(earlier);
        UnsavedSaves.pop_back();
    }
    LimitKeptRecords(save, addLogLine);
    // The others go to their own files first; their folders may have gone
    // with the failure, or never been made on a full disk.
    for (MeasurementSave& unsaved : UnsavedSaves) {
        unsaved.folderError = CreateFolder(QFileInfo(unsaved.fileName).path(), addLogLine);
        addLogLine(QStringLiteral("Measurements to file: ")
                   + Format(QStringLiteral("%d"), {qint64(unsaved.records.size()) - 1})
                   + QLatin1Char(' ') + unsaved.fileName);
    }

    WriterBuffer = std::move(save.records);
    WriterIndex = static_cast<qint32>(WriterBuffer.size()) - 1;
    MeasurementFileName = std::move(save.fileName);
    save.records.clear();
    WriterSave = std::move(save);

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
    WaitingSave waiting = std::move(WaitingSaves.front());
    WaitingSaves.pop_front();
    StartWriter(std::move(waiting.save), waiting.addLogLine);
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

    // This save's records are kept with the unsaved ones until they are in
    // the file, also when the writing throws.
    MeasurementSave own = WriterSave;
    own.records = WriterBuffer;
    own.fileName = MeasurementFileName;
    UnsavedSaves.push_back(std::move(own));

    // Oldest first, each to its own file. Once rows of a file did not go in,
    // later ones of that file wait too, so that its rows stay in order.
    QStringList failedFiles;
    for (auto it = UnsavedSaves.begin(); it != UnsavedSaves.end();) {
        if (!failedFiles.contains(it->fileName) && WriteMeasurementFile(*it)) {
            it = UnsavedSaves.erase(it);
        } else {
            failedFiles << it->fileName;
            ++it;
        }
    }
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
            WaitingSaves.push_back(
                {NewSave(LogBuffer, LogBuffer + LogIndex + 1, addLogLine), addLogLine});
            LogIndex = -1;
        }
        return srWriterBusy;
    }

    StartWriter(NewSave(LogBuffer, LogBuffer + LogIndex + 1, addLogLine), addLogLine);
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
