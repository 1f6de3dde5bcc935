#include "graph/graphpaint.h"

#include "foundation/msgcodes.h"
#include "foundation/qocommon.h"
#include "foundation/qoinput.h"
#include "graph/graphbuffer.h"
#include "graph/graphscale.h"
#include "graph/labelstamps.h"
#include "graph/ngraff.h"
#include "graph/polyline.h"
#include "graph/qograf.h"
#include "platform/numtext.h"
#include "platform/tickclock.h"

#include <QPainter>

#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>

namespace {

constexpr TColor CursorColor = 0xC0C0C0;
constexpr int LabelColumn = 70;
constexpr int LabelLeft = 10;
constexpr int LabelTop = 10;
constexpr int SpanLeft = 370;

// Reused by every paint: nothing is allocated per point.
graph::GraphSnapshot Snapshot;
QPoint Polyline[graph::MaxPlotWidth + 1];
// Two labels per channel, then the span.
graph::LabelStamps Labels;
constexpr int SpanSlot = 2 * (chDmm + 1);

// What the last paint drew on the background, and the bitmap and background
// as it left them: the next paint clears just that instead of every pixel.
graph::DrawnParts Drawn;
qint64 DrawnPictureKey = 0;
QRgb DrawnBackground = 0;

void ClearPicture(QImage& picture, const QColor& background)
{
    const QRgb rgb = background.rgb();
    if (picture.cacheKey() == DrawnPictureKey && rgb == DrawnBackground
        && Drawn.width() == picture.width() && Drawn.height() == picture.height()
        && Drawn.ClearCost() < qint64(picture.width()) * picture.height()) {
        Drawn.Clear(picture, rgb);
    } else {
        // A new bitmap, another background, a bitmap changed elsewhere, or
        // one that was mostly drawn on.
        picture.fill(background);
    }
    Drawn.Reset(picture.width(), picture.height());
    DrawnBackground = rgb;
}

TColor ChannelColor(int channel)
{
    switch (channel) {
    case chVolt:
        return VoltColor;
    case chAmp:
        return AmpColor;
    case chWatt:
        return WattColor;
    case chOhm:
        return OhmColor;
    default:
        return DmmColor;
    }
}

bool ChannelShown(int channel)
{
    switch (channel) {
    case chVolt:
        return GraphShowVolt;
    case chAmp:
        return GraphShowAmp;
    case chWatt:
        return GraphShowWatt;
    case chOhm:
        return GraphShowOhm;
    default:
        return GraphShowDmm;
    }
}

QString ChannelUnit(int channel, const QString& dmmUnit)
{
    static const QString units[] = {QStringLiteral("V"), QStringLiteral("A"), QStringLiteral("W"),
                                    QStringLiteral("\u03a9")};
    return channel == chDmm ? dmmUnit : units[channel];
}

qint32 RowOf(int channel, double value, int height)
{
    return graph::PixelRow(value, ScaleMin[channel], ScaleFactor[channel], height);
}

QPen Pen(TColor color)
{
    return QPen(ToQColor(color), 1);
}

QString CursorReadout(const GraphPoint& p, int highest, const QString& dmmUnit)
{
    const QString gap = QStringLiteral("  ");
    QString text;
    for (int c = chVolt; c <= chOhm; ++c)
        text += FormatAxisValue(graph::ChannelValue(p, c)) + ChannelUnit(c, dmmUnit) + gap;
    if (highest == chDmm)
        text += FmtSI2(p.Dmm) + dmmUnit + gap;
    return text + DateTimeToQt(p.Time).toString(QStringLiteral("hh:mm:ss.zzz"));
}

void DrawCursor(QPainter& painter, int height, int highest, const QString& dmmUnit)
{
    painter.setPen(Pen(CursorColor));
    painter.drawLine(CursorX, 1, CursorX, height - 2);
    Drawn.AddColumn(CursorX, 0, height - 1);

    const GraphPoint& p = Snapshot.points[LastIndex - CursorX];
    for (int c = highest; c >= chVolt; --c) {
        const qint64 y = RowOf(c, graph::ChannelValue(p, c), height);
        // A marker far outside the bitmap is not drawn; its corners would
        // leave the range of the canvas' coordinates.
        if (y < -3 || y > height + 3)
            continue;
        painter.setPen(Pen(ChannelColor(c)));
        painter.drawRect(CursorX - 2, static_cast<int>(y) - 2, 4, 4);
        Drawn.AddRect(QRect(CursorX - 3, static_cast<int>(y) - 3, 7, 7));
    }
    GraphCursorText = CursorReadout(p, highest, dmmUnit);
    PostMessage(MainHandle, FrontMsg, fmShowCursorText, 0);
}

void DrawTraces(QImage& picture, int height, int highest)
{
    if (LastIndex < 0)
        return;
    const int n = LastIndex + 1;
    for (int c = highest; c >= chVolt; --c) {
        if (!ChannelShown(c))
            continue;
        const double GraphPoint::*field = graph::ChannelField(c);
        const double min = ScaleMin[c];
        const double factor = ScaleFactor[c];
        for (int i = 0; i < n; ++i) {
            Polyline[i].setX(LastIndex - i);
            Polyline[i].setY(graph::PixelRow(Snapshot.points[i].*field, min, factor, height));
        }
        graph::DrawColumnPolyline(picture, Polyline, n, ToQColor(ChannelColor(c)).rgb(), &Drawn);
    }
}

qint32 SpanMillis()
{
    const double ms = std::fabs(Snapshot.newestTime - Snapshot.spanEndTime) * 86400000.0;
    if (!(ms < std::numeric_limits<qint32>::max()))
        return std::numeric_limits<qint32>::max();
    return static_cast<qint32>(std::llround(ms));
}

// The text of a limit label, kept while its value, unit and number style
// (the multimeter's math, the decimal separator) stay: formatting it at
// every paint costs more than copying its stamp.
const QString& LimitText(int slot, double value, const QString& unit)
{
    struct Kept {
        quint64 bits = 0;
        bool math = false;
        char separator = 0;
        bool known = false;
        QString unit;
        QString text;
    };
    static Kept kept[2 * (chDmm + 1)];
    Kept& k = kept[slot];
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits); // -0.0 may read otherwise than 0.0
    const bool math = DmmMathActive;
    const char separator = DecimalSeparator;
    if (!k.known || k.bits != bits || k.math != math || k.separator != separator
        || k.unit != unit) {
        k.known = true;
        k.bits = bits;
        k.math = math;
        k.separator = separator;
        k.unit = unit;
        k.text = FormatAxisValue(value) + unit;
    }
    return k.text;
}

// The labels' places are given in the layout's pixels; `ratio` screen pixels
// of the picture make one of them.
void DrawLabels(QImage& picture, const QFont& font, qreal ratio, const QColor& background,
                int height, int highest, const QString& dmmUnit)
{
    graph::LabelCanvas canvas(picture);
    graph::LabelLook look{font, QColor(), background};
    const int top = qRound(LabelTop * ratio);
    const int bottom = height - qRound(LineHeight * ratio);
    for (int c = highest; c >= chVolt; --c) {
        if (!ChannelShown(c))
            continue;
        const QString unit = ChannelUnit(c, dmmUnit);
        const int x = qRound((c * LabelColumn + LabelLeft) * ratio);
        look.pen = ToQColor(ChannelColor(c));
        const QString& high = LimitText(2 * c, ScaleMax[c], unit);
        const QString& low = LimitText(2 * c + 1, ScaleMin[c], unit);
        Drawn.AddRect(Labels.Draw(canvas, 2 * c, x, top, high, look));
        Drawn.AddRect(Labels.Draw(canvas, 2 * c + 1, x, bottom, low, look));
    }
    if (LastIndex >= 0) {
        look.pen = ToQColor(SpanColor);
        Drawn.AddRect(Labels.Draw(canvas, SpanSlot, qRound(SpanLeft * ratio), bottom,
                                  QStringLiteral("<") + MillisToStr(SpanMillis())
                                      + QStringLiteral(">"),
                                  look));
    }
}

// Whether the cursor's readout was posted.
bool Draw(TNgrafF* window, int width, int height, int highest)
{
    graph::CopyGraphView(width, window->GrafHistScB->value(), Snapshot);
    LastIndex = Snapshot.view.lastIndex;
    HistoryOffset = Snapshot.view.historyOffset;

    graph::ComputeLimits(Snapshot.points, LastIndex, graph::CurrentScaleInputs(), ScaleMax,
                         ScaleMin);
    graph::ComputeFactors(height, highest, DmmMathActive, ScaleMax, ScaleMin, ScaleFactor);

    QString dmmUnit;
    if (highest == chDmm) {
        std::lock_guard<std::mutex> lock(CommandLock);
        dmmUnit = DmmUnitShown.text();
    }

    TGraphImage* image = window->GrafIM;
    if (SizeChanged) {
        image->Picture = QImage(width, height, QImage::Format_RGB32);
        SizeChanged = false;
    }
    // An image without pixels has nothing to draw on.
    if (image->Picture.isNull())
        return false;

    const QColor background = window->palette().color(QPalette::Window);
    ClearPicture(image->Picture, background);
    const bool cursor = CursorX >= 0 && CursorX <= LastIndex;
    if (cursor) {
        QPainter painter(&image->Picture);
        painter.setBrush(Qt::NoBrush);
        DrawCursor(painter, height, highest, dmmUnit);
    }
    // The traces and most labels go straight into the bitmap, between the
    // painter's work.
    DrawTraces(image->Picture, height, highest);
    DrawLabels(image->Picture, image->PictureFont(), image->PixelRatio(), background, height,
               highest, dmmUnit);
    DrawnPictureKey = image->Picture.cacheKey();
    image->ShowPicture();
    return cursor;
}

} // namespace

bool PaintGraph(TNgrafF* window)
{
    if (PaintBusy)
        return false;
    PaintBusy = true;
    PaintStartTick = static_cast<quint64>(TickCount64());

    const int highest = HasDmm ? chDmm : chOhm;
    const QSize size = window->GrafIM->PictureSize();
    const int width = size.width();
    const int height = size.height();
    // Wider images are not painted at all; the last picture stays.
    const bool readout = width < graph::MaxPlotWidth && Draw(window, width, height, highest);

    UpdatePaintTime();
    PaintBusy = false;
    return readout;
}
