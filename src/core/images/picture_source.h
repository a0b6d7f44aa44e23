#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

namespace Tillbook {

// Where every view gets product pictures from: addresses are `file:` or `http(s):` URLs. A
// picture is fetched once, decoded and scaled away from the user-interface thread and kept in
// caches, so a grid of thousands of tiles only ever asks and paints.
class PictureSource : public QObject
{
    Q_OBJECT

public:
    enum class Status { Loading, Ready, Failed };

    struct Picture
    {
        Status status = Status::Loading;
        // Scaled to fit the size asked for; null unless the status is Ready.
        QImage image;
    };

    using QObject::QObject;

    // The picture at `address` scaled to fit `size` (device pixels). Answers at once: Ready from
    // the memory cache; Loading after starting, or joining, the one fetch of that address;
    // Failed when the address cannot give a picture (bad address, error, time-out, not a
    // picture). Never blocks.
    virtual Picture picture(const QString &address, const QSize &size) = 0;

Q_SIGNALS:
    // A picture that was Loading is now Ready or Failed: views showing it repaint.
    void pictureChanged(const QString &address);
};

} // namespace Tillbook
