#include "front/hintsettings.h"

#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QProxyStyle>
#include <QToolTip>

namespace {

// The wake-up delay of tooltips is a style hint; everything else of the
// application's style stays as it is.
class HintDelayStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_ToolTip_WakeUpDelay)
            return HintPauseMs;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// The hint text an action was given; an action without one reports its
// caption as tooltip, which is no hint.
QString ActionHint(const QAction* action)
{
    if (!action || action->toolTip() == action->iconText())
        return QString();
    return action->toolTip();
}

// Shows every hint for the same time. Widgets and menu items that carry a hint
// of their own are shown here; item views and others fall through to Qt.
class HintDurationFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ToolTip || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        auto* help = static_cast<QHelpEvent*>(event);
        QString hint;
        if (auto* menu = qobject_cast<QMenu*>(widget)) {
            if (!menu->toolTipsVisible())
                return false;
            hint = ActionHint(menu->actionAt(help->pos()));
        } else if (auto* bar = qobject_cast<QMenuBar*>(widget)) {
            hint = ActionHint(bar->actionAt(help->pos()));
        } else {
            hint = widget->toolTip();
            if (hint.isEmpty())
                return false;
        }
        if (hint.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), hint, widget, QRect(), HintHidePauseMs);
        return true;
    }
};

} // namespace

void ApplyHintSettings(TColor hintColor)
{
    static bool installed = false;
    if (!installed) {
        installed = true;
        QApplication::setStyle(new HintDelayStyle(QApplication::style()->objectName()));
        qApp->installEventFilter(new HintDurationFilter(qApp));
    }
    QPalette palette = QToolTip::palette();
    palette.setColor(QPalette::ToolTipBase, ToQColor(hintColor));
    QToolTip::setPalette(palette);
}
