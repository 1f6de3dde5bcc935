#include "front/menubarfit.h"

#include <QAction>
#include <QApplication>
#include <QActionEvent>
#include <QEvent>
#include <QFontMetrics>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QProxyStyle>
#include <QResizeEvent>
#include <QStyle>

namespace front {

namespace {

constexpr double PointStep = 0.5;

// The bar's items without the gaps between them (each keeps its own padding),
// so that a larger font fits. Hints come from the application's style, which
// sets their timing.
class TightMenuBarStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override
    {
        if (metric == PM_MenuBarItemSpacing)
            return 0;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        return QApplication::style()->styleHint(hint, option, widget, returnData);
    }
};

} // namespace

MenuBarFit::MenuBarFit(QMenuBar* bar, double smallestPointSize)
    : QObject(bar), m_bar(bar), m_smallest(smallestPointSize)
{
    // A widget does not own its style; this one goes once the bar is gone
    // (destroyed is emitted after the widget itself has been torn down).
    auto* style = new TightMenuBarStyle;
    bar->setStyle(style);
    connect(bar, &QObject::destroyed, [style] { delete style; });
    bar->installEventFilter(this);
}

bool MenuBarFit::AllItemsFit() const
{
    // The room the bar itself gives its items: its width less the margins
    // and the corner widget at the size it asks for.
    int right = m_bar->width()
                - m_bar->style()->pixelMetric(QStyle::PM_MenuBarHMargin, nullptr, m_bar);
    const QWidget* corner = m_bar->cornerWidget(Qt::TopRightCorner);
    if (corner && corner->isVisible())
        right -= corner->sizeHint().width();
    for (QAction* action : m_bar->actions()) {
        if (!action->isVisible())
            continue;
        const QRect place = m_bar->actionGeometry(action);
        if (!place.isEmpty() && place.right() >= right)
            return false;
    }
    return true;
}

void MenuBarFit::Fit()
{
    if (!m_bar->isVisible())
        return;
    m_fitting = true;
    const QWidget* window = m_bar->parentWidget();
    const QFont base = window ? window->font() : QApplication::font(m_bar);
    if (base.pointSizeF() <= 0) {
        LayOut();
    } else {
        QFont font = base;
        for (double size = base.pointSizeF();; size -= PointStep) {
            font.setPointSizeF(qMax(size, m_smallest));
            if (m_bar->font() != font)
                m_bar->setFont(font);
            // The bar keeps the height of the window's font, so that the
            // client area below it does not change with the fitted font.
            if (size == base.pointSizeF())
                m_bar->setMinimumHeight(m_bar->sizeHint().height());
            LayOut();
            if (size <= m_smallest || AllItemsFit())
                break;
        }
    }
    // Trying fonts made the corner ask for a new layout, which arrives as
    // posted requests; taken here, they do not start the next fit.
    if (QWidget* corner = m_bar->cornerWidget(Qt::TopRightCorner))
        QCoreApplication::sendPostedEvents(corner, QEvent::LayoutRequest);
    QCoreApplication::sendPostedEvents(m_bar, QEvent::LayoutRequest);
    m_fitting = false;
}

// The bar places its corner widgets only when it is resized or its items
// change; a corner whose contents grew would keep its old width and cut
// them ("Jot Connecte"). A resize to the same size makes it place them anew.
void MenuBarFit::LayOut()
{
    QResizeEvent resize(m_bar->size(), m_bar->size());
    QCoreApplication::sendEvent(m_bar, &resize);
}

void MenuBarFit::FitLater()
{
    if (m_pending)
        return;
    m_pending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_pending = false;
            Fit();
        },
        Qt::QueuedConnection);
}

bool MenuBarFit::ItemLook::operator==(const ItemLook& other) const
{
    return text == other.text && visible == other.visible && enabled == other.enabled
           && checkable == other.checkable && checked == other.checked
           && separator == other.separator && menu == other.menu && icon == other.icon
           && font == other.font;
}

MenuBarFit::ItemLook MenuBarFit::LookOf(const QAction* action)
{
    ItemLook look;
    look.text = action->text();
    look.visible = action->isVisible();
    look.enabled = action->isEnabled();
    look.checkable = action->isCheckable();
    look.checked = action->isChecked();
    look.separator = action->isSeparator();
    look.menu = action->menu();
    look.icon = action->icon().cacheKey();
    look.font = action->font();
    return look;
}

// Texts of digits and the letters of durations are measured from their
// glyphs' advances, which spares laying them out; of others nothing is told.
std::optional<bool> MenuBarFit::SameWidth(const QString& a, const QString& b)
{
    const auto trailingSpaces = [](const QString& text) {
        int n = 0;
        while (n < text.size() && text.at(text.size() - 1 - n) == QLatin1Char(' '))
            ++n;
        return n;
    };
    int widthA = 0;
    int widthB = 0;
    if (!m_tickGlyphs.Width(m_bar->font(), m_bar, a, widthA)
        || !m_tickGlyphs.Width(m_bar->font(), m_bar, b, widthB))
        return std::nullopt;
    // A line's width leaves out the spaces at its end.
    return widthA == widthB && trailingSpaces(a) == trailingSpaces(b);
}

// An item whose text changed to one of the same size keeps its place, and so
// does every other item: the bar repaints just that item instead of laying
// out and painting all of them. A run time that ticks every second would
// otherwise cost both, and the fit after them. A text with a mnemonic is
// left to the bar, which keeps the shortcuts of its items.
bool MenuBarFit::RepaintInPlace(QAction* action)
{
    const ItemLook now = LookOf(action);
    const auto known = m_looks.find(action);
    if (known == m_looks.end()) {
        m_looks.insert(action, now);
        return false;
    }
    ItemLook before = *known;
    *known = now;
    const QString oldText = before.text;
    before.text = now.text;
    // An item with a font of its own is measured as the bar measures it,
    // which is left to the bar.
    if (oldText == now.text || !(before == now) || !m_bar->isVisible()
        || m_bar->isNativeMenuBar() || now.font.resolve() != 0
        || oldText.contains(QLatin1Char('&')) || now.text.contains(QLatin1Char('&')))
        return false;
    const QRect place = m_bar->actionGeometry(action);
    if (place.isEmpty())
        return false;
    std::optional<bool> same = SameWidth(oldText, now.text);
    if (!same) {
        const QFontMetrics metrics = m_bar->fontMetrics();
        const QSize oldSize = before.textSize.isValid() && before.textFont == m_bar->font()
                                  ? before.textSize
                                  : metrics.size(Qt::TextShowMnemonic, oldText);
        known->textSize = metrics.size(Qt::TextShowMnemonic, now.text);
        known->textFont = m_bar->font();
        same = oldSize == known->textSize;
    }
    if (!*same)
        return false;
    m_bar->update(place);
    return true;
}

bool MenuBarFit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_bar)
        return false;
    const int type = event->type();
    if (type == QEvent::ActionAdded || type == QEvent::ActionRemoved)
        m_looks.remove(static_cast<QActionEvent*>(event)->action());
    if (m_fitting) {
        // The bar lays out for this one itself; the next change compares with it.
        if (type == QEvent::ActionChanged) {
            const QAction* action = static_cast<QActionEvent*>(event)->action();
            m_looks.insert(action, LookOf(action));
        }
        return false;
    }
    switch (type) {
    case QEvent::ActionChanged:
        if (RepaintInPlace(static_cast<QActionEvent*>(event)->action()))
            return true;
        FitLater();
        break;
    case QEvent::LayoutRequest: // a corner widget's contents changed size
    case QEvent::ActionAdded:
    case QEvent::ActionRemoved:
    case QEvent::Resize:
    case QEvent::Show:
        FitLater();
        break;
    default:
        break;
    }
    return false;
}

} // namespace front
