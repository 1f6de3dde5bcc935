// The main window's pieces that present the program itself: the about box,
// the maker's web page, the start picture, and the Settings item that
// switches the slow change.
#include "front/psufrontpf.h"

#include "foundation/msgcodes.h"
#include "foundation/sysinfo.h"
#include "front/aboutbox.h"
#include "front/setvalues.h"
#include "front/splashsurface.h"
#include "platform/eventpump.h"

#include <QMessageBox>
#include <QUrl>

void TPsuFrontpF::MakeAboutConnections()
{
    tevraMN->setText(QStringLiteral("Visit ") + front::MakerSite() + QStringLiteral(" ..."));
    connect(aboutmn, &QAction::triggered, this, &TPsuFrontpF::aboutmnClick);
    connect(tevraMN, &QAction::triggered, this, &TPsuFrontpF::tevraMNClick);
    // The item has ticked or unticked itself when this runs.
    connect(animateMN, &QAction::triggered, this, &TPsuFrontpF::animateMNClick);
}

// The box opens once the menu has closed, from the message.
void TPsuFrontpF::aboutmnClick()
{
    PostMessage(MainHandle, FrontMsg, fmShowAbout, 0);
}

void TPsuFrontpF::ShowAbout()
{
    ReadMachineModel();
    const QString text = front::AboutText(ReadKernelIdentity());
    QMessageBox box(QMessageBox::Information, QString(), text, QMessageBox::Ok, this);
    // The system texts come from files and the environment.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void TPsuFrontpF::tevraMNClick()
{
    const QUrl page = front::MakerPageUrl(front::MakerSite());
    OpenWithDesktop(page, page.toString());
}

// Drawn once, under the controls; the graph covers it when it is shown.
void TPsuFrontpF::ShowSplashPicture()
{
    FormChangeBounds();
    PumpEvents();
    auto* surface = new TSplashSurface(centralwidget);
    const front::SplashPlace place{panelp->x(), panelp->y(), panelp->height(), panelv->height(),
                                   width()};
    if (!front::DrawSplash(surface->canvas(), place, palette().color(QPalette::Window),
                           centralwidget->font())) {
        delete surface;
        runpan->setText(QStringLiteral("NoPic!"));
        return;
    }
    surface->show();
}

// Unticked, a running slow change makes its last step at once; without one
// the set values are sent as they are.
void TPsuFrontpF::animateMNClick()
{
    if (animateMN->isChecked())
        return;
    SlowStepCount = front::SlowChangeSteps - 1;
    ApplySetValues(true);
}
