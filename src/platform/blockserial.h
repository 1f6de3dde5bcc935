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
        // The lock file cannot be used: something other than a regular file
        // is in its place, or the system refused it. LastErrorDesc says
        // what, naming the lock file.
        ErrLockFile = 10004, // "Unusable lock file"
    };

    static constexpr int SendTimeoutMs = 1000;
    static constexpr int MaxLineLength = 65536;

    BlockSerial();
    ~BlockSerial(); // closes the port and releases its lock file
    BlockSerial(const BlockSerial&) = delete;
    BlockSerial& operator=(const BlockSerial&) = delete;

    // Take the Linux lock file (<lock directory>/LCK..<basename of the device>)
    // on Connect, holding our PID as ten characters and a line feed. A lock
    // held by a live process (another port of this process included) refuses
    // the port with ErrPortOwned; a stale one (its process is gone, or it
    // holds no PID) is taken over; anything at its place that is no regular
    // file refuses it with ErrLockFile. The lock is removed on close.
    void setLinuxLock(bool on);
    bool linuxLock() const;
    // Where lock files live, /var/lock unless changed (tests use a folder of
    // their own). Affects ports opened afterwards.
    static void setLockDirectory(const QString& dir);
    static QString lockDirectory();

    // Opens the device by path (no controlling terminal, non-blocking I/O
    // underneath) and puts it in raw mode at its current speed. Any earlier
    // port of this object is closed first. A path that is no terminal fails
    // with ENOTTY. Every other call on a port that is not open gives
    // ErrPortNotOpen.
    void Connect(const QString& device);
    // Speed, data bits (5 to 8), parity ('N', 'E', 'O', 'M', 'S'), stop bits
    // (1 or 2), software and hardware flow control, in raw mode. A speed that
    // is not a standard rate is set through the kernel's arbitrary-rate
    // interface. Values out of range give ErrWrongParameter.
    void Config(int baud, int bits, char parity, int stop, bool softflow, bool hardflow);
    // With conversion on, a received line ends at CR, LF or CR LF and the
    // terminator is not part of it; off, lines end at CR LF only.
    void setConvertLineEnd(bool on);
    bool convertLineEnd() const;

    // Writes all bytes, waiting for the port at most SendTimeoutMs in all
    // (then ErrTxFull). A device that is gone gives its errno (EIO).
    void SendString(const QByteArray& data);
    // One line within timeoutMs; the empty text on failure (LastError says
    // why: ErrTimeout, EIO when the other side has hung up, ErrMaxBuffer when
    // more than MaxLineLength bytes came without a line end; those are
    // dropped). Bytes after the line, or of a line not yet ended, stay
    // buffered for the next call. Whatever arrives, the memory held for
    // input stays within a small multiple of MaxLineLength.
    QByteArray RecvString(int timeoutMs);
    // Whatever arrives within timeoutMs (at least the first byte, then what
    // is waiting); the empty text with ErrTimeout when nothing came.
    QByteArray RecvPacket(int timeoutMs);
    // True when data can be read within timeoutMs (buffered data counts);
    // false with ErrTimeout, or EIO when the other side has hung up.
    bool CanRead(int timeoutMs);
    // True when a whole line is buffered or its end arrives within
    // timeoutMs, so that the next RecvString returns it at once. Consumes
    // nothing. False with ErrTimeout, EIO as above, or ErrMaxBuffer when the
    // bytes waiting already exceed MaxLineLength without a line end.
    bool CanReadLine(int timeoutMs);
    // Bytes held in this object's buffer plus those waiting in the port.
    // Leaves LastError alone.
    int WaitingData();
    // Whether more than `bytes` are waiting, as WaitingData() > bytes, but
    // without asking the system when the buffer alone holds that many.
    bool WaitingMoreThan(int bytes);

    void CloseSocket();
    bool isOpen() const;

    int LastError() const;
    // GetErrorDesc of LastError, but for ErrLockFile the words of what went
    // wrong with the lock file.
    QString LastErrorDesc() const;
    // The text for any code: the table above, "OK" for 0, strerror otherwise.
    static QString GetErrorDesc(int code);

private:
    struct Impl;
    Impl* d;
};
