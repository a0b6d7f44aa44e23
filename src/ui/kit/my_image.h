#pragma once

#include "images/picture_source.h"

#include <QPixmap>
#include <QWidget>

class QPainter;

namespace Tillbook {

class CustomCircularProgress;

// Paints a picture cell of a list or grid into `rect`: the picture at `address` scaled to fit
// and centred, the turning ring while it loads, or the picture error icon in the warning red
// when it cannot be had. Asks the source at the painter's pixel density and never waits.
// Returns the status: a view repaints its Loading cells every frame or so for the ring to
// turn, and a cell again when the source's pictureChanged names its address.
PictureSource::Status paintPicture(QPainter &painter, const QRect &rect, PictureSource &source,
                                   const QString &address);

// Paints the picture a product without one shows, scaled to cover the square `rect` and cut to
// it; scaled once per size and pixel density.
void paintProductPlaceholder(QPainter &painter, const QRect &rect);

// The picture view of the lists: a square of the given size showing the picture at an address
// (`file:` or `http(s):`), a progress ring while it loads and the error icon when it fails.
class MyImage : public QWidget
{
    Q_OBJECT

public:
    MyImage(PictureSource &source, const QString &address, int size, QWidget *parent = nullptr);

    void setAddress(const QString &address);
    const QString &address() const { return m_address; }
    // What the view shows now.
    PictureSource::Status status() const { return m_status; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();
    QSize pixelSize() const;

    PictureSource &m_source;
    QString m_address;
    PictureSource::Status m_status = PictureSource::Status::Loading;
    CustomCircularProgress *m_progress;
};

} // namespace Tillbook
