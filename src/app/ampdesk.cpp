#include "foundation/qocommon.h"
#include "front/layoutsizes.h"
#include "front/startup.h"
#include "platform/cmdline.h"
#include "platform/desktopdpi.h"
#include "platform/termsignal.h"

#include <QApplication>
#include <QDir>
#include <QIcon>

#include <cstdio>

namespace {

// What the tallest layout needs of the screen besides its client area: its
// menu bar (some 22 pixels at 96 DPI) and, in device pixels, the title bar and
// frame that the window manager adds (25 to 40 with the usual themes).
constexpr int MenuBarAllowance = 24;
constexpr int FrameAllowance = 40;

// The icon every window carries, and the desktop entry that the desktop
// matches the windows with (it names the same icon).
void SetApplicationIdentity()
{
    QIcon icon;
    const QDir sizes(QStringLiteral(":/icons"));
    for (const QString& name : sizes.entryList(QDir::Files))
        icon.addFile(sizes.filePath(name));
    QApplication::setWindowIcon(icon);
    QGuiApplication::setDesktopFileName(QStringLiteral(AMPDESK_APP_ID));
}

} // namespace

int main(int argc, char** argv)
{
    // Before anything is written: standard output piped into a program that
    // has ended is no reason to end (the help and the version too end with
    // exit code 0).
    KeepRunningOnBrokenPipes();
    InitializeSharedState();
    SetCommandLine(ParamsFromArgv(argc, argv));
    // Answered before any application object exists, so they need no display.
    if (const auto text = InfoRequestText(FirstParam())) {
        const QByteArray bytes = text->toUtf8();
        // Both requests end with exit code 0, whether or not the text could
        // be written.
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
        std::fflush(stdout);
        return 0;
    }
    // The toolkit gets the program name only. Parameters the program does not
    // look up are ignored, not read by the toolkit, whose own options would
    // act on the windows ("-title" renames and "-geometry" places the main
    // window on X11, "-platform" can end the program).
    int toolkitArgc = 1;
    // Nothing here draws with OpenGL, yet on X11 the toolkit would load a
    // whole GL stack at start: tens of megabytes and a good part of the
    // start-up. A choice the user's environment made stands. The setting
    // stays for the whole run, as the toolkit reads it whenever a window is
    // made.
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    // The layout is in pixels and the fonts are in points: on a desktop set to
    // more than 96 DPI the text would outgrow its controls, so the whole
    // window is scaled instead, by the exact factor. Only a density the
    // desktop asks for counts. Without one the toolkit would take the
    // screen's reported size, which is rarely exactly 96 DPI: as a scale
    // (1.0008 makes every window a pixel larger and blurs every picture) or
    // for the fonts alone (which outgrow the layout again), so then both
    // keep the layout's own 96 DPI. The toolkit reads that setting once,
    // while it starts; programs started from here (the desktop's opener)
    // must not inherit it.
    //
    // A window scaled by the desktop's factor may not fit its screen (144 DPI
    // on 1080 lines would need some 1260): then it takes the largest factor
    // that fits, as a cut-off window would hide controls and rows. The
    // toolkit's global factor scales the fonts with it. A global factor that
    // the user's environment set stands.
    const int desktopDpi = platform::DesktopFontDpi();
    const bool scaled = desktopDpi > 0;
    bool fitted = false;
    if (scaled) {
        QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
        QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
        QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
            Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
        const double desktopScale = desktopDpi / 96.0;
        if (desktopScale > 1 && !qEnvironmentVariableIsSet("QT_SCALE_FACTOR")) {
            const double scale = platform::FittingScale(
                desktopScale, platform::DesktopWorkAreaHeight(),
                front::NarrowClientHeight + MenuBarAllowance, FrameAllowance);
            fitted = scale < desktopScale;
            if (fitted)
                qputenv("QT_SCALE_FACTOR", QByteArray::number(scale / desktopScale, 'g', 17));
        }
    } else {
        qputenv("QT_FONT_DPI", "96");
    }
    // A desktop that saves its session asks every program for its data; the
    // toolkit's fallback answer closes all windows then, which would end the
    // program and its link while the session goes on. The program ends with
    // the session itself (the main window's end-of-session handler). Set
    // before the application object exists, as the toolkit asks.
    QGuiApplication::setFallbackSessionManagementEnabled(false);
    QApplication app(toolkitArgc, argv);
    if (!scaled)
        qunsetenv("QT_FONT_DPI");
    if (fitted)
        qunsetenv("QT_SCALE_FACTOR");
    SetApplicationIdentity();
    return RunStartup();
}
