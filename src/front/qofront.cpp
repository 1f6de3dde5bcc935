#include "front/qofront.h"

#include "front/widgetprops.h"

#include <QApplication>
#include <QPalette>

// The start picture lives in the resources of ampdesk_core, a static library,
// whose list of resources the linker would otherwise leave out. They are
// registered with this unit, before any window exists.
static int RegisterEmbeddedPicture()
{
    Q_INIT_RESOURCE(ampdesk);
    return 0;
}
[[maybe_unused]] static const int EmbeddedPictureRegistered = RegisterEmbeddedPicture();

const QString MarkerText = QString::fromUtf8("\xE2\x9A\xA0\n");

bool WideLayout = false;
qint32 WideWidth = 999;
qint32 WideHeight = 580;
QString TimingFileName;
bool FrontShown = false;
qint64 StatCount = 0;
qint64 StatOhmCount = 0;
qint64 StatStartTick = 0;
bool StatPaused = false;
bool StatClearPending = false;
qint32 LastStatusWord = 0;
bool OutputShownOn = false;
qint32 LastCommTime = 0;
bool BarsSetByCode = false;
double SlowBaseVoltage = 0;
double SlowBaseCurrent = 0;
double SlowStepVoltage = 0;
double SlowStepCurrent = 0;
double SlowMadeVoltage = 0;
double SlowMadeCurrent = 0;
qint64 NextFlushTick = 0;
qint64 LastLogTick = 0;
bool ProgramFinished = false;
qint32 LastActivatedLine = 0;
qint32 SavedDmmFunction = -1;
qint32 SavedDmmRange = -1;
bool SavedDmmAuto = false;

double ColorLuminance(TColor color)
{
    const double red = color & 0xFF;
    const double green = (color >> 8) & 0xFF;
    const double blue = (color >> 16) & 0xFF;
    return 0.3 * red + 0.59 * green + 0.11 * blue;
}

bool IsDarkTheme()
{
    const QPalette palette = QApplication::palette();
    return ColorLuminance(FromQColor(palette.color(QPalette::Window)))
           < ColorLuminance(FromQColor(palette.color(QPalette::WindowText)));
}
