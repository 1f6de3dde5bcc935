/*
 * Opens the serial port, identifies the instrument and reads its limits before the link starts
 * polling. OpenAndIdentify resets the run's counters, connects and configures the port, calls
 * Identify, and decides from its result and the number of bytes received whether to go on. Each
 * failure goes through CloseLink, which waits for the terminate flag, and then returns false.
 * Identify drains the port, asks for the identity, takes the model's maxima, switches to remote,
 * calls ReadLimits and sends the configured init commands. Shared text values are written under
 * CommandLock.
 */
#include "link/clnttcpth.h"

#include "foundation/qocommon.h"
#include "link/identity.h"
#include "link/qonet.h"
#include "link/replytext.h"
#include "platform/blockserial.h"
#include "platform/numtext.h"
#include "platform/tickclock.h"

using qonet::IntText;

namespace {
constexpr int ResetSettleMs = 200;
constexpr int DrainMs = 300;
constexpr int IdnAnswerMs = 500;
constexpr int InitResetSettleMs = 500;
// Fewer bytes than this over the whole identification means no instrument.
constexpr int LeastReceivedChars = 5;
} // namespace

bool TClntTcpTh::OpenAndIdentify()
{
    // LogText still holds the device path here; the first Log below replaces it, so it must be
    // read first.
    const QString device = LogText;
    DetailedLog = false;
    ReceivedChars = 0;
    RecvErrorCount = 0;
    LastSerialError = 0;
    PendingLogLine.clear();
    LastGraphTick = 0;
    MaxPower = 0;
    HasDmm = false;

    // Each run gets a port of its own; CloseLink and EndRun release it.
    SerialPort = std::make_unique<BlockSerial>();
    SleepMs(5);
    SerialPort->setLinuxLock(LinuxLockPort);

    const QString at = device + QStringLiteral(" at ") + IntText(BaudRate);
    Log(QStringLiteral("Starting ... ") + at);
    try {
        SerialPort->Connect(device);
    } catch (...) {
        // The port's error code below tells what happened.
    }
    // Left pending, this line is logged at the end of the loop's first turn.
    PendingLogLine = QStringLiteral("PSU Port: ") + at;

    // Connect's exceptions were swallowed above, so only this code decides whether the connection
    // failed.
    ConnError = SerialPort->LastError();
    const QString errorDesc = SerialPort->LastErrorDesc();
    {
        std::lock_guard<std::mutex> lock(CommandLock);
        ConnErrorDesc = errorDesc;
    }
    if (ConnError != 0) {
        CloseLink(QStringLiteral("Connection error:") + IntText(ConnError) + QLatin1Char('\n')
                  + errorDesc);
        return false;
    }

    Log(QStringLiteral("Connected ..."));
    SleepMs(10);
    try {
        SerialPort->Config(BaudRate, 8, 'N', 2, false, false);
        SerialPort->setConvertLineEnd(true);
    } catch (...) {
        // A port that refuses a setting still gets its chance to answer.
    }

    IdentResult result;
    try {
        // Any exception during identification ends the link as a failed connection.
        result = Identify();
    } catch (...) {
        CloseLink(QStringLiteral("Communication not established ..."));
        return false;
    }
    if (result == IdentResult::WrongMaker) {
        CloseLink(QStringLiteral("No Voltcraft or Owon PSU, exiting ..."));
        return false;
    }
    // NoAnswer is not turned down by itself; it fails here only when fewer than five bytes came in
    // over the whole identification.
    if (ReceivedChars < LeastReceivedChars) {
        CloseLink(QStringLiteral("No data received ..."));
        return false;
    }
    Log(QStringLiteral("Running ..."));
    return true;
}

TClntTcpTh::IdentResult TClntTcpTh::Identify()
{
    if (ResetOnConnect) {
        SendCommand(QStringLiteral("*rst"));
        // Said in the console, since a real unit's output goes off and to 0 V.
        Log(QStringLiteral("Reset: *rst (output off, 0 V)"));
        SleepMs(ResetSettleMs);
    }
    // Drains for up to 300 ms so that the identity reply is not mixed with earlier bytes.
    SerialPort->RecvPacket(DrainMs); // whatever was waiting belongs to no query

    SendCommand(QStringLiteral("*IDN?"));
    // Without an answer the model values are not set, so MaxPower stays 0 and HasDmm false from
    // OpenAndIdentify.
    if (!SerialPort->CanRead(IdnAnswerMs))
        return IdentResult::NoAnswer;

    const QString idn = ReceiveReply();
    {
        std::lock_guard<std::mutex> lock(CommandLock);
        IdnText = idn; // a measurement writer may be copying it
    }
    Log(QStringLiteral("IDN: ") + idn);
    if (!qonet::IsSupportedMaker(idn))
        return IdentResult::WrongMaker;

    const qonet::IdentityFields fields = qonet::SplitIdentity(idn);
    const qonet::ModelInfo model = qonet::LookUpModel(fields.Model);
    MaxVolt = model.MaxVolt;
    MaxAmp = model.MaxAmp;
    MaxPower = model.MaxPower;
    HasDmm = model.HasDmm;
    {
        std::lock_guard<std::mutex> lock(CommandLock);
        ModelName = model.ModelName;
        SerialNumber = fields.SerialNumber;
        Firmware = fields.Firmware;
    }

    SendCommand(QStringLiteral("SYSTem:REMote"));
    ReadLimits();
    Log(Format(QStringLiteral("Max volt:%f Max_Amp:%f Max_Pow:%f"), {MaxVolt, MaxAmp, MaxPower}));

    // Empty entries are skipped. A command containing *RST, in any letter case, waits a further
    // 500 ms before its reply is read, and only replies that are not empty are logged.
    for (const QString& command : InitString) {
        if (command.isEmpty())
            continue;
        SendCommand(command);
        SleepMs(10);
        if (command.toUpper().contains(QStringLiteral("*RST")))
            SleepMs(InitResetSettleMs);
        const QString reply = ReceiveReply();
        if (!reply.isEmpty())
            Log(reply);
    }
    // The display maxima are copied only once the init commands have been sent.
    DisplayMaxVolt = MaxVolt;
    DisplayMaxAmp = MaxAmp;
    DisplayMaxPower = MaxPower;
    return IdentResult::Identified;
}

void TClntTcpTh::ReadLimits()
{
    // Zeroed first, so if a query throws, the limits stay 0 while the exception ends
    // identification.
    LimitVoltage = 0;
    LimitCurrent = 0;

    SendCommand(QStringLiteral("VOLT:LIM?"));
    // Upper-cased before it is parsed and logged.
    const QString volt = ReceiveReply().toUpper();
    LimitVoltage = qonet::LimitFromReply(volt);
    Log(volt);

    SendCommand(QStringLiteral("CURR:LIM?"));
    const QString curr = ReceiveReply().toUpper();
    LimitCurrent = qonet::LimitFromReply(curr);
    Log(curr);

    Log(QStringLiteral("Limits: ")
        + Format(QStringLiteral("%f V;  %f A"), {LimitVoltage.load(), LimitCurrent.load()}));
}
