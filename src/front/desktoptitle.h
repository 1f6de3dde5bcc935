#pragma once
// Shows the application title (QCoreApplication's application name, which
// start-up, identification, the link's end and the readings set) where a
// Linux desktop looks for it. The main window's icon name always carries it:
// task bars and window lists that list icon names show it there. While the
// readings are asked for in the task bar, the window's title as the desktop
// reads it also begins with it, followed by the caption, since most task
// bars show titles. The caption itself (windowTitle(), the title bar's text
// after the readings, and the caption of the window's boxes) is untouched.

#include <QObject>
#include <QString>

class QAction;
class QWidget;

namespace front {

class DesktopTitle : public QObject {
public:
    // `readingsOption` is the check item that puts the readings in the task bar.
    DesktopTitle(QWidget* window, const QAction* readingsOption);

    // The title the desktop is given for the window.
    QString WindowTitle() const;
    void Update();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    const QAction* m_readingsOption;
};

} // namespace front
