#pragma once
// Keeps every item of a menu bar on show, the widgets of its right corner
// included. The bar is laid out again whenever its items or the corner's
// contents change size, and while the items do not fit its width the bar's
// font steps down from the window's own: a wide desktop font would otherwise
// push items into the bar's overflow menu, where nobody sees a run time.

#include <QObject>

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
    void LayOut();
    void FitLater();

    QMenuBar* m_bar;
    double m_smallest;
    bool m_fitting = false;
    bool m_pending = false;
};

} // namespace front
