#include "foundation/qocommon.h"
#include "front/startup.h"
#include "platform/cmdline.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    InitializeSharedState();
    SetCommandLine(ParamsFromArgv(argc, argv));
    // Answered before any application object exists, so they need no display.
    if (const auto text = InfoRequestText(FirstParam())) {
        const QByteArray bytes = text->toUtf8();
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    QApplication app(argc, argv);
    return RunStartup();
}
