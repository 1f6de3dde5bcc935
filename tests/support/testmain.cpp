// Test main of every suite: an offscreen application (unless the caller chose
// a platform) with the shared state at its start values.
#include "foundation/qocommon.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    InitializeSharedState();
    return RUN_ALL_TESTS();
}
