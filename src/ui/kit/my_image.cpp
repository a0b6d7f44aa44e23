/*
 * Paints pictures taken from a PictureSource, which is asked synchronously for a status and an
 * image at a pixel size. paintPicture serves delegates drawing cells. MyImage is the widget form:
 * it keeps the last status, shows a child progress ring while Loading, and refreshes when the
 * source's pictureChanged names its address. paintProductPlaceholder scales a packaged picture to
 * cover a cell and caches the crop per pixel size.
 */
#include "my_image.h"

#include "custom_circular_progress.h"
#include "icons.h"

#include <QHash>
#include <QPainter>
#include <QPixmapCache>
#include <QTimer>

#include <algorithm>

namespace Tillbook {

namespace {

// The picture, or the error icon, as a cell shows it once its source has answered.
void paintAnswer(QPainter &painter, const QRect &rect, const PictureSource::Picture &picture)
{
    // Loading paints nothing here: paintPicture draws its own ring and MyImage shows a child ring
    // widget.
    if (picture.status == PictureSource::Status::Ready) {
        // Fits inside while keeping the aspect ratio: 400 by 200 in a 100 by 100 cell becomes 100
        // by 50, centred with 25-pixel bands above and below.
        const QSizeF shown = QSizeF(picture.image.size()).scaled(rect.size(), Qt::KeepAspectRatio);
        QRectF target(QPointF(), shown);
        target.moveCenter(QRectF(rect).center());
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, picture.image);
        painter.restore();
    } else if (picture.status == PictureSource::Status::Failed) {
        // Half the shorter side, clamped to 16..48: a 200 by 60 cell gives 30, 20 by 20 gives 16,
        // and 300 by 300 gives 48.
        const int side = std::clamp(std::min(rect.width(), rect.height()) / 2, 16, 48);
        QRect icon(0, 0, side, side);
        icon.moveCenter(rect.center());
        Icons::pictureError(AppColors::redColor()).paint(&painter, icon);
    }
}

QSize inPixels(const QSize &size, qreal pixelRatio)
{
    // Logical to device pixels, rounded: 50 by 50 at ratio 1.5 gives 75 by 75.
    return (QSizeF(size) * pixelRatio).toSize();
}

} // namespace

PictureSource::Status paintPicture(QPainter &painter, const QRect &rect, PictureSource &source,
                                   const QString &address)
{
    // The source is asked at the device's pixel size so the image stays sharp on high-density
    // screens.
    const PictureSource::Picture picture
        = source.picture(address, inPixels(rect.size(), painter.device()->devicePixelRatioF()));
    if (picture.status == PictureSource::Status::Loading) {
        QRectF ring(0, 0, 42, 42);
        ring.moveCenter(QRectF(rect).center());
        CustomCircularProgress::paintRing(painter, ring, CustomCircularProgress::currentStep());
    } else {
        paintAnswer(painter, rect, picture);
    }
    return picture.status;
}

void paintProductPlaceholder(QPainter &painter, const QRect &rect)
{
    const qreal ratio = painter.device()->devicePixelRatioF();
    const QSize size = inPixels(rect.size(), ratio);
    // The key carries the pixel size, so each size and density gets its own crop.
    const QString key = u"productPlaceholder:%1x%2"_qs.arg(size.width()).arg(size.height());
    QPixmap placeholder;
    if (!QPixmapCache::find(key, &placeholder)) {
        // Expanding covers the square: 400 by 300 into 100 by 100 scales to 133 by 100, and the
        // copy below keeps the centred 100 by 100 starting at x 16.
        const QPixmap covering
            = QPixmap(QStringLiteral(":/assets/images/no_product_image.png"))
                  .scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        placeholder
            = covering.copy((covering.width() - size.width()) / 2,
                            (covering.height() - size.height()) / 2, size.width(), size.height());
        QPixmapCache::insert(key, placeholder);
    }
    // The cached pixmap is in device pixels; the ratio, set on each draw, makes it cover exactly
    // the logical rect.
    placeholder.setDevicePixelRatio(ratio);
    painter.drawPixmap(rect.topLeft(), placeholder);
}

MyImage::MyImage(PictureSource &source, const QString &address, int size, QWidget *parent)
    : QWidget(parent)
    , m_source(source)
    , m_address(address)
    , m_progress(new CustomCircularProgress(this))
{
    setFixedSize(size, size);
    // Centres the child ring using the size it has from its own construction.
    m_progress->move((size - m_progress->width()) / 2, (size - m_progress->height()) / 2);
    // The widget is the connection's context, so the connection ends when the widget is destroyed.
    connect(&source, &PictureSource::pictureChanged, this, [this](const QString &changed) {
        if (changed == m_address)
            refresh();
    });
    refresh();
}

void MyImage::setAddress(const QString &address)
{
    if (address == m_address)
        return;
    m_address = address;
    refresh();
}

QSize MyImage::pixelSize() const
{
    return inPixels(size(), devicePixelRatioF());
}

void MyImage::refresh()
{
    // Asks the source, which may start a load, then keeps the ring's visibility in step with the
    // answer.
    m_status = m_source.picture(m_address, pixelSize()).status;
    m_progress->setVisible(m_status == PictureSource::Status::Loading);
    update();
}

void MyImage::paintEvent(QPaintEvent *)
{
    const PictureSource::Picture picture = m_source.picture(m_address, pixelSize());
    // A picture pushed out of the source's memory meanwhile is being loaded again: show the
    // ring, once the paint is over.
    if (picture.status != m_status)
        QTimer::singleShot(0, this, &MyImage::refresh);
    QPainter painter(this);
    paintAnswer(painter, rect(), picture);
}

} // namespace Tillbook
