#include "front/outputpictures.h"

#include <QPainter>
#include <QPixmap>

// Drawn rather than loaded: a lit green lamp for "on", a dark grey one for "off".
QIcon OutputPicture(bool on)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(40, 40, 40), 1));
    painter.setBrush(on ? QColor(0, 200, 0) : QColor(110, 110, 110));
    painter.drawEllipse(QRectF(2.5, 2.5, 11, 11));
    if (on) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(190, 255, 190));
        painter.drawEllipse(QRectF(5, 5, 4, 4));
    }
    return QIcon(pixmap);
}
