// FrontMsg: the work that the link thread, the other windows and the main
// window's own handlers leave for the GUI thread.
#include "front/psufrontpf.h"

#include "foundation/msgcodes.h"
#include "foundation/qocommon.h"
#include "front/connectfailure.h"
#include "front/peerwindows.h"
#include "front/qofront.h"
#include "front/widgetprops.h"
#include "graph/qograf.h"
#include "link/publishedreadings.h"
#include "platform/eventpump.h"
#include "platform/numtext.h"
#include "platform/tickclock.h"
#include "recording/qosavethu.h"

#include <QMessageBox>
#include <QTime>
#include <QTimer>

void TPsuFrontpF::FrontMessage(WindowMessage* message)
{
    const qint64 code = message->wparam();
    const qint64 arg = message->lparam();
    // What a reading of the batch held shows before anything but the other
    // readings runs.
    if (code != fmProcessReading && code != fmNewGraphPoint && code != fmShowReading)
        ShowHeldDisplay();
    switch (code) {
    case fmShowReading:
        ShowMeasurement(true, static_cast<qint32>(arg));
        if (ProgramRunning)
            EvaluateProgram();
        // Each displayed reading makes the next step of a running slow change.
        if (SlowChangeActive)
            NextSlowStep();
        TickWithReading(message->batchGoesOn());
        break;
    case fmProcessReading: {
        // Each one from the link comes with its own reading, which may be
        // older than the one published by now. Its display is held when a
        // later reading of the batch will show its own.
        const bool followed = message->LaterInBatch({fmProcessReading, fmShowReading});
        PublishedReading reading;
        if (!TakePublishedReading(reading))
            reading = CurrentPublishedReading(TickCount64());
        ShowMeasurement(reading, false, LastCommTime, followed);
        TickWithReading(message->batchGoesOn());
        break;
    }
    case fmClearStatistics:
        clearstatmnClick();
        break;
    case fmClearDmmStatistics:
        statLBDblClick();
        break;
    case fmConnected:
        LinkStarted();
        break;
    case fmDisconnected:
        LinkEnded();
        break;
    case fmStartTimer:
        HlavnyCasovac->start();
        break;
    case fmShowGraph:
        // Embedded before it is shown, so it never opens as a window of its own.
        FormChangeBounds();
        front::ShowGraphWindow();
        break;
    case fmWideLayout:
        wideMNClick();
        break;
    case fmIdentified:
        ShowDeviceInfo();
        break;
    case fmLinkEnded:
        setWindowTitle(QStringLiteral("Quolt Controller"));
        front::SetCommCaption(QStringLiteral("PSU Communication"));
        break;
    case fmGraphPaused:
        freezel->setText(QStringLiteral("Graph Paused!"));
        freezel->show();
        break;
    case fmGraphResumed:
        freezel->hide();
        break;
    case fmRestoreDmmFunction:
        RestoreDmmFunction();
        break;
    case fmRestoreDmmRange:
        RestoreDmmRange();
        break;
    case fmSyncDmmZero:
        SyncDmmZero();
        break;
    case fmShowCursorText:
        frontstb->showMessage(QStringLiteral(" ") + GraphCursorText);
        break;
    case fmNewGraphPoint:
        NewGraphPoint();
        TickWithReading(message->batchGoesOn());
        break;
    case fmFixDecimalSeparator:
        DecimalSeparator = '.';
        frontstb->showMessage(QStringLiteral(" DecimalSeparator updated on ")
                              + QTime::currentTime().toString(QStringLiteral("hh:mm:ss")));
        break;
    case fmShowAbout:
        ShowAbout();
        break;
    case fmDelayedMeasure:
    case fmDelayedDmmRange:
        CountdownPass(int(code), arg, 1);
        break;
    case fmDelayedDmmStatClear:
        CountdownPass(int(code), arg, 5);
        break;
    default:
        break;
    }
}

void TPsuFrontpF::LinkStarted()
{
    connectmi->setText(QStringLiteral("&Disconnect !"));
    SetTag(connectmi, 1);
    contrlm->setEnabled(true);
    contrlm->menuAction()->setEnabled(true);
    timerinfMN->setText(QStringLiteral("Connected"));
    statuslabel->setText(QStringLiteral("Please wait..."));
    LastStatusWord = LastStatusWordRedraw;
    // The instrument's first reading says how its output stands.
    ForgetReportedOutput();
}

void TPsuFrontpF::LinkEnded()
{
    connectmi->setText(QStringLiteral("&Connect !"));
    SetTag(connectmi, 2);
    contrlm->setEnabled(false);
    contrlm->menuAction()->setEnabled(false);
    timerinfMN->setToolTip(CopyConnErrorDesc());

    const int error = ConnError;
    if (error == 0) {
        timerinfMN->setText(QStringLiteral("Not Connected"));
    } else {
        timerinfMN->setText(QStringLiteral("Error: ") + Format(QStringLiteral("%d"), {error}));
        if (error == 13) {
            // Permission denied on the serial device: say how to join the group.
            psuinfost->setPlainText(ConnectHint);
            tabInfo->setCurrentWidget(infisheet);
            QMessageBox box(QMessageBox::Critical, windowTitle(),
                            QStringLiteral("Serial port permissions error!\n"
                                           "Please add user to the \"dialout\" group.\n"
                                           "\n"
                                           "See more in Info tab."),
                            QMessageBox::Ok, this);
            box.setTextFormat(Qt::PlainText);
            box.exec();
        }
    }

    // However short the link was: the next identification empties the log.
    SaveLogAndShow(HandOver::LinkEnd);
    // A device that could not be opened is what the user needs to read; it
    // takes the status bar from the save's result.
    if (error != 0)
        frontstb->showMessage(
            front::ConnectFailureText(front::CommDeviceText(), error, CopyConnErrorDesc()));
    statuslabel->clear();
    ShowOutputState(false);
    OutputShownOn = false;
    ForgetReportedOutput();
    LastStatusWord = LastStatusWordRedraw;
}

// The zero toggle follows DmmZero without running its own click action; it
// is pressed here, never released.
void TPsuFrontpF::SyncDmmZero()
{
    SetTag(dmmZeroTB, 1);
    if (static_cast<float>(DmmZero.load()) != 0.0f)
        dmmZeroTB->setChecked(true);
    SetTag(dmmZeroTB, 0);
    dmmXpBL->setVisible(DmmMathActive);
}

// One pass of a countdown: the queued messages are handled, the thread naps,
// and either the next pass or the follow-up is posted. A count of n thus
// takes n + 1 passes.
void TPsuFrontpF::CountdownPass(int code, qint64 passesLeft, int sleepMs)
{
    PumpEvents();
    SleepMs(sleepMs);
    // A count below 0 is treated as 0, so that it cannot run on for ever.
    if (passesLeft > 0) {
        PostMessage(MainHandle, FrontMsg, code, passesLeft - 1);
        return;
    }
    switch (code) {
    case fmDelayedMeasure:
        PostMessage(CommHandle, CommMsg, cmMeasureNow, 0);
        break;
    case fmDelayedDmmRange:
        PostMessage(MainHandle, FrontMsg, fmRestoreDmmRange, 0);
        break;
    case fmDelayedDmmStatClear:
        PostMessage(MainHandle, FrontMsg, fmClearDmmStatistics, 0);
        break;
    default:
        break;
    }
}
