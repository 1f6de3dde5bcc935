#pragma once
// The configuration file without the windows: every stored setting in one
// record, read with its defaults and written in the file's key order, the
// choice of the monospace font, and the fitting of the value displays' font
// size. The timed program in its "Curve" section is timingfile's.

#include <QString>
#include <QStringList>
#include <QVector>
#include <QtGlobal>

#include <functional>

class IniFile;

// Settings that only the configuration gives (GUI thread only).
extern bool EnableComm;         // the Communication menu item may be used
extern qint32 DisplaysFontSize; // starting font size of the value displays
extern double DefaultWatt;      // stored in thousandths; nothing else uses it

namespace front {

// The value displays start from this size when the stored one is no size
// (0 or below); a larger start than MaxDisplaysFontSize gives the same fit as
// MaxDisplaysFontSize, with far fewer steps.
constexpr int DefaultDisplaysFontSize = 32;
constexpr int MaxDisplaysFontSize = 1000;

// Every value of the sections "Device" and "Program". A default-built record
// holds the defaults of reading, apart from dmmSetAuto and monospaceFont,
// whose defaults depend on the running program.
struct ConfigValues {
    // Device
    QString address;
    QString port = QStringLiteral("115200");
    bool linuxLockPort = false;
    QString initString[6];
    bool resetOnConnect = true;
    bool restoreDmmSettings = false;
    bool dmmSetAuto = false;
    qint32 dmmSetFunc = -1;
    qint32 dmmSetRange = -1;
    bool restartProgramAtEnd = false;
    bool currentFilter = false;
    bool connectAutomatically = false;
    qint32 saveMeasEvery = 10;
    qint32 graphAddEvery = 20;
    // Program
    bool taskbarVAW = false;
    bool onOutClearStat = false;
    bool dirForSN = true;
    bool enableComm = true;
    bool wideWindow = false;
    double thermCoefA = 0.001125308852122;
    double thermCoefB = 0.000234711863267;
    double thermCoefC = 8.5663516e-8;
    double defaultWatt = -1.0; // the file holds it in thousandths
    qint32 displaysFontSize = DefaultDisplaysFontSize;
    QString monospaceFont;
};

// Each key read with its value in `defaults` as the default.
ConfigValues ReadConfigValues(const IniFile& ini, const ConfigValues& defaults);
// Writes every key in the file's order: Device, Program, then the start-up
// commands at the end of Device.
void WriteConfigValues(IniFile& ini, const ConfigValues& values);

// The monospace font to use when the configuration names none: the last of
// "Noto Sans Mono", "Noto Mono", "Liberation Mono", "DejaVu Sans Mono" that
// the system has (names compared regardless of case), else `current`.
QString ChooseMonospaceFont(const QStringList& families, const QString& current);

// The fitting of a value display: from the stored size the font shrinks one
// size at a time while its pixel height plus 1 is not below the display's
// height; it never goes below 1.
struct FontFit {
    int size = 0;       // the size the displays get
    QVector<int> steps; // each size stepped to, in order
};
FontFit FitDisplayFont(int storedSize, int displayHeight,
                       const std::function<int(int size)>& pixelHeight);

// The standard-output line of the loading, without its line end:
// "32 Found Monospace Font: DejaVu Sans Mono 31 30".
QString FontReportLine(int storedSize, const QString& font, const QVector<int>& steps);

} // namespace front
