#pragma once
// The simulated power supply: one configurable model on a pseudo-terminal.
// It answers the queries the link sends, follows the set commands it receives
// (a resistive load makes constant voltage and constant current both occur),
// gives set commands no reply, records every line it receives, and can be
// told to misbehave. It serves on its own thread.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

enum class FakeFault {
    None,    // answers normally
    Silent,  // reads and records, never answers
    Garbage, // answers every query with bytes that are no valid reply
    Flood,   // sends reply lines without pause, forever
    Vanish,  // closes the pseudo-terminal (the device disappears)
    Blank,   // answers a line holding the measurement query with one empty line
    Stream,  // sends bytes without any line end, without pause, forever
    Trickle, // sends one byte without a line end every millisecond, forever
    Wide,    // answers the measurement query with a WideFieldBytes field that is
             // no number: the multimeter value on multimeter models, else the
             // voltage
};

constexpr int WideFieldBytes = 60 * 1024;

struct FakePsuOptions {
    QString maker = QStringLiteral("OWON");
    QString model = QStringLiteral("SPE6103");
    QString serial = QStringLiteral("SN20260001");
    QString firmware = QStringLiteral("FV1.2.3");
    // When set, the whole answer to "*IDN?" (without terminator), e.g. "OWON".
    QString idnOverride;
    bool useIdnOverride = false;
    // Multimeter present; by default taken from the model name ("SPM...").
    int dmm = -1; // -1 from the model, 0 no, 1 yes
    QByteArray terminator = "\r\n"; // "\r", "\n" or "\r\n"
    int latencyMs = 0;              // delay before every answer
    double loadOhms = 10.0;         // resistive load on the output
    double voltLimit = 61.0;        // answers to VOLT:LIM? and CURR:LIM?
    double currLimit = 10.2;
    // The multimeter part of the answer to CONF:ALL? on multimeter models.
    QString dmmReply = QStringLiteral("VOLT:DC,+1.2345V,AUTO,2V");
    // Vanish by itself once this many lines were received (0: never).
    int vanishAfterLines = 0;
    // Take up faultLater once this many lines were received (0: never), so a
    // separate simulator can be identified first and misbehave afterwards.
    int faultAfterLines = 0;
    FakeFault faultLater = FakeFault::None;
    // Echo every received line to stderr.
    bool logReceived = false;
};

class FakePsu {
public:
    explicit FakePsu(const FakePsuOptions& options = FakePsuOptions());
    ~FakePsu(); // stops serving and closes the pseudo-terminal

    // Opens the pseudo-terminal and starts serving; false when that fails.
    bool start();
    // The device path the program opens (the pseudo-terminal's slave side).
    QString devicePath() const;

    // Vanish is final: it returns once the pseudo-terminal is closed, and
    // later faults change nothing.
    void setFault(FakeFault fault);
    void setLatency(int ms);
    void setLoad(double ohms);
    // The multimeter part of the next answers, e.g. "VOLT:DC,+1.2345V,AUTO,2V".
    // A function command ("func:res") received later replaces it with a
    // reading of that function.
    void setDmmReply(const QString& reply);
    // Runs on the serving thread for every received line, after it was
    // recorded and before it is answered. It may call this object.
    void setLineHook(std::function<void(const QString& line)> hook);

    // Every line received so far, in order, without terminator.
    QStringList received() const;
    void clearReceived();
    int countReceived(const QString& line) const;
    // Waits (processing Qt events) until a line equal to `line` was received.
    bool waitForLine(const QString& line, int timeoutMs = 5000) const;
    // True once the pseudo-terminal has been closed by the Vanish fault.
    bool vanished() const;
    // CPU time the serving thread has used so far, in seconds: a test that
    // measures the process can leave the simulator's share out.
    double serveCpuSeconds() const;

    // The simulated output state, as the set commands left it.
    double setVoltage() const;
    double setCurrent() const;
    bool outputOn() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
