#pragma once
// A blocking serial port over termios and poll, shaped like the serial
// library the link was designed against: one object per open port, used from
// one thread, every operation leaving its result in LastError.

#include <QByteArray>
#include <QString>

class BlockSerial {
public:
    // Error codes of the serial layer itself; any other positive code is an
    // errno value with the system's text.
    enum : int {
        ErrPortOwned = 9991,       // "Port owned by other process"
        ErrAlreadyOwned = 9992,    // "Instance already in use"
        ErrWrongParameter = 9993,  // "Wrong parameter at call"
        ErrPortNotOpen = 9994,     // "Instance not yet connected"
        ErrNoDeviceAnswer = 9995,  // "No device answer detected"
        ErrMaxBuffer = 9996,       // "Maximal buffer length exceeded"
        ErrTimeout = 9997,         // "Timeout during operation"
        ErrReadFailed = 9998,      // "Reading of data failed"
        ErrFrame = 9999,           // "Receive framing error"
        ErrOverrun = 10000,        // "Receive Overrun Error"
        ErrRxOverflow = 10001,     // "Receive Queue overflow"
        ErrParity = 10002,         // "Receive Parity Error"
        ErrTxFull = 10003,         // "Tranceive Queue is full"
    };

    BlockSerial();
    ~BlockSerial(); // closes the port and releases its lock file
    BlockSerial(const BlockSerial&) = delete;
    BlockSerial& operator=(const BlockSerial&) = delete;

    // Take the Linux lock file (/var/lock/LCK..<name>) on Connect. A lock held
    // by a live process refuses the port with ErrPortOwned; a stale one (its
    // process is gone) is taken over.
    void setLinuxLock(bool on);
    bool linuxLock() const;

    // Opens the device by path (no controlling terminal, non-blocking I/O
    // underneath). Any earlier port of this object is closed first.
    void Connect(const QString& device);
    // Speed, data bits, parity ('N', 'E', 'O'), stop bits (1 or 2), software
    // and hardware flow control. A speed that is not a standard rate is set
    // through the kernel's arbitrary-rate interface.
    void Config(int baud, int bits, char parity, int stop, bool softflow, bool hardflow);
    // With conversion on, a received line ends at CR, LF or CR LF and the
    // terminator is not part of it; off, lines end at CR LF only.
    void setConvertLineEnd(bool on);
    bool convertLineEnd() const;

    // Writes all bytes (waiting for the port as needed).
    void SendString(const QByteArray& data);
    // One line within timeoutMs; the empty text on failure (LastError says why).
    QByteArray RecvString(int timeoutMs);
    // Whatever arrives within timeoutMs (at least the first byte, then what
    // is waiting); the empty text with ErrTimeout when nothing came.
    QByteArray RecvPacket(int timeoutMs);
    // True when data can be read within timeoutMs (buffered data counts).
    bool CanRead(int timeoutMs);
    // Bytes held in this object's buffer plus those waiting in the port.
    int WaitingData();

    void CloseSocket();
    bool isOpen() const;

    int LastError() const;
    QString LastErrorDesc() const;
    // The text for any code: the table above, "OK" for 0, strerror otherwise.
    static QString GetErrorDesc(int code);

private:
    struct Impl;
    Impl* d;
};
