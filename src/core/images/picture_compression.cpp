/*
 * Decodes a picture with its recorded orientation applied and scales it to a fixed width. It then
 * paints any transparency onto white and encodes it as JPEG, lowering the quality until the bytes
 * fit the target. compressToTargetSize drives the work, and encodeJpeg and onWhite are its two
 * helpers.
 */
#include "picture_compression.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

namespace Tillbook {

namespace {

constexpr int targetWidth = 300;
constexpr qsizetype targetBytes = 40960;

QByteArray encodeJpeg(const QImage &image, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    writer.write(image);
    return bytes;
}

// JPEG has no alpha: paint the picture over white, as it would look on a receipt.
QImage onWhite(const QImage &image)
{
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    return flat;
}

} // namespace

QByteArray compressToTargetSize(const QByteArray &pictureBytes)
{
    QBuffer source;
    source.setData(pictureBytes);
    source.open(QIODevice::ReadOnly);
    QImageReader reader(&source);
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull() || image.width() <= 0)
        return pictureBytes;

    // The height keeps the aspect ratio, computed in 64 bits so a large height times 300 cannot
    // overflow: 1200×900 gives 900*300/1200 = 225, while 3000×5 would round to 0, hence the floor
    // of 1.
    const int height = std::max(1, int(qint64(image.height()) * targetWidth / image.width()));
    if (image.width() != targetWidth || image.height() != height)
        image = image.scaled(targetWidth, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (image.hasAlphaChannel())
        image = onWhite(image);

    QByteArray encoded;
    // Qualities 90, 80, …, 20 give at most eight encodings, and the loop stops at the first that
    // fits.
    for (int quality = 90; quality >= 20; quality -= 10) {
        encoded = encodeJpeg(image, quality);
        if (encoded.size() <= targetBytes)
            break;
    }
    return encoded;
}

} // namespace Tillbook
