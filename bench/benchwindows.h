#pragma once
// What the window benchmarks start with: the --calls option, the offscreen
// platform unless another one is chosen, and the three windows as start-up
// makes them, the main window shown.

#include "comm/psucomf.h"
#include "front/psufrontpf.h"
#include "graph/ngraff.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

// The N of "--calls N", or `fallback`. Call before the application exists.
inline int BenchCalls(int argc, char** argv, int fallback)
{
    int calls = fallback;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--calls") == 0)
            calls = std::max(1, std::atoi(argv[i + 1]));
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return calls;
}

struct BenchWindows {
    BenchWindows()
    {
        PsuFrontpF = &window;
        psucomf = &comm;
        NgrafF = &graph;
        window.show();
        QCoreApplication::processEvents();
    }
    ~BenchWindows()
    {
        PsuFrontpF = nullptr;
        psucomf = nullptr;
        NgrafF = nullptr;
    }

    TPsuFrontpF window;
    Tpsucomf comm;
    TNgrafF graph;
};

inline double MillisSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// Times calls and the event-loop pass after each (the layout and repaint
// that the call leaves behind).
class CallFigures {
public:
    template <typename Call>
    void Time(Call&& call)
    {
        const auto start = std::chrono::steady_clock::now();
        call();
        const double ms = MillisSince(start);
        const auto passStart = std::chrono::steady_clock::now();
        QCoreApplication::processEvents();
        m_passSum += MillisSince(passStart);
        m_callSum += ms;
        m_maxCall = std::max(m_maxCall, ms);
        ++m_count;
    }

    double MeanCall() const { return m_count ? m_callSum / m_count : 0; }
    double MaxCall() const { return m_maxCall; }
    double MeanPass() const { return m_count ? m_passSum / m_count : 0; }

private:
    double m_callSum = 0;
    double m_maxCall = 0;
    double m_passSum = 0;
    int m_count = 0;
};
