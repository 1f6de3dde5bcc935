/*
 * Builds the about box's text from the version and system texts, forms the maker's page address,
 * and paints the start picture onto a window surface. The picture's resource path is one
 * function-local static: SplashResource reads it and SetSplashResourceForTest sets it. DrawSplash
 * loads through SplashResource before it paints anything. Once loaded, it draws the
 * window-coloured rectangle, then the picture, then the marker text.
 */
#include "front/aboutbox.h"

#include "foundation/qoinput.h"
#include "foundation/sysinfo.h"
#include "foundation/versioninfo.h"
#include "front/qofront.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QStringList>

#ifndef AMPDESK_MAKER_SITE
// Used when the build gives no site; MakerSite returns it unchanged.
#define AMPDESK_MAKER_SITE "www.varnell.example"
#endif

namespace front {

namespace {

const QString EmbeddedSplash = QStringLiteral(":/PNG/zobrazok");

// Shared by SplashResource and SetSplashResourceForTest; while it is empty, the embedded picture
// is used.
QString& splashOverride()
{
    static QString path;
    return path;
}

} // namespace

QString AboutText(const KernelIdentity& kernel)
{
    // Each empty QString becomes a blank line in the joined text. The last one ends the session
    // line, so the extra line feed below leaves one blank line before the marker.
    const QStringList lines = {
        FileDescriptionText(),
        QString(),
        QStringLiteral("Version:"),
        FileVersionText() + QStringLiteral(" Build ") + BuildDateText(),
        CompanyNameText(),
        CopyrightText(),
        TrademarksText(),
        QString(),
        QStringLiteral("Compiled:"),
        LclVersionText() + QStringLiteral(", ") + CompilerVersionText() + QStringLiteral(", ")
            + TargetPlatformText(),
        // The library the program was built against; the running one is in
        // the kernel line.
        QStringLiteral("Widget: ") + WidgetSetName() + QStringLiteral(", ")
            + QStringLiteral("libc: ") + QStringLiteral("2.36"),
        BuildFlagsText(),
        QString(),
        QStringLiteral("Machine: ") + kernel.name + QLatin1Char(' ') + kernel.machine,
        MachineClass + QLatin1Char(' ') + MachineModel,
        QStringLiteral("Kernel: ") + kernel.release + QStringLiteral(", ") + OsPrettyName()
            + QStringLiteral(", libc: ") + LibcVersionText(),
        DesktopName() + QStringLiteral(" @ ") + SessionTypeName(),
        QString(),
    };
    // The marker brings its own line feed, and the help follows on the next line.
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n') + MarkerText + HelpText;
}

QString MakerSite()
{
    return QStringLiteral(AMPDESK_MAKER_SITE);
}

QUrl MakerPageUrl(const QString& site)
{
    const QString page = site + QStringLiteral("/psu");
    if (site.contains(QLatin1String("://")))
        return QUrl(page);
    return QUrl(QStringLiteral("https://") + page);
}

QString SplashResource()
{
    return splashOverride().isEmpty() ? EmbeddedSplash : splashOverride();
}

void SetSplashResourceForTest(const QString& path)
{
    splashOverride() = path;
}

bool DrawSplash(QImage& surface, const SplashPlace& place, const QColor& windowColor,
                const QFont& font)
{
    QImage picture;
    // The picture is loaded first, so a missing or undecodable picture returns false before the
    // painter touches the surface.
    if (!picture.load(SplashResource(), "PNG"))
        return false;
    QPainter painter;
    if (!painter.begin(&surface))
        return false;

    // The default pen outlines the rectangle; like the toolkit's rectangle it
    // leaves out its right and bottom edges.
    painter.setBrush(windowColor);
    // The rectangle runs from panelp's left to the same margin short of the window's right edge.
    // It starts 8 pixels below panelv and ends at y 400. Example: left 10 and width 300 give x 10
    // to 289 once the right edge is left out.
    const int x1 = place.left;
    const int y1 = place.top + place.valueHeight + 8;
    const int x2 = place.windowWidth - place.left;
    const int y2 = 400;
    // A rectangle that would be empty or inverted is skipped rather than drawn with a negative
    // size.
    if (x2 > x1 && y2 > y1)
        painter.drawRect(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1));

    // The picture sits 8 pixels below panelp, at panelp's left edge.
    painter.drawImage(QPoint(place.left, place.top + place.panelHeight + 8), picture);

    // Text written with a solid brush gets that brush behind it.
    const QString marker = StripControlChars(MarkerText);
    painter.setFont(font);
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.setBackground(windowColor);
    const QFontMetrics metrics = painter.fontMetrics();
    // Right-aligns the marker with the picture's width measured from the surface's left edge.
    // Example: a 200-pixel picture and a 60-pixel marker give x 140.
    const int x = picture.width() - metrics.horizontalAdvance(marker);
    const int y = place.top + place.valueHeight + 10;
    // drawText takes the baseline, so adding the ascent makes y the top of the text.
    painter.drawText(QPoint(x, y + metrics.ascent()), marker);
    // The result is end()'s, which reports whether painting finished.
    return painter.end();
}

} // namespace front
