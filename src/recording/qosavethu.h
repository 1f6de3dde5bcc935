#pragma once
// The measurement writer: SaveMeasurements hands the log buffer to a
// short-lived writer thread, which appends the rows to the run's file.
//
// SaveMeasurements, and the start of a save that waited for its turn, run on
// the GUI thread and are the only writers of the writer's data; they write
// them only while WriterBusy is false, so a running writer's data never
// changes under it. The writer clears WriterBusy as its very last step.
//
// The hand-over at the end of a link takes what the link left whatever its
// size or the time since the start, and when a writer still runs it waits
// for it, kept whole with its file name and header, instead of being
// refused: the records would otherwise be emptied by the next
// identification, or lost with the program.
//
// Rows that a writer could not write (a full disk, a file-size limit) stay
// with the file and header they were taken for, and a later writer puts
// them there: never into the file of an instrument identified since.

#include "foundation/qocommon.h"
#include "platform/thread.h"

#include <QString>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class TSaveLogTH : public TThread {
public:
    ~TSaveLogTH() override;

protected:
    void Execute() override;

private:
    friend class TThread;
    TSaveLogTH() = default;
};

// The writer's copy of the records, WriterBuffer[0..WriterIndex].
extern std::vector<LogRecord> WriterBuffer;
extern qint32 WriterIndex;
// Full path of the file the writer appends to.
extern QString MeasurementFileName;
extern std::atomic<bool> WriterBusy;
// The writer last started; it frees itself when it ends.
extern std::weak_ptr<TSaveLogTH> WriterThread;

// A save's records with the file they belong to and what that file's header
// names, taken at the hand-over: a writer may run after the next link has
// identified another instrument, or while it starts and clears HasDmm.
struct MeasurementSave {
    std::vector<LogRecord> records;
    QString fileName;
    // Why the file's folder could not be made, 0 when it could.
    int folderError = 0;
    QString caption;
    QString idn;
    // The rows carry the multimeter fields.
    bool hasDmm = false;
};

// Saves whose rows did not reach their files, oldest first. The next writer
// tries each again, to its own file under its own header, before its own
// records; a later save of the same file and instrument takes them in front
// of its own. Written like WriterBuffer: by the writer while it runs, on the
// GUI thread otherwise.
extern std::deque<MeasurementSave> UnsavedSaves;

// Records kept for files that cannot be written, at most, all files
// together; beyond that the oldest go.
constexpr int WriterBufferLimit = 100 * LogBufferSize;

// Which hand-over asks for a save: one of those during a link, or the last
// of a link (its end, which the program's exit goes through too).
enum class HandOver { Periodic, LinkEnd };

// Results of SaveMeasurements.
enum SaveResult : qint32 {
    srStarted = 1,
    srWriterBusy = -1,
    srSavingOff = -2,
    srTooEarly = -3,
    srTooFewRecords = -4,
};

// Writes a line to the console.
using ConsoleLine = std::function<void(const QString&)>;

// Hands LogBuffer to a new writer and empties it, or refuses (the records
// stay): saving switched off, less than 0.0006 day since StartTime, fewer
// than three records, or a writer still running. At the end of a link only
// saving switched off and an empty buffer refuse; a running writer gives
// srWriterBusy all the same, but the records are taken, and written once
// that writer has ended. GUI thread only.
qint32 SaveMeasurements(const ConsoleLine& addLogLine, HandOver handOver = HandOver::Periodic);

// For the program's exit: processes events until no writer runs and none
// waits for its turn, at most timeoutMs. True when that is so.
bool WaitForWriterToEnd(int timeoutMs);
