#pragma once
// The link thread: owns the serial port while a connection is open, identifies
// the instrument, then polls it and carries out the commands of the slot until
// it is told to terminate. It frees itself when it ends.
//
// The implementation is split by concern: clnttcpth.cpp (life cycle, loop,
// command slot, logging, publication), clnttcpth_io.cpp (line I/O),
// clnttcpth_ident.cpp (opening and identification), clnttcpth_meas.cpp
// (measurement and the multimeter part).

#include "platform/thread.h"
#include "platform/windowmessages.h"

#include <QString>
#include <QtGlobal>

#include <memory>
#include <mutex>
#include <vector>

class BlockSerial;

class TClntTcpTh : public TThread {
public:
    ~TClntTcpTh() override;

    // The serial device path from the connect handler; from the first log
    // line on, the line that SyncLogLine hands to the console.
    QString LogText;
    qint32 CurrentCommand = 0;
    QString CurrentCommandText;
    // Which link this is, from StartLink; the requests it posts carry it, so
    // that the window can tell them from those of a newer link.
    qint64 LinkNumber = 0;
    // Further reply lines that ReceiveReply joins on multimeter models, at
    // most, so that an instrument that never stops sending cannot hold the
    // thread away from its terminate flag.
    static constexpr int MaxJoinedLines = 8;

protected:
    void Execute() override;

private:
    friend class TThread;
    TClntTcpTh();

    enum class IdentResult { Identified, NoAnswer, WrongMaker };

    // Life cycle and loop (clnttcpth.cpp).
    bool WaitForEarlierLinks(std::unique_lock<std::timed_mutex>& owner);
    void EnterRunning();
    void RunTurn();
    void CarryOutCommand();
    void SendCommandLines();
    void EndRun();
    void CloseLink(const QString& reason);
    void FetchCommand();
    void WaitForWork(qint64 deadline);
    void PublishMeasurement();
    void Log(const QString& text);
    void SyncLogLine();
    void PostToMain(int code, qint64 arg);
    void PostQueuedToMain();
    void PostLinkStart();
    void PostLinkEnd();
    void RequestDisconnect();

    // Line I/O (clnttcpth_io.cpp).
    void SendCommand(const QString& text);
    // The bytes of a command with its line end, as SendCommand sends them.
    void SendLine(const QByteArray& line);
    QString ReceiveReply();
    void JoinFurtherLines(QByteArray& text);
    void Beep();

    // Opening and identification (clnttcpth_ident.cpp).
    bool OpenAndIdentify();
    IdentResult Identify();
    void ReadLimits();

    // Measurement (clnttcpth_meas.cpp).
    void Measure();
    void NoteEmptyReply();
    void DecodeDmmPart(const QString& reply, const QString& work);
    void AddGraphPoint(qint64 now, bool currentFilter);

    // State of one run, set up at the start of Execute.
    std::unique_ptr<BlockSerial> SerialPort;
    bool DetailedLog = false;
    QString PendingLogLine;
    // Start of the last measurement that got a reply: the interval that the
    // next reading reports counts from here.
    qint64 LastMeasureTick = 0;
    // Start of the last measurement whose reading was good: energy and
    // charge count from here, so that the time of a reading error (and of
    // the read that follows it) goes in with the next good reading.
    qint64 LastGoodReadingTick = 0;
    // Start of the last measurement query, answered or not: measurements are
    // spaced from here, so an instrument that answers nothing is not asked
    // again at once.
    qint64 LastQueryTick = 0;
    // Empty answers to the measurement query in a row.
    qint64 EmptyReplies = 0;
    qint64 NextShowTick = 0;
    qint64 LastGraphTick = 0;
    qint64 ReceivedChars = 0; // wide: a flooding instrument must not overflow it
    qint32 RecvErrorCount = 0;
    qint32 LastSerialError = 0;
    // CommandSlotWrites as the last fetch on the GUI thread found it; the
    // first fetch of a run always goes there.
    quint64 FetchedWrites = ~quint64(0);
    // While a measurement runs, its messages to the main window are
    // collected and posted together when it ends (or before the thread waits
    // for the GUI thread), so that one reading wakes the GUI thread once;
    // those of a reading that is not shown wait for the next shown one.
    bool QueueMainPosts = false;
    std::vector<QueuedMessage> QueuedMainPosts;
    // fmConnected has gone to the main window and fmDisconnected not yet.
    bool StartPosted = false;
};
