#include "recording/qosavethu.h"

#include "foundation/msgwu.h"
#include "foundation/qopaths.h"
#include "platform/numtext.h"
#include "platform/syserror.h"
#include "platform/textfile.h"
#include "platform/tickclock.h"
#include "recording/measfile.h"

#include <QCoreApplication>

#include <cerrno>
#include <mutex>

std::vector<LogRecord> WriterBuffer;
qint32 WriterIndex = -1;
QString MeasurementFileName;
std::atomic<bool> WriterBusy{false};
std::atomic<bool> WriterUnsaved{false};
std::weak_ptr<TSaveLogTH> WriterThread;

namespace {

// Why the folder of MeasurementFileName could not be made, 0 when it could;
// set with the name, before the writer starts.
int FolderError = 0;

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
            ShowFileError("ReWrite", error == ENOENT && FolderError ? FolderError : error);
            return false;
        }
        QString caption;
        QString idn;
        {
            std::lock_guard<std::mutex> lock(CommandLock);
            caption = MainCaption;
            idn = IdnText;
        }
        text = recording::HeaderLines(caption, idn, HasDmm);
    }

    const LocaleTimeFormats formats = UserTimeFormats();
    for (qint32 i = 0; i <= WriterIndex; ++i)
        recording::AppendRow(text, WriterBuffer[size_t(i)], HasDmm, formats);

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

// Moves the records of LogBuffer to the writer's buffer: in place of the
// last save's when those were written, behind them when they were not.
void TakeLogBuffer(const ConsoleLine& addLogLine)
{
    if (!WriterUnsaved)
        WriterBuffer.clear();
    WriterBuffer.insert(WriterBuffer.end(), LogBuffer, LogBuffer + LogIndex + 1);
    const size_t limit = WriterBufferLimit;
    if (WriterBuffer.size() > limit) {
        const size_t dropped = WriterBuffer.size() - limit;
        WriterBuffer.erase(WriterBuffer.begin(), WriterBuffer.begin() + qint64(dropped));
        addLogLine(QStringLiteral("Measurements to file Error: ")
                   + Format(QStringLiteral("%d"), {qint64(dropped)})
                   + QStringLiteral(" unsaved records dropped"));
    }
    WriterIndex = static_cast<qint32>(WriterBuffer.size()) - 1;
    LogIndex = -1;
}

void CreateFolder(const QString& path, const ConsoleLine& addLogLine)
{
    if (const int error = MakeDirectories(path)) {
        FolderError = error;
        addLogLine(QStringLiteral("Error while creating directory: ") + path);
    }
}

} // namespace

TSaveLogTH::~TSaveLogTH() = default;

void TSaveLogTH::Execute()
{
    // Cleared whatever happens below, exceptions included: a flag left set
    // would refuse every later save.
    struct ClearBusy {
        ~ClearBusy() { WriterBusy = false; }
    } clearBusy;
    // Unsaved until they are in the file, also when the writing throws.
    WriterUnsaved = true;
    WriterUnsaved = !WriteMeasurementFile();
}

qint32 SaveMeasurements(const ConsoleLine& addLogLine)
{
    if (SaveMeasEvery < 0)
        return srSavingOff;
    if (NowDateTime() < StartTime + 0.0006)
        return srTooEarly;
    if (LogIndex < 2)
        return srTooFewRecords;
    if (WriterBusy) {
        addLogLine(QStringLiteral("Measurements to file Error: thread conflict..."));
        return srWriterBusy;
    }

    TakeLogBuffer(addLogLine);

    FolderError = 0;
    QString folder = recording::MeasurementFolder(DataDir, false, QString(), QString());
    CreateFolder(folder, addLogLine);
    if (DirForSN) {
        const IdentityTexts id = CopyIdentity();
        folder = recording::MeasurementFolder(DataDir, true, id.Model, id.Serial);
        CreateFolder(folder, addLogLine);
    }
    MeasurementFileName =
        folder + QLatin1Char('/') + recording::FileStamp(StartTime) + QStringLiteral(".txt");

    WriterBusy = true;
    auto writer = TThread::Create<TSaveLogTH>(true);
    writer->FreeOnTerminate = true;
    WriterThread = writer;
    writer->Start();

    addLogLine(QStringLiteral("Measurements to file: ") + Format(QStringLiteral("%d"), {WriterIndex})
               + QLatin1Char(' ') + MeasurementFileName);
    return srStarted;
}

bool WaitForWriterToEnd(int timeoutMs)
{
    const qint64 deadline = TickCount64() + timeoutMs;
    while (WriterBusy && TickCount64() < deadline) {
        // A writer may be waiting for its warning box, which needs the loop.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        SleepMs(1);
    }
    return !WriterBusy;
}
