#include "link/clnttcpth.h"

#include "foundation/qocommon.h"
#include "link/qonet.h"
#include "link/replytext.h"
#include "platform/blockserial.h"
#include "platform/tickclock.h"

#include <QApplication>
#include <QMetaObject>

using qonet::IntText;

namespace {
// Receive errors in a row before each further one also asks to disconnect.
constexpr int TolerableRecvErrors = 7;
// Multimeter models send their second line a moment after the first; it
// has this long to begin.
constexpr int SecondLineWaitMs = 20;
} // namespace

void TClntTcpTh::SendCommand(const QString& text)
{
    SendLine((text + QLatin1Char('\n')).toUtf8());
}

void TClntTcpTh::SendLine(const QByteArray& line)
{
    try {
        SerialPort->SendString(line);
    } catch (...) {
        // The port's error code tells what happened.
    }
    LastSerialError = SerialPort->LastError();
    if (LastSerialError > 0 && LastSerialError != IgnoredError) {
        Log(QStringLiteral("Send error: ") + IntText(LastSerialError) + QLatin1Char('\t')
            + SerialPort->LastErrorDesc());
        RequestDisconnect();
        Beep();
    }
}

// A failure that the port raises while reading leaves this routine; Execute
// ends the run on it.
QString TClntTcpTh::ReceiveReply()
{
    QByteArray text = SerialPort->RecvString(RecvTimeout);
    LastSerialError = SerialPort->LastError();
    if (LastSerialError > 0) {
        ++RecvErrorCount;
        if (LastSerialError != IgnoredError) {
            Log(QStringLiteral("Recv error: ") + IntText(LastSerialError) + QLatin1Char('\t')
                + SerialPort->LastErrorDesc());
            if (RecvErrorCount > TolerableRecvErrors) {
                RequestDisconnect();
                Beep();
            }
        }
    } else {
        RecvErrorCount = 0;
    }

    if (HasDmm)
        JoinFurtherLines(text);

    ReceivedChars += text.size();
    return qonet::ReshapeReply(qonet::ReplyText(text));
}

// Further lines join only when they can be whole: one whose end is already
// buffered, or one that has begun and ends before the join's one deadline
// (the second line's wait plus one read time-out). A line that never ends
// therefore costs at most that much once per reply, and a single stray byte
// is left for later. The wait for the second line ends as soon as it is in,
// so a reply is complete without a fixed pause.
//
// The terminate flag is first tested behind the first further line: that one
// is the multimeter half of the reply, and a link told to end during the wait
// must not publish the power supply half alone.
//
// A line that is already buffered is found without asking the system, so a
// reply that came in one piece costs one question more than its reads:
// whether anything follows it.
void TClntTcpTh::JoinFurtherLines(QByteArray& text)
{
    const qint64 deadline = TickCount64() + SecondLineWaitMs + RecvTimeout;
    SerialPort->CanReadLine(SecondLineWaitMs);
    for (int joined = 0; joined < MaxJoinedLines && (joined == 0 || !Terminated()); ++joined) {
        if (!SerialPort->WaitingMoreThan(1))
            break;
        if (!SerialPort->CanReadLine(int(qMax<qint64>(0, deadline - TickCount64()))))
            break;
        text += ',';
        text += SerialPort->RecvString(0);
    }
}

// The beep belongs to the GUI thread; it is handed over without waiting.
void TClntTcpTh::Beep()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [] { QApplication::beep(); }, Qt::QueuedConnection);
}
