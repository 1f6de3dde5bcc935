#include "front/desktoptitle.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace front {

DesktopTitle::DesktopTitle(QWidget* window, const QAction* readingsOption)
    : QObject(window), m_window(window), m_readingsOption(readingsOption)
{
    connect(qApp, &QCoreApplication::applicationNameChanged, this, &DesktopTitle::Update);
    connect(window, &QWidget::windowTitleChanged, this, &DesktopTitle::Update);
    connect(readingsOption, &QAction::toggled, this, &DesktopTitle::Update);
    window->installEventFilter(this);
    Update();
}

QString DesktopTitle::WindowTitle() const
{
    if (!m_readingsOption->isChecked())
        return m_window->windowTitle();
    return QCoreApplication::applicationName() + QStringLiteral(" - ") + m_window->windowTitle();
}

void DesktopTitle::Update()
{
    const QString name = QCoreApplication::applicationName();
    if (m_window->windowIconText() != name)
        m_window->setWindowIconText(name);
    // The platform window carries what the desktop reads; the widget keeps
    // the caption.
    if (QWindow* handle = m_window->windowHandle()) {
        const QString title = WindowTitle();
        if (handle->title() != title)
            handle->setTitle(title);
    }
}

// The platform window is made (and given the caption) when the window is
// first shown, and made anew when its flags change.
bool DesktopTitle::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window
        && (event->type() == QEvent::Show || event->type() == QEvent::WinIdChange))
        Update();
    return false;
}

} // namespace front
