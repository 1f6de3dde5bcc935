#include "front/peerwindows.h"

#include "foundation/qocommon.h"

#include <QAction>
#include <QGuiApplication>
#include <QLineEdit>
#include <QWidget>

namespace front {
namespace {

QWidget* CommWindow()
{
    return qobject_cast<QWidget*>(WindowFromHandle(CommHandle));
}

QWidget* GraphWindow()
{
    return qobject_cast<QWidget*>(WindowFromHandle(GraphWindowHandle));
}

QString CommEditText(const char* name)
{
    QWidget* comm = CommWindow();
    const QLineEdit* edit = comm ? comm->findChild<QLineEdit*>(QLatin1String(name)) : nullptr;
    return edit ? edit->text() : QString();
}

} // namespace

QString CommDeviceText()
{
    return CommEditText("hoste");
}

QString CommSpeedText()
{
    return CommEditText("porte");
}

void SetCommCaption(const QString& caption)
{
    if (QWidget* comm = CommWindow())
        comm->setWindowTitle(caption);
}

void ShowCommWindow()
{
    if (QWidget* comm = CommWindow()) {
        comm->show();
        comm->raise();
        comm->activateWindow();
    }
}

bool RestoreDmmSettingsTicked()
{
    QWidget* comm = CommWindow();
    const QAction* item = comm ? comm->findChild<QAction*>(QStringLiteral("RestoreDmmSetMN")) : nullptr;
    return item && item->isChecked();
}

bool GraphWindowVisible()
{
    const QWidget* graph = GraphWindow();
    return graph && graph->isVisible();
}

void ShowGraphWindow()
{
    if (QWidget* graph = GraphWindow()) {
        graph->show();
        graph->raise();
    }
}

void SetApplicationTitle(const QString& title)
{
    QGuiApplication::setApplicationDisplayName(title);
}

QString ApplicationTitle()
{
    return QGuiApplication::applicationDisplayName();
}

} // namespace front
