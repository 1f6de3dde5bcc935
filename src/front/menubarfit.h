#pragma once
// Keeps every item of a menu bar on show, the widgets of its right corner
// included. The bar is laid out again whenever its items or the corner's
// contents change size, and while the items do not fit its width the bar's
// font steps down from the window's own: a wide desktop font would otherwise
// push items into the bar's overflow menu, where nobody sees a run time.

#include "platform/glyphset.h"

#include <QFont>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>

#include <optional>

class QAction;
class QMenu;
class QMenuBar;

namespace front {

class MenuBarFit : public QObject {
public:
    // Installs itself on the bar, which owns it.
    explicit MenuBarFit(QMenuBar* bar, double smallestPointSize = 6.0);

    // Every visible item lies left of the corner widgets, as laid out now.
    bool AllItemsFit() const;
    // The largest font, up to the window's own, at which all items fit.
    void Fit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What of an item the bar's layout and painting depend on.
    struct ItemLook {
        QString text;
        bool visible = false;
        bool enabled = false;
        bool checkable = false;
        bool checked = false;
        bool separator = false;
        QPointer<QMenu> menu;
        qint64 icon = 0;
        QFont font;
        // The size of the text in the bar's font, when known: a text that
        // ticks is measured once, not again as the old one at the next tick.
        QSize textSize;
        QFont textFont;
        bool operator==(const ItemLook& other) const; // the size aside
    };
    static ItemLook LookOf(const QAction* action);
    std::optional<bool> SameWidth(const QString& a, const QString& b);
    bool RepaintInPlace(QAction* action);
    void LayOut();
    void FitLater();

    QMenuBar* m_bar;
    double m_smallest;
    bool m_fitting = false;
    bool m_pending = false;
    QHash<const QAction*, ItemLook> m_looks;
    platform::GlyphSet m_tickGlyphs{QStringLiteral("0123456789 wdhms?")};
};

} // namespace front
