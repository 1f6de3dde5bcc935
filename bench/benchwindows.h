#pragma once
// What the window benchmarks start with: the --calls option, the offscreen
// platform unless another one is chosen, and the three windows as start-up
// makes them, the main window shown.

#include "front/psufrontpf.h"
#include "graph/ngraff.h"
#include "link/psucomf.h"

#include <QCoreApplication>

#include <algorithm>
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
