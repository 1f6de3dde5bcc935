// Timing files: the timed program saved to, saved under a new name in and
// loaded from a file of its own.
#include "front/psufrontpf.h"

#include "foundation/msgwu.h"
#include "foundation/qopaths.h"
#include "front/qofront.h"
#include "front/steptable.h"
#include "front/timingfile.h"
#include "front/widgetprops.h"
#include "platform/inifile.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

using namespace front;

namespace {

QString FileNameOf(const QString& path)
{
    return QFileInfo(path).fileName();
}

} // namespace

// Made at first use; each show of the window sends them back to DataDir.
QFileDialog* TPsuFrontpF::TimingDialog(bool save)
{
    // On a new account the folder is not there yet, and a dialog sent to a
    // missing folder starts in the working folder instead, where a program
    // could be saved unnoticed.
    QDir().mkpath(DataDir);
    QFileDialog*& dialog = save ? SaveDialog1 : OpenDialog1;
    if (!dialog) {
        dialog = new QFileDialog(this);
        dialog->setObjectName(save ? QStringLiteral("SaveDialog1") : QStringLiteral("OpenDialog1"));
        dialog->setNameFilters(
            {QStringLiteral("timing (*.time)"), QStringLiteral("all files (*.*)")});
        dialog->setDirectory(DataDir);
        if (save) {
            dialog->setAcceptMode(QFileDialog::AcceptSave);
            dialog->setFileMode(QFileDialog::AnyFile);
            // The window asks its own question, after the extension rule.
            dialog->setOption(QFileDialog::DontConfirmOverwrite);
        } else {
            dialog->setAcceptMode(QFileDialog::AcceptOpen);
            dialog->setFileMode(QFileDialog::ExistingFile);
        }
    }
    return dialog;
}

// The grid takes the section's rows: row i of the table and the grid for
// each step row up to the last used one, and at least two step rows.
void TPsuFrontpF::ShowCurveSection(const IniFile& ini)
{
    SetGridRowCount(vacurvesg, MaxStepGridRows);
    const int last = ReadCurveSection(ini, StepTable);
    SetGridRowCount(vacurvesg, last + 1);
    RenumberSteps();
}

bool TPsuFrontpF::WriteTimingFile(const QString& path)
{
    IniFile ini(path);
    WriteCurveSection(ini, StepTable, GridRowCount(vacurvesg));
    if (!ini.UpdateFile()) {
        ShowMsgBox(ini.ErrorMessage());
        return false;
    }
    return true;
}

void TPsuFrontpF::savetimesmnClick()
{
    if (!ReadStepTable())
        return;
    QDir().mkpath(DataDir);
    if (!WriteTimingFile(TimingFileName))
        return;
    frontstb->showMessage(QStringLiteral(" Saved profile: ") + FileNameOf(TimingFileName));
}

void TPsuFrontpF::saveasmnClick()
{
    frontstb->showMessage(QStringLiteral(" Aborted "));
    QFileDialog* dialog = TimingDialog(true);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return;
    const QString path = WithTimingExtension(dialog->selectedFiles().first());
    if (QFileInfo::exists(path)) {
        QMessageBox question(QMessageBox::Question, QStringLiteral("Warning - file exists!"),
                             QStringLiteral("Do you want to overwrite existing file?\n\n") + path,
                             QMessageBox::Yes | QMessageBox::No, this);
        question.setTextFormat(Qt::PlainText);
        if (question.exec() != QMessageBox::Yes)
            return;
    }
    // The program is the new file's only once it has been written there.
    if (!ReadStepTable() || !WriteTimingFile(path))
        return;
    TimingFileName = path;
    selprgmn->setText(FileNameOf(path));
    frontstb->showMessage(QStringLiteral(" Saved profile: ") + FileNameOf(path));
}

void TPsuFrontpF::readtimingmnClick()
{
    QFileDialog* dialog = TimingDialog(false);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return;
    const QString path = dialog->selectedFiles().first();
    const IniFile ini(path);
    // A file that is there but cannot be read would leave an empty program
    // in place of the grid's.
    if (ini.ReadErrorCode() != 0) {
        ShowMsgBox(ini.ReadErrorMessage());
        return;
    }
    TimingFileName = path;
    tabInfo->setCurrentWidget(Tabcurve);
    QDir().mkpath(DataDir);
    selprgmn->setText(FileNameOf(path));
    ShowCurveSection(ini);
    if (ProgramRunning) {
        // The program runs on with the new table: the step its clock is in
        // is the one applied, even where it keeps its row number.
        LastActivatedLine = -1;
        EvaluateProgram();
    } else {
        // A load changes nothing at the supply, and so nothing in the set
        // values: they stay what the supply was last sent.
        RunProgramEvaluation(false, false);
    }
    frontstb->showMessage(QStringLiteral(" Loaded profile: ") + FileNameOf(path));
}
