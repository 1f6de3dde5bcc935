/*
 * Holds the settings that live outside the record and maps the ConfigValues record to the INI
 * file. ForEachKey names each section, key and field once. The Read or Write overload chosen by
 * the field's type does the work, so one list serves both loading and saving. The file also picks
 * the monospace font, shrinks the display font until it fits, and formats the report line of that
 * fitting.
 */
#include "front/configfile.h"

#include "front/timingfile.h"
#include "platform/inifile.h"
#include "platform/numtext.h"

#include <QtGlobal>

#include <algorithm>

bool EnableComm = true;
qint32 DisplaysFontSize = front::DefaultDisplaysFontSize;
// Matches the defaultWatt default in ConfigValues.
double DefaultWatt = -1.0;

namespace front {

namespace {

// Section names shared by every visit in ForEachKey.
const QString Device = QStringLiteral("Device");
const QString Program = QStringLiteral("Program");

// Gives "InitString0" through "InitString5" for indexes 0 to 5.
QString InitStringKey(int index)
{
    return QStringLiteral("InitString") + QString::number(index);
}

// A value the file holds as an integer count of thousandths.
template <typename Value>
struct InThousandths {
    // A reference, so that reading writes straight into the record's field.
    Value& value;
};

// Value is deduced from the field. A const record (the write path) gives InThousandths<const
// double>, which matches the Write overload; a non-const record gives the Read overload.
template <typename Value>
InThousandths<Value> AsThousandths(Value& value)
{
    return {value};
}

// Every key with the value that holds it, in the file's order: Device, then
// Program, then the start-up commands, which a save appends to Device. The
// type of the value decides how the key is read and written; reading and
// writing both go through this one list.
template <typename Values, typename Visit>
void ForEachKey(Values& v, Visit&& visit)
{
    visit(Device, QStringLiteral("Address"), v.address);
    visit(Device, QStringLiteral("Port"), v.port);
    visit(Device, QStringLiteral("LinuxLockPort"), v.linuxLockPort);
    visit(Device, QStringLiteral("ResetOnConnect"), v.resetOnConnect);
    visit(Device, QStringLiteral("RestartProgramAtEnd"), v.restartProgramAtEnd);
    visit(Device, QStringLiteral("CurrentFilter"), v.currentFilter);
    visit(Device, QStringLiteral("ConnectAutomatically"), v.connectAutomatically);
    visit(Device, QStringLiteral("SaveMeasEvery"), v.saveMeasEvery);
    visit(Device, QStringLiteral("GraphAddEvery"), v.graphAddEvery);
    visit(Device, QStringLiteral("RestoreDMMSettings"), v.restoreDmmSettings);
    visit(Device, QStringLiteral("DmmSetAuto"), v.dmmSetAuto);
    visit(Device, QStringLiteral("DmmSetFunc"), v.dmmSetFunc);
    visit(Device, QStringLiteral("DmmSetRange"), v.dmmSetRange);

    visit(Program, QStringLiteral("TaskbarVAW"), v.taskbarVAW);
    visit(Program, QStringLiteral("OnOutClearStat"), v.onOutClearStat);
    visit(Program, QStringLiteral("DirForSN"), v.dirForSN);
    visit(Program, QStringLiteral("EnableComm"), v.enableComm);
    visit(Program, QStringLiteral("WideWindow"), v.wideWindow);
    visit(Program, QStringLiteral("MonospaceFont"), v.monospaceFont);
    visit(Program, QStringLiteral("DisplaysFontSize"), v.displaysFontSize);
    visit(Program, QStringLiteral("DefaultWatt"), AsThousandths(v.defaultWatt));
    visit(Program, QStringLiteral("ThermCoefA"), v.thermCoefA);
    visit(Program, QStringLiteral("ThermCoefB"), v.thermCoefB);
    visit(Program, QStringLiteral("ThermCoefC"), v.thermCoefC);

    // The six start-up commands come last, so a save puts them after the Program keys even though
    // they belong to Device.
    for (int i = 0; i < 6; ++i)
        visit(Device, InitStringKey(i), v.initString[i]);
}

// Each read takes the value it replaces as the default.
void Read(const IniFile& ini, const QString& section, const QString& key, QString& value)
{
    // A missing key leaves the value as it was, because the current value is passed as the
    // default.
    value = ini.ReadString(section, key, value);
}

void Read(const IniFile& ini, const QString& section, const QString& key, bool& value)
{
    value = ini.ReadBool(section, key, value);
}

void Read(const IniFile& ini, const QString& section, const QString& key, qint32& value)
{
    value = ini.ReadInteger(section, key, value);
}

void Read(const IniFile& ini, const QString& section, const QString& key, double& value)
{
    value = ini.ReadFloat(section, key, value);
}

// Written to the nearest thousandth: a value read as n thousandths is
// written back as n, where a truncated product (4.007 x 1000 is
// 4006.9999999999995) would lose one at every save.
void Read(const IniFile& ini, const QString& section, const QString& key,
          InThousandths<double> value)
{
    // Example: a current value of 4.007 is offered as the default 4007. Reading 4007 gives 0.001 x
    // 4007 again, so a round trip keeps the same thousandths.
    value.value = 0.001 * ini.ReadInteger(section, key, NearestThousandths(value.value));
}

void Write(IniFile& ini, const QString& section, const QString& key, const QString& value)
{
    ini.WriteString(section, key, value);
}

void Write(IniFile& ini, const QString& section, const QString& key, bool value)
{
    ini.WriteBool(section, key, value);
}

void Write(IniFile& ini, const QString& section, const QString& key, qint32 value)
{
    ini.WriteInteger(section, key, value);
}

void Write(IniFile& ini, const QString& section, const QString& key, double value)
{
    ini.WriteFloat(section, key, value);
}

void Write(IniFile& ini, const QString& section, const QString& key,
           InThousandths<const double> value)
{
    // Example: 4.007 is written as 4007, not as the truncated 4006.
    ini.WriteInteger(section, key, NearestThousandths(value.value));
}

} // namespace

ConfigValues ReadConfigValues(const IniFile& ini, const ConfigValues& defaults)
{
    // Start from the defaults so that every key absent from the file keeps its default.
    ConfigValues v = defaults;
    // auto&& lets the temporary InThousandths wrapper bind; overload resolution on its type picks
    // the thousandths reader.
    ForEachKey(v, [&ini](const QString& section, const QString& key, auto&& value) {
        Read(ini, section, key, value);
    });
    return v;
}

void WriteConfigValues(IniFile& ini, const ConfigValues& v)
{
    // Since v is const, every field reaches Write as const, and defaultWatt arrives as
    // InThousandths<const double>.
    ForEachKey(v, [&ini](const QString& section, const QString& key, const auto& value) {
        Write(ini, section, key, value);
    });
}

QString ChooseMonospaceFont(const QStringList& families, const QString& current)
{
    static const QString candidates[] = {
        QStringLiteral("Noto Sans Mono"), QStringLiteral("Noto Mono"),
        QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Sans Mono")};
    // The loop does not stop at the first hit, so a later candidate overrides an earlier one.
    // Example: a system with both Noto Mono and DejaVu Sans Mono gives "DejaVu Sans Mono", spelled
    // as in the list and not as the system spells it.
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
    // Example: stored 0 or -5 starts at 32; stored 5000 starts at 1000.
    fit.size = storedSize < 1 ? DefaultDisplaysFontSize : std::min(storedSize, MaxDisplaysFontSize);
    // Example: a display 40 high with pixel heights 42 at 32, 40 at 31 and 38 at 30 steps to 31,
    // then 30, and stops there, with steps {31, 30}. Size 1 is kept even if it still does not fit.
    while (fit.size > 1 && pixelHeight(fit.size) + 1 >= displayHeight) {
        --fit.size;
        fit.steps.append(fit.size);
    }
    return fit;
}

QString FontReportLine(int storedSize, const QString& font, const QVector<int>& steps)
{
    QString line = QString::number(storedSize) + QStringLiteral(" Found Monospace Font: ") + font;
    // Each size stepped to is appended after a space, in the order it was tried.
    for (int size : steps)
        line += QLatin1Char(' ') + QString::number(size);
    return line;
}

} // namespace front
