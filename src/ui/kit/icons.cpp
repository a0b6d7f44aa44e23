#include "icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace Tillbook::Icons {

namespace {

constexpr qreal pixelRatio = 2.0;

// Paints on a transparent square whose coordinates run from 0 to 24 whatever its size.
QIcon drawn(int size, const std::function<void(QPainter &)> &paint)
{
    QPixmap pixmap(qRound(size * pixelRatio), qRound(size * pixelRatio));
    pixmap.setDevicePixelRatio(pixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 24.0, size / 24.0);
    paint(painter);
    painter.end();
    return QIcon(pixmap);
}

QPen strokePen(const QColor &color, qreal width)
{
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

} // namespace

QIcon close(const QColor &color, int size)
{
    return drawn(size, [&](QPainter &painter) {
        painter.setPen(strokePen(color, 2.2));
        painter.drawLine(QPointF(6, 6), QPointF(18, 18));
        painter.drawLine(QPointF(18, 6), QPointF(6, 18));
    });
}

QIcon eye(bool crossed, const QColor &color, int size)
{
    return drawn(size, [&](QPainter &painter) {
        painter.setPen(strokePen(color, 1.8));
        QPainterPath outline;
        outline.moveTo(2, 12);
        outline.quadTo(12, 1, 22, 12);
        outline.quadTo(12, 23, 2, 12);
        painter.drawPath(outline);
        painter.setBrush(color);
        painter.drawEllipse(QPointF(12, 12), 3.2, 3.2);
        if (crossed) {
            painter.setPen(strokePen(color, 2.0));
            painter.drawLine(QPointF(4, 3), QPointF(20, 21));
        }
    });
}

QIcon dropDownArrow(const QColor &color, int size)
{
    return drawn(size, [&](QPainter &painter) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawPolygon(QPolygonF({QPointF(7, 10), QPointF(17, 10), QPointF(12, 15)}));
    });
}

} // namespace Tillbook::Icons
