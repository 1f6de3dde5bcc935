// The configuration file: loaded once at start-up, saved when the user asks
// from the communication window.
#include "front/psufrontpf.h"

#include "comm/psucomf.h"
#include "foundation/msgcodes.h"
#include "foundation/msgwu.h"
#include "foundation/qocommon.h"
#include "foundation/qopaths.h"
#include "front/configfile.h"
#include "front/qofront.h"
#include "front/timingfile.h"
#include "front/widgetprops.h"
#include "platform/inifile.h"
#include "platform/tickclock.h"

#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>

#include <cstdio>

using namespace front;

namespace {

void SetFontFamily(QWidget* widget, const QString& family)
{
    QFont font = widget->font();
    font.setFamily(family);
    widget->setFont(font);
}

void SetFontSize(QWidget* widget, int size)
{
    QFont font = widget->font();
    font.setPointSize(size);
    widget->setFont(font);
}

void WriteStandardOutputLine(const QString& line)
{
    const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

} // namespace

void TPsuFrontpF::LoadConfiguration()
{
    // A folder that cannot be made shows up when the configuration is saved.
    QDir().mkpath(ConfigDir);
    selprgmn->setText(QStringLiteral("Program loaded from Quolt configuration..."));

    const IniFile ini(ConfigDir + IniFileName);
    ConfigValues defaults;
    defaults.dmmSetAuto = DmmAutoShown;
    defaults.monospaceFont = ChooseMonospaceFont(QFontDatabase().families(), MonospaceFont);
    const ConfigValues v = ReadConfigValues(ini, defaults);

    if (psucomf) {
        psucomf->hoste->setText(v.address);
        psucomf->porte->setText(v.port);
        psucomf->RestoreDmmSetMN->setChecked(v.restoreDmmSettings);
        psucomf->prgrestartmn->setChecked(v.restartProgramAtEnd);
        psucomf->autoconnectmn->setChecked(v.connectAutomatically);
    }
    LinuxLockPort = v.linuxLockPort;
    for (int i = 0; i < 6; ++i)
        InitString[i] = v.initString[i];
    ResetOnConnect = v.resetOnConnect;
    SavedDmmAuto = v.dmmSetAuto;
    SavedDmmFunction = v.dmmSetFunc;
    SavedDmmRange = v.dmmSetRange;
    cur_filter_mn->setChecked(v.currentFilter);
    CurrentFilter = cur_filter_mn->isChecked();
    SaveMeasEvery = v.saveMeasEvery;
    GraphAddEvery = v.graphAddEvery;

    vatittlemn->setChecked(v.taskbarVAW);
    OnOutpuClearStatMN->setChecked(v.onOutClearStat);
    DirForSN = v.dirForSN;
    EnableComm = v.enableComm;
    // Posted: the window switches when it next handles its messages.
    if (v.wideWindow)
        PostMessage(MainHandle, FrontMsg, fmWideLayout, 0);
    ThermCoefA = v.thermCoefA;
    ThermCoefB = v.thermCoefB;
    ThermCoefC = v.thermCoefC;
    DefaultWatt = v.defaultWatt;
    DisplaysFontSize = v.displaysFontSize;
    MonospaceFont = v.monospaceFont;

    // Without a file the grid keeps its rows; the timing file stays the one
    // it was. A file without a program (written by hand or by another
    // program) leaves the program as no file would: read as it stands, its
    // missing rows would make a program of -0.001 V and -0.001 A.
    if (ini.FileRead()) {
        if (ini.HasSection(CurveSection))
            ShowCurveSection(ini);
        frontstb->showMessage(QStringLiteral(" Loaded configuration: ") + IniFileName);
    } else if (ini.ReadErrorCode() != 0) {
        // The settings start from their defaults; a save would not replace
        // the file it could not read.
        frontstb->showMessage(QLatin1Char(' ') + ini.ReadErrorMessage());
    }
    EvaluateProgram();

    commmn->setEnabled(EnableComm);
    ApplyDisplayFonts();
}

void TPsuFrontpF::ApplyDisplayFonts()
{
    QWidget* const named[] = {psustatusl, sruntime, psuinfost, frontstb, statv,
                              stata,      statr,    statp,     statDMM};
    for (QWidget* widget : named)
        SetFontFamily(widget, MonospaceFont);
    if (psucomf)
        SetFontFamily(psucomf->LogMemo, MonospaceFont);

    QFont font = stata->font();
    const FontFit fit = FitDisplayFont(DisplaysFontSize, stata->height(), [&font](int size) {
        font.setPointSize(size);
        return QFontInfo(font).pixelSize();
    });
    for (QWidget* display : {stata, statv, statr, statp})
        SetFontSize(display, fit.size);
    WriteStandardOutputLine(FontReportLine(DisplaysFontSize, MonospaceFont, fit.steps));
}

void TPsuFrontpF::SaveConfiguration()
{
    // A grid that cannot be read has been reported; nothing is written.
    if (!ReadStepTable())
        return;
    const QString path = ConfigDir + IniFileName;
    // The folder is made by the save itself, which reports when it cannot.
    QDir().mkpath(ConfigDir);
    IniFile ini(path);

    // What no window holds keeps the value the file has.
    ConfigValues v = ReadConfigValues(ini, ConfigValues());
    if (psucomf) {
        v.address = psucomf->hoste->text();
        v.port = psucomf->porte->text();
        v.restoreDmmSettings = psucomf->RestoreDmmSetMN->isChecked();
        v.restartProgramAtEnd = psucomf->prgrestartmn->isChecked();
        v.connectAutomatically = psucomf->autoconnectmn->isChecked();
    }
    v.linuxLockPort = LinuxLockPort;
    for (int i = 0; i < 6; ++i)
        v.initString[i] = InitString[i];
    v.resetOnConnect = ResetOnConnect;
    v.currentFilter = cur_filter_mn->isChecked();
    v.saveMeasEvery = SaveMeasEvery;
    v.graphAddEvery = GraphAddEvery;
    // Until an instrument has reported to the multimeter panel, its groups
    // show only their start state, and the settings to restore go back as
    // they were read.
    if (m_dmmPanelReported) {
        v.dmmSetAuto = DmmAutoShown;
        v.dmmSetFunc = dmmFuncRG->itemIndex();
        v.dmmSetRange = dmmRangRG->itemIndex();
    } else {
        v.dmmSetAuto = SavedDmmAuto;
        v.dmmSetFunc = SavedDmmFunction;
        v.dmmSetRange = SavedDmmRange;
    }
    v.taskbarVAW = vatittlemn->isChecked();
    v.onOutClearStat = OnOutpuClearStatMN->isChecked();
    v.dirForSN = DirForSN;
    v.enableComm = EnableComm;
    v.wideWindow = WideLayout;
    v.monospaceFont = MonospaceFont;
    v.displaysFontSize = DisplaysFontSize;
    v.defaultWatt = DefaultWatt;
    v.thermCoefA = ThermCoefA;
    v.thermCoefB = ThermCoefB;
    v.thermCoefC = ThermCoefC;
    WriteConfigValues(ini, v);
    WriteCurveSection(ini, StepTable, GridRowCount(vacurvesg));

    if (!ini.UpdateFile()) {
        ShowMsgBox(ini.ErrorMessage());
        return;
    }
    frontstb->showMessage(QStringLiteral(" Saved configuration: ") + IniFileName);
    frontstb->repaint();
    SleepMs(10);
}
