// Test main of every suite: an offscreen application (unless the caller chose
// a platform) with the shared state at its start values, and a home folder of
// its own, so that nothing a test saves lands in the user's home. A runtime
// folder of its own as well (made private, as the toolkit wants it): without
// one the toolkit warns at every start, the programs that the tests start
// included, and the warnings hide real ones.
#include "foundation/qocommon.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    if (!home.isValid()) {
        std::fprintf(stderr, "no temporary home folder: %s\n", qPrintable(home.errorString()));
        return 1;
    }
    qputenv("HOME", QFile::encodeName(home.path()));
    QTemporaryDir runtime;
    if (!runtime.isValid()) {
        std::fprintf(stderr, "no temporary runtime folder: %s\n",
                     qPrintable(runtime.errorString()));
        return 1;
    }
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    InitializeSharedState();
    return RUN_ALL_TESTS();
}
