/*
 * Helpers shared by the tests, each standing on its own with no state between calls. WaitUntil
 * polls a condition while letting Qt events run, and Pace uses it to wait a fixed time without
 * freezing the event loop. Small file helpers write and read whole byte arrays and report problems
 * without stopping the test. Two measures read the process's CPU time and resident memory.
 * OrdinaryFileRights and FileSizeLimit change process-wide state in their constructor and put it
 * back in their destructor, so they must be scoped around exactly the calls that need them.
 */
#include "support/testhelpers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <sys/fsuid.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

// Lets Qt events run for up to 10 ms and then sleeps 1 ms between checks; at the deadline the
// condition is checked once more, so one met just in time still counts.
bool WaitUntil(const std::function<bool()>& cond, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!cond()) {
        if (timer.elapsed() > timeoutMs)
            return cond();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

// Waits ms milliseconds while letting events run; WaitUntil gets an extra second of slack so the
// time condition decides.
void Pace(int ms)
{
    QElapsedTimer timer;
    timer.start();
    WaitUntil([&] { return timer.elapsed() >= ms; }, ms + 1000);
}

// Focuses and clears the edit first, so the typed text replaces what was there; Return is sent
// with the given modifiers.
void TypeAndEnter(QLineEdit* edit, const QString& text, Qt::KeyboardModifiers enter)
{
    edit->setFocus();
    edit->clear();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return, enter);
}

void WriteFileBytes(const QString& path, const QByteArray& data)
{
    QFile f(path);
    // A failed open or a short write marks the test failed without stopping it.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data) != data.size())
        ADD_FAILURE() << "cannot write " << path.toStdString();
}

QByteArray ReadFileBytes(const QString& path)
{
    QFile f(path);
    // An unreadable file yields the marker "<unreadable>", so it is not mistaken for an empty
    // file.
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return f.readAll();
}

double ProcessCpuSeconds()
{
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    // Adds user and system time, each as seconds plus microseconds / 1e6.
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(use.ru_utime) + seconds(use.ru_stime);
}

long ResidentBytes()
{
    long pages = 0, resident = 0;
    // The second field of /proc/self/statm counts resident pages; it is multiplied by the page
    // size, and 0 is returned when it cannot be read.
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * ::sysconf(_SC_PAGESIZE);
}

// Only when the effective user is root are the file-system group and user ids set to 65534, group
// first; the destructor sets them back to 0.
OrdinaryFileRights::OrdinaryFileRights() : m_root(::geteuid() == 0)
{
    if (m_root) {
        ::setfsgid(65534);
        ::setfsuid(65534);
    }
}

OrdinaryFileRights::~OrdinaryFileRights()
{
    if (m_root) {
        ::setfsuid(0);
        ::setfsgid(0);
    }
}

FileSizeLimit::FileSizeLimit(long long bytes)
{
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    // The current soft and hard limits are kept so the destructor can put both back.
    m_soft = saved.rlim_cur;
    m_hard = saved.rlim_max;
    // The write is to fail, not to end the process.
    std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered to the given size; the hard limit stays.
    const rlimit limit{rlim_t(bytes), saved.rlim_max};
    EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
}

FileSizeLimit::~FileSizeLimit()
{
    const rlimit saved{rlim_t(m_soft), rlim_t(m_hard)};
    ::setrlimit(RLIMIT_FSIZE, &saved);
}
