// Cost of one console entry in the communication window once the console is
// full (700 lines and more), including the repaint the entry causes: the
// mean and the slowest entry, and how many entries per second that allows.
// The link's detailed logging delivers about a dozen entries per second.
//
//   console_append [--entries N]

#include "comm/psucomf.h"
#include "foundation/qocommon.h"
#include "platform/numtext.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

int main(int argc, char** argv)
{
    int entries = 2000;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--entries") == 0)
            entries = std::max(1, std::atoi(argv[i + 1]));
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InitializeSharedState();

    Tpsucomf window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        std::fprintf(stderr, "the window was not shown\n");
        return 1;
    }
    // An entry of the detailed log: the reply and the numbers read from it.
    const QString entry = QStringLiteral(
        "0\t12.000,1.500,18.000,OFF,OFF,OFF,1,VOLT:DC,+1.2345V,AUTO,2V 12.00 1.50 18.00 65");
    for (int i = 0; i < 800; ++i)
        window.AddLogLine(entry);
    QCoreApplication::processEvents();

    std::vector<qint64> costs;
    costs.reserve(entries);
    QElapsedTimer timer;
    for (int i = 0; i < entries; ++i) {
        timer.start();
        window.AddLogLine(entry);
        QCoreApplication::processEvents(); // layout and paint of the entry
        costs.push_back(timer.nsecsElapsed());
    }
    qint64 total = 0;
    for (qint64 c : costs)
        total += c;
    const double meanUs = double(total) / entries / 1000.0;
    const double maxUs = double(*std::max_element(costs.begin(), costs.end())) / 1000.0;
    std::printf("%s\n", Format(QStringLiteral("console lines %d, entries %d"),
                               {window.ConsoleLineCount(), entries})
                            .toUtf8()
                            .constData());
    std::printf("%s\n", Format(QStringLiteral("per entry: mean %.1f us, slowest %.1f us, "
                                              "%.0f entries/s"),
                               {meanUs, maxUs, 1e6 / meanUs})
                            .toUtf8()
                            .constData());
    return 0;
}
