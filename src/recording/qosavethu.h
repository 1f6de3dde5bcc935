#pragma once
// The measurement writer: SaveMeasurements hands the log buffer to a
// short-lived writer thread, which appends the rows to the run's file.
//
// SaveMeasurements runs on the GUI thread and is the only writer of the
// writer's data; it writes them only while WriterBusy is false, so a running
// writer's data never changes under it. The writer clears WriterBusy as its
// very last step.

#include "foundation/qocommon.h"
#include "platform/thread.h"

#include <QString>

#include <atomic>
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
// Set by a writer whose rows did not reach the file: the next save keeps
// them and adds its own records behind them.
extern std::atomic<bool> WriterUnsaved;
// The writer last started; it frees itself when it ends.
extern std::weak_ptr<TSaveLogTH> WriterThread;

// Records kept for a file that cannot be written, at most; beyond that the
// oldest go.
constexpr int WriterBufferLimit = 100 * LogBufferSize;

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
// than three records, or a writer still running. GUI thread only.
qint32 SaveMeasurements(const ConsoleLine& addLogLine);

// For the program's exit: processes events until no writer runs, at most
// timeoutMs. True when none does.
bool WaitForWriterToEnd(int timeoutMs);
