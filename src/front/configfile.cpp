#include "front/configfile.h"

#include "front/timingfile.h"
#include "platform/inifile.h"
#include "platform/numtext.h"

#include <QtGlobal>

#include <algorithm>

bool EnableComm = true;
qint32 DisplaysFontSize = front::DefaultDisplaysFontSize;
double DefaultWatt = -1.0;

namespace front {

namespace {

const QString Device = QStringLiteral("Device");
const QString Program = QStringLiteral("Program");

QString InitStringKey(int index)
{
    return QStringLiteral("InitString") + QString::number(index);
}

} // namespace

ConfigValues ReadConfigValues(const IniFile& ini, const ConfigValues& defaults)
{
    ConfigValues v;
    const ConfigValues& d = defaults;
    v.address = ini.ReadString(Device, QStringLiteral("Address"), d.address);
    v.port = ini.ReadString(Device, QStringLiteral("Port"), d.port);
    v.linuxLockPort = ini.ReadBool(Device, QStringLiteral("LinuxLockPort"), d.linuxLockPort);
    for (int i = 0; i < 6; ++i)
        v.initString[i] = ini.ReadString(Device, InitStringKey(i), d.initString[i]);
    v.resetOnConnect = ini.ReadBool(Device, QStringLiteral("ResetOnConnect"), d.resetOnConnect);
    v.restoreDmmSettings =
        ini.ReadBool(Device, QStringLiteral("RestoreDMMSettings"), d.restoreDmmSettings);
    v.dmmSetAuto = ini.ReadBool(Device, QStringLiteral("DmmSetAuto"), d.dmmSetAuto);
    v.dmmSetFunc = ini.ReadInteger(Device, QStringLiteral("DmmSetFunc"), d.dmmSetFunc);
    v.dmmSetRange = ini.ReadInteger(Device, QStringLiteral("DmmSetRange"), d.dmmSetRange);
    v.restartProgramAtEnd =
        ini.ReadBool(Device, QStringLiteral("RestartProgramAtEnd"), d.restartProgramAtEnd);
    v.currentFilter = ini.ReadBool(Device, QStringLiteral("CurrentFilter"), d.currentFilter);
    v.connectAutomatically =
        ini.ReadBool(Device, QStringLiteral("ConnectAutomatically"), d.connectAutomatically);
    v.saveMeasEvery = ini.ReadInteger(Device, QStringLiteral("SaveMeasEvery"), d.saveMeasEvery);
    v.graphAddEvery = ini.ReadInteger(Device, QStringLiteral("GraphAddEvery"), d.graphAddEvery);

    v.taskbarVAW = ini.ReadBool(Program, QStringLiteral("TaskbarVAW"), d.taskbarVAW);
    v.onOutClearStat = ini.ReadBool(Program, QStringLiteral("OnOutClearStat"), d.onOutClearStat);
    v.dirForSN = ini.ReadBool(Program, QStringLiteral("DirForSN"), d.dirForSN);
    v.enableComm = ini.ReadBool(Program, QStringLiteral("EnableComm"), d.enableComm);
    v.wideWindow = ini.ReadBool(Program, QStringLiteral("WideWindow"), d.wideWindow);
    v.thermCoefA = ini.ReadFloat(Program, QStringLiteral("ThermCoefA"), d.thermCoefA);
    v.thermCoefB = ini.ReadFloat(Program, QStringLiteral("ThermCoefB"), d.thermCoefB);
    v.thermCoefC = ini.ReadFloat(Program, QStringLiteral("ThermCoefC"), d.thermCoefC);
    v.defaultWatt =
        0.001 * ini.ReadInteger(Program, QStringLiteral("DefaultWatt"), Thousandths(d.defaultWatt));
    v.displaysFontSize =
        ini.ReadInteger(Program, QStringLiteral("DisplaysFontSize"), d.displaysFontSize);
    v.monospaceFont = ini.ReadString(Program, QStringLiteral("MonospaceFont"), d.monospaceFont);
    return v;
}

void WriteConfigValues(IniFile& ini, const ConfigValues& v)
{
    ini.WriteString(Device, QStringLiteral("Address"), v.address);
    ini.WriteString(Device, QStringLiteral("Port"), v.port);
    ini.WriteBool(Device, QStringLiteral("LinuxLockPort"), v.linuxLockPort);
    ini.WriteBool(Device, QStringLiteral("ResetOnConnect"), v.resetOnConnect);
    ini.WriteBool(Device, QStringLiteral("RestartProgramAtEnd"), v.restartProgramAtEnd);
    ini.WriteBool(Device, QStringLiteral("CurrentFilter"), v.currentFilter);
    ini.WriteBool(Device, QStringLiteral("ConnectAutomatically"), v.connectAutomatically);
    ini.WriteInteger(Device, QStringLiteral("SaveMeasEvery"), v.saveMeasEvery);
    ini.WriteInteger(Device, QStringLiteral("GraphAddEvery"), v.graphAddEvery);
    ini.WriteBool(Device, QStringLiteral("RestoreDMMSettings"), v.restoreDmmSettings);
    ini.WriteBool(Device, QStringLiteral("DmmSetAuto"), v.dmmSetAuto);
    ini.WriteInteger(Device, QStringLiteral("DmmSetFunc"), v.dmmSetFunc);
    ini.WriteInteger(Device, QStringLiteral("DmmSetRange"), v.dmmSetRange);

    ini.WriteBool(Program, QStringLiteral("TaskbarVAW"), v.taskbarVAW);
    ini.WriteBool(Program, QStringLiteral("OnOutClearStat"), v.onOutClearStat);
    ini.WriteBool(Program, QStringLiteral("DirForSN"), v.dirForSN);
    ini.WriteBool(Program, QStringLiteral("EnableComm"), v.enableComm);
    ini.WriteBool(Program, QStringLiteral("WideWindow"), v.wideWindow);
    ini.WriteString(Program, QStringLiteral("MonospaceFont"), v.monospaceFont);
    ini.WriteInteger(Program, QStringLiteral("DisplaysFontSize"), v.displaysFontSize);
    ini.WriteInteger(Program, QStringLiteral("DefaultWatt"), Thousandths(v.defaultWatt));
    ini.WriteFloat(Program, QStringLiteral("ThermCoefA"), v.thermCoefA);
    ini.WriteFloat(Program, QStringLiteral("ThermCoefB"), v.thermCoefB);
    ini.WriteFloat(Program, QStringLiteral("ThermCoefC"), v.thermCoefC);

    for (int i = 0; i < 6; ++i)
        ini.WriteString(Device, InitStringKey(i), v.initString[i]);
}

QString ChooseMonospaceFont(const QStringList& families, const QString& current)
{
    static const QString candidates[] = {
        QStringLiteral("Noto Sans Mono"), QStringLiteral("Noto Mono"),
        QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Sans Mono")};
    QString chosen = current;
    for (const QString& candidate : candidates) {
        if (families.contains(candidate, Qt::CaseInsensitive))
            chosen = candidate;
    }
    return chosen;
}

FontFit FitDisplayFont(int storedSize, int displayHeight,
                       const std::function<int(int size)>& pixelHeight)
{
    FontFit fit;
    fit.size = storedSize < 1 ? DefaultDisplaysFontSize : std::min(storedSize, MaxDisplaysFontSize);
    while (fit.size > 1 && pixelHeight(fit.size) + 1 >= displayHeight) {
        --fit.size;
        fit.steps.append(fit.size);
    }
    return fit;
}

QString FontReportLine(int storedSize, const QString& font, const QVector<int>& steps)
{
    QString line = QString::number(storedSize) + QStringLiteral(" Found Monospace Font: ") + font;
    for (int size : steps)
        line += QLatin1Char(' ') + QString::number(size);
    return line;
}

} // namespace front
