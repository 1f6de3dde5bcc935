// Cadence of the link thread against the simulated instrument: measurements
// per second, the spread of the interval between measurement starts, the
// process's CPU time per measurement and, with the simulator in this
// process, the time from the query reaching the instrument to the link
// having the reading (the main window gets those that are not shown with
// the next shown one).
//
//   link_cadence [--seconds N] [--fake-psu PROGRAM]
//
// By default the simulator serves on a thread of this process, so its CPU
// time is part of the figure. With --fake-psu the simulator program runs as a
// separate process and only the program's own side is counted.

#include "fakepsu/fakepsu.h"
#include "foundation/msgcodes.h"
#include "foundation/qocommon.h"
#include "link/publishedreadings.h"
#include "link/qonet.h"
#include "platform/numtext.h"
#include "platform/tickclock.h"
#include "platform/windowmessages.h"
#include "support/testhelpers.h"

#include <QApplication>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// Stands in for the main window and the communication window: keeps the
// interval of every fmProcessReading and ends the link on cmDisconnect.
class Sink : public QObject {
public:
    Sink() : handle(RegisterWindow(this)) {}
    ~Sink() override { UnregisterWindow(handle); }
    WindowHandle handle;
    std::vector<qint64> intervals;
    std::vector<qint64> readingTicks; // when the link had each reading
    bool identified = false;
    bool disconnected = false;

protected:
    void customEvent(QEvent* event) override
    {
        auto* m = static_cast<WindowMessage*>(event);
        if (m->msg() == FrontMsg && m->wparam() == fmProcessReading) {
            // Taken as the main window takes it.
            PublishedReading reading;
            intervals.push_back(m->lparam());
            readingTicks.push_back(TakePublishedReading(reading) ? reading.tick : TickCount64());
        }
        else if (m->msg() == FrontMsg && m->wparam() == fmIdentified)
            identified = true;
        else if (m->msg() == CommMsg && m->wparam() == cmFlushConsole)
            ConsoleBuffer.clear();
        else if (m->msg() == CommMsg && m->wparam() == cmDisconnect) {
            disconnected = true;
            TerminateLink();
        }
    }
};

qint64 percentile(std::vector<qint64> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t at = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    return v[at];
}

// The simulator as a separate process: it prints its device path first.
class ExternalFake {
public:
    bool start(const QString& program, const QString& model, int latencyMs)
    {
        m_process.start(program, {QStringLiteral("--model"), model, QStringLiteral("--latency"),
                                  Format(QStringLiteral("%d"), {latencyMs})});
        if (!m_process.waitForStarted(5000) || !m_process.waitForReadyRead(5000))
            return false;
        m_device = QString::fromLocal8Bit(m_process.readLine()).trimmed();
        return !m_device.isEmpty();
    }
    ~ExternalFake()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(3000))
            m_process.kill();
    }
    QString device() const { return m_device; }

private:
    QProcess m_process;
    QString m_device;
};

// paused: automatic measuring off, so every turn is a fetch and an idle sleep;
// shows what the loop costs before any measurement.
void runCase(const QString& model, int latencyMs, int seconds, const QString& fakeProgram,
             bool paused = false)
{
    std::unique_ptr<FakePsu> inProcess;
    std::unique_ptr<ExternalFake> external;
    QString device;
    if (fakeProgram.isEmpty()) {
        FakePsuOptions options;
        options.model = model;
        options.latencyMs = latencyMs;
        inProcess = std::make_unique<FakePsu>(options);
        if (!inProcess->start()) {
            std::printf("%s: the simulator did not start\n", qPrintable(model));
            return;
        }
        device = inProcess->devicePath();
    } else {
        external = std::make_unique<ExternalFake>();
        if (!external->start(fakeProgram, model, latencyMs)) {
            std::printf("%s: %s did not start\n", qPrintable(model), qPrintable(fakeProgram));
            return;
        }
        device = external->device();
    }

    // When each measurement query reached the instrument (its serving thread).
    std::mutex queryMutex;
    std::vector<qint64> queryTicks;
    if (inProcess) {
        inProcess->setLineHook([&](const QString& line) {
            if (line.startsWith(QLatin1String("MEAS:ALL:INFO?"))) {
                std::lock_guard<std::mutex> lock(queryMutex);
                queryTicks.push_back(TickCount64());
            }
        });
    }

    Sink mainSink;
    Sink commSink;
    MainHandle = mainSink.handle;
    CommHandle = commSink.handle;
    RecvTimeout = 1000;
    MeasurePaused = paused;
    StartLink(device, QStringLiteral("115200"));
    if (!WaitUntil([&] { return mainSink.identified || commSink.disconnected; }, 10000)
        || !mainSink.identified) {
        std::printf("%s: not identified\n", qPrintable(model));
        WaitForLinkThreadsToEnd(5000);
        return;
    }

    // Count from the first measurement on, so identification is left out.
    if (!paused)
        WaitUntil([&] { return !mainSink.intervals.empty(); }, 5000);
    mainSink.intervals.clear();
    mainSink.readingTicks.clear();
    // A real event loop, as in the program: the GUI thread sleeps until the
    // link hands it a fetch or a post, so its answer time is not a poll's.
    const double cpuStart = ProcessCpuSeconds();
    const qint64 start = TickCount64();
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    const double cpu = ProcessCpuSeconds() - cpuStart;
    const double elapsed = double(TickCount64() - start) / 1000.0;
    const std::vector<qint64> intervals = mainSink.intervals;

    WaitForLinkThreadsToEnd(5000);
    if (inProcess)
        inProcess->setLineHook({});
    // Each reading against the last query before it.
    std::vector<qint64> replyTimes;
    {
        std::lock_guard<std::mutex> lock(queryMutex);
        for (qint64 at : mainSink.readingTicks) {
            const auto query = std::upper_bound(queryTicks.begin(), queryTicks.end(), at);
            if (query != queryTicks.begin())
                replyTimes.push_back(at - *(query - 1));
        }
    }
    MainHandle = 0;
    CommHandle = 0;

    MeasurePaused = false;
    if (paused) {
        std::printf("%-8s measuring paused: CPU %.2f ms per second of idle turns\n",
                    qPrintable(model), cpu * 1000.0 / elapsed);
        std::fflush(stdout);
        return;
    }
    const size_t n = intervals.size();
    std::printf("%-8s latency %2d ms: %5.2f measurements/s, interval median %3lld ms, "
                "p99 %3lld ms, max %4lld ms, CPU %.3f ms/measurement (%zu in %.1f s)\n",
                qPrintable(model), latencyMs, double(n) / elapsed,
                static_cast<long long>(percentile(intervals, 0.5)),
                static_cast<long long>(percentile(intervals, 0.99)),
                static_cast<long long>(percentile(intervals, 1.0)),
                n ? cpu * 1000.0 / double(n) : 0.0, n, elapsed);
    if (!replyTimes.empty())
        std::printf("%-8s latency %2d ms: query to reading median %lld ms, p99 %lld ms\n",
                    qPrintable(model), latencyMs,
                    static_cast<long long>(percentile(replyTimes, 0.5)),
                    static_cast<long long>(percentile(replyTimes, 0.99)));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InitializeSharedState();

    int seconds = 20;
    QString fakeProgram;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--seconds"))
            seconds = std::max(1, StrToIntDef(args[i + 1], seconds));
        else if (args[i] == QLatin1String("--fake-psu"))
            fakeProgram = args[i + 1];
    }
    std::printf("link cadence, %d s per case, simulator %s\n", seconds,
                fakeProgram.isEmpty() ? "in this process (its CPU time included)"
                                      : "in its own process (its CPU time not included)");
    for (const char* model : {"SPE6103", "SPM3103"}) {
        for (int latency : {0, 15})
            runCase(QString::fromLatin1(model), latency, seconds, fakeProgram);
    }
    runCase(QStringLiteral("SPE6103"), 0, seconds, fakeProgram, true);
    return 0;
}
