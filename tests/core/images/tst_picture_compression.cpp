/*
 * Tests compressToTargetSize, which turns picture bytes into a JPEG scaled to 300 pixels wide and
 * kept within 40960 bytes where it can. Inputs are built in memory: a colour gradient encoded as
 * PNG or JPEG, a JPEG with an orientation tag added, a transparent image and random noise. Each
 * result is decoded again to check its format, size and pixels.
 */
#include "images/picture_compression.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QRandomGenerator>
#include <QTest>

using namespace Tillbook;

namespace {

// A quality of -1 leaves the choice to Qt's writer default. A failed save leaves the array empty.
QByteArray encoded(const QImage &image, const char *format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

// When format is given it receives the format the reader detected from the bytes, such as "jpeg".
QImage decoded(const QByteArray &bytes, QByteArray *format = nullptr)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (format)
        *format = reader.format();
    return reader.read();
}

// Red grows with x and green with y, so the picture compresses well. With width 4000 the last
// column gets 3999*255/4000 = 254.
QImage gradient(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, 128));
    }
    return image;
}

// A JPEG whose metadata says "turn 90 degrees clockwise to show" (orientation 6), as a phone
// writes a photograph taken upright.
QByteArray withOrientationSix(const QByteArray &jpeg)
{
    const QByteArray tiff = QByteArray::fromHex("4d4d002a00000008" // big-endian, IFD at 8
                                                "0001" // one entry
                                                "011200030000000100060000" // orientation = 6
                                                "00000000"); // no next IFD
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment = QByteArray::fromHex("ffe1");
    // A JPEG segment length counts its own two length bytes along with the payload.
    const int length = int(payload.size()) + 2;
    segment.append(char(length >> 8)).append(char(length & 0xff)).append(payload);
    // The new segment goes right after the two-byte start marker, ahead of every other segment.
    return jpeg.left(2) + segment + jpeg.mid(2);
}

} // namespace

class TestPictureCompression : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shrinksToThreeHundredWideJpeg_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QSize>("expected");
        // The height follows the width ratio: 3000*300/4000 = 225.
        QTest::newRow("4000x3000 photograph")
            << encoded(gradient(4000, 3000), "jpeg", 95) << QSize(300, 225);
        QTest::newRow("PNG becomes JPEG") << encoded(gradient(640, 480), "png") << QSize(300, 225);
        // A narrow picture is enlarged: 10*300/7 = 428.57, and the fraction is dropped to give
        // 428.
        QTest::newRow("height rounds down") << encoded(gradient(7, 10), "png") << QSize(300, 428);
        QTest::newRow("already 300 wide") << encoded(gradient(300, 100), "png") << QSize(300, 100);
        // The 400x200 picture is first turned upright to 200x400, then scaled to 300 wide, giving
        // 300x600.
        QTest::newRow("orientation applied")
            << withOrientationSix(encoded(gradient(400, 200), "jpeg")) << QSize(300, 600);
        // 2*300/3000 = 0.2 would round to no rows, so the height is kept at one.
        QTest::newRow("very wide keeps one row")
            << encoded(gradient(3000, 2), "png") << QSize(300, 1);
    }

    void shrinksToThreeHundredWideJpeg()
    {
        QFETCH(QByteArray, input);
        QFETCH(QSize, expected);
        const QByteArray output = compressToTargetSize(input);
        QByteArray format;
        const QImage image = decoded(output, &format);
        QCOMPARE(format, QByteArray("jpeg"));
        QCOMPARE(image.size(), expected);
        // The output must stay within the 40960-byte target.
        QVERIFY(output.size() <= 40960);
    }

    void transparentBecomesWhite()
    {
        QImage clear(600, 600, QImage::Format_ARGB32);
        clear.fill(Qt::transparent);
        const QImage image = decoded(compressToTargetSize(encoded(clear, "png")));
        // After flattening onto white and lossy JPEG encoding, a centre pixel must still be nearly
        // white rather than black.
        QVERIFY(qGray(image.pixel(150, 150)) > 250);
    }

    void noiseStopsAtQualityTwenty()
    {
        // Random pixels do not compress: even quality 20 stays above the target, and that
        // last encoding is what comes back.
        QImage noise(300, 3000, QImage::Format_RGB32);
        // A fixed seed gives the same noise on every run.
        QRandomGenerator random(7);
        for (int y = 0; y < noise.height(); ++y) {
            for (int x = 0; x < noise.width(); ++x)
                noise.setPixel(x, y, random.generate() | 0xff000000);
        }
        // The noise is already 300 wide, so no scaling takes place before encoding.
        const QByteArray output = compressToTargetSize(encoded(noise, "png"));
        QVERIFY(output.size() > 40960);
        // The result must be byte for byte what Qt's JPEG writer gives at quality 20, the last
        // step the compressor tries.
        QCOMPARE(output, encoded(noise, "jpeg", 20));
    }

    void notAPictureUnchanged()
    {
        const QByteArray text("%PDF-1.4 not a picture at all");
        // Bytes that are not a picture come back as they went in, and empty input gives empty
        // output.
        QCOMPARE(compressToTargetSize(text), text);
        QCOMPARE(compressToTargetSize({}), QByteArray());
    }
};

QTEST_GUILESS_MAIN(TestPictureCompression)
#include "tst_picture_compression.moc"
