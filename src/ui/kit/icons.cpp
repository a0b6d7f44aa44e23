/*
 * Provides two kinds of images. Drawn icons are QIcons backed by DrawnIconEngine, which runs a
 * Shape lambda on a 24-unit grid scaled to the target rectangle and resolves the colour from the
 * theme each time it paints. Packaged PNG pictures are decoded through libpng's simplified API and
 * kept in QPixmapCache under their resource path. The named icons at the end are just Shape
 * lambdas handed to drawn.
 */
#include "icons.h"

#include "theme.h"

#include <QFile>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPixmapCache>

#include <png.h>

namespace Tillbook::Icons {

namespace {

// Qt's image reader asks its plugin folder about every format, even a named one, which reads
// all the plugins' descriptions: libpng alone decodes the packaged pictures.
QImage decodePng(const QByteArray &bytes)
{
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    // A header libpng cannot read gives a null image, which packagedPicture turns into a null
    // pixmap.
    if (!png_image_begin_read_from_memory(&image, bytes.constData(), size_t(bytes.size())))
        return {};
    // Blue, green, red, alpha bytes: Qt's ARGB32 on a little-endian machine.
    image.format = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
    // Passing bytesPerLine as the row stride below lets libpng write straight into this image's
    // rows, padding included.
    QImage decoded(int(image.width), int(image.height), QImage::Format_ARGB32);
    // A null QImage here means the buffer could not be allocated, for example for an oversized
    // picture.
    if (decoded.isNull()
        || !png_image_finish_read(&image, nullptr, decoded.bits(),
                                  png_int_32(decoded.bytesPerLine()), nullptr)) {
        // Needed only on failure: a successful finish_read releases libpng's state itself.
        png_image_free(&image);
        return {};
    }
    return decoded;
}

class DrawnIconEngine : public QIconEngine
{
public:
    DrawnIconEngine(Shape shape, ColorPair color)
        : m_shape(std::move(shape))
        , m_color(std::move(color))
    { }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        // The colour is resolved at paint time, not at construction, so the theme in effect when
        // painting decides it.
        QColor color = Theme::pick(m_color);
        if (mode == QIcon::Disabled)
            color.setAlphaF(color.alphaF() * 0.4f);
        // Saved and restored because the shapes set pens, brushes and the transform freely and the
        // caller's painter must come back unchanged.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // Maps the 24 by 24 grid onto rect: in a 48 by 48 rect, grid point (12, 12) lands 24
        // pixels right of and below its top left. A non-square rect stretches the shape.
        painter->translate(rect.topLeft());
        painter->scale(rect.width() / 24.0, rect.height() / 24.0);
        m_shape(*painter, color);
        painter->restore();
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override
    {
        // Renders in device pixels: 24 by 24 at scale 2 gives a 48 by 48 pixmap, which the ratio
        // set below lays out as 24 by 24 again.
        QPixmap pixmap(size * scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, pixmap.rect(), mode, state);
        // The painter must be ended before the pixmap is returned.
        painter.end();
        pixmap.setDevicePixelRatio(scale);
        return pixmap;
    }

    // Any size asked for is granted, since the shape scales to whatever rect it gets.
    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override { return size; }
    QIconEngine *clone() const override { return new DrawnIconEngine(*this); }
    QString key() const override { return QStringLiteral("tillbook-drawn"); }

private:
    Shape m_shape;
    ColorPair m_color;
};

QPen strokePen(const QColor &color, qreal width)
{
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

} // namespace

QIcon drawn(Shape shape, const ColorPair &color)
{
    return QIcon(new DrawnIconEngine(std::move(shape), color));
}

QPixmap packagedPicture(const QString &resourcePath)
{
    // Decoded once: the logos and flags recur in every menu and user panel.
    QPixmap picture;
    // A cache hit skips the file; an entry the cache has evicted is simply decoded again.
    if (QPixmapCache::find(resourcePath, &picture))
        return picture;
    // A picture that is not there (a language without a flag) is an empty one, quietly.
    QFile file(resourcePath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    picture = QPixmap::fromImage(decodePng(file.readAll()));
    QPixmapCache::insert(resourcePath, picture);
    return picture;
}

QIcon close(const ColorPair &color)
{
    return drawn(
        [](QPainter &painter, const QColor &color) {
            // Two strokes corner to corner, inset 6 units from each edge of the grid.
            painter.setPen(strokePen(color, 2.2));
            painter.drawLine(QPointF(6, 6), QPointF(18, 18));
            painter.drawLine(QPointF(18, 6), QPointF(6, 18));
        },
        color);
}

QIcon eye(bool crossed, const ColorPair &color)
{
    return drawn(
        [crossed](QPainter &painter, const QColor &color) {
            painter.setPen(strokePen(color, 1.8));
            QPainterPath outline;
            // Two quadratic curves from (2, 12) to (22, 12), one bulging up and one down, outline
            // an almond; the filled circle is the pupil.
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
        },
        color);
}

QIcon dropDownArrow(const ColorPair &color)
{
    return drawn(
        [](QPainter &painter, const QColor &color) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(color);
            // A downward triangle 10 units wide and 5 tall, centred on x 12.
            painter.drawPolygon(QPolygonF({QPointF(7, 10), QPointF(17, 10), QPointF(12, 15)}));
        },
        color);
}

QIcon pictureError(const ColorPair &color)
{
    return drawn(
        [](QPainter &painter, const QColor &color) {
            painter.setPen(strokePen(color, 1.8));
            // A frame with a zigzag line for hills and a dot for the sun, then one stroke corner
            // to corner across the whole grid.
            painter.drawRoundedRect(QRectF(3, 4, 18, 16), 2, 2);
            painter.drawPolyline(QPolygonF({QPointF(5, 17), QPointF(10, 11), QPointF(13, 14),
                                            QPointF(15, 12), QPointF(19, 16)}));
            painter.setBrush(color);
            painter.drawEllipse(QPointF(16, 8.5), 1.3, 1.3);
            painter.setPen(strokePen(color, 2.2));
            painter.drawLine(QPointF(2, 2), QPointF(22, 22));
        },
        color);
}

} // namespace Tillbook::Icons
