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
// Multimeter models send their second line a moment after the first.
constexpr int SecondLineWaitMs = 20;
} // namespace

void TClntTcpTh::SendCommand(const QString& text)
{
    try {
        SerialPort->SendString((text + QLatin1Char('\n')).toUtf8());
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

    // The terminate flag is first tested behind the first further line: that
    // one is the multimeter half of the reply, and a link told to end during
    // the wait must not publish the power supply half alone.
    if (HasDmm) {
        SleepMs(SecondLineWaitMs);
        for (int joined = 0; joined < MaxJoinedLines && (joined == 0 || !Terminated())
                             && SerialPort->WaitingData() > 1;
             ++joined) {
            text += ',';
            text += SerialPort->RecvString(RecvTimeout);
        }
    }

    ReceivedChars += text.size();
    return qonet::ReshapeReply(qonet::ReplyText(text));
}

// The beep belongs to the GUI thread; it is handed over without waiting.
void TClntTcpTh::Beep()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [] { QApplication::beep(); }, Qt::QueuedConnection);
}
