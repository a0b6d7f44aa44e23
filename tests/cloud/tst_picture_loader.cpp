/*
 * Checks PictureLoader, which answers at once with a picture's state for an address and size and
 * emits pictureChanged once loading ends. Local files cover decoding, scaling, orientation and
 * rejected input; a PictureServer covers downloads, their failures, request counts and the disk
 * cache. PictureLoaderLimits sets the caps on parallel downloads, fetch time, picture bytes and
 * memory. Each test gets a fresh temporary folder for the written files and the loader's cache
 * directory.
 */
#include "picture_loader.h"
#include "picture_server.h"

#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QImageWriter>
#include <QNetworkDiskCache>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace Tillbook;
using Status = PictureSource::Status;

namespace {

// Waits until the loader has answered for the address, however it ends.
PictureSource::Picture settled(PictureLoader &loader, const QString &address, const QSize &size)
{
    // Polls every 5 ms, for up to 10 seconds, until the status leaves Loading; on timeout it
    // returns the last Loading answer, which then fails the caller's comparison.
    PictureSource::Picture picture = loader.picture(address, size);
    QDeadlineTimer deadline(10000);
    while (picture.status == Status::Loading && !deadline.hasExpired()) {
        QTest::qWait(5);
        picture = loader.picture(address, size);
    }
    return picture;
}

} // namespace

class TestPictureLoader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();

    void localAddresses_data();
    void localAddresses();
    void refusedAddresses_data();
    void refusedAddresses();
    void failedDownloadsAreNotRepeated_data();
    void failedDownloadsAreNotRepeated();
    void sizeAskedWhileLoadingComesFromTheSameFetch();
    void downloadsWaitForAFreeSlot();
    void memoryCacheIsBounded();

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    QString writeFile(const QString &name, const QByteArray &bytes);
};

void TestPictureLoader::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
}

QString TestPictureLoader::writeFile(const QString &name, const QByteArray &bytes)
{
    return writeFileAddress(m_folder->filePath(name), bytes);
}

void TestPictureLoader::localAddresses_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("asked");
    QTest::addColumn<int>("status");
    QTest::addColumn<QSize>("shown");
    QTest::addColumn<bool>("transparent");

    // Scaling keeps the aspect ratio and fits the asked box: 600x300 into 100x100 gives 100x50,
    // 90x300 into 120x120 gives 36x120 at a factor of 0.4, and 600x300 grows into 1200x1200 as
    // 1200x600. Asking beyond largestSide is cut down to it.
    QImage wide(600, 300, QImage::Format_RGB32);
    wide.fill(Qt::red);
    QImage tall(90, 300, QImage::Format_ARGB32);
    tall.fill(QColor(0, 128, 0, 100));
    QTest::newRow("jpeg fits the width") << encodedPicture(wide, "JPG") << QSize(100, 100)
                                         << int(Status::Ready) << QSize(100, 50) << false;
    QTest::newRow("png keeps transparency") << encodedPicture(tall, "PNG") << QSize(120, 120)
                                            << int(Status::Ready) << QSize(36, 120) << true;
    QTest::newRow("small picture grows to fit") << encodedPicture(wide, "PNG") << QSize(1200, 1200)
                                                << int(Status::Ready) << QSize(1200, 600) << false;
    QTest::newRow("huge size is capped")
        << encodedPicture(wide, "PNG") << QSize(5000, 5000) << int(Status::Ready)
        << QSize(PictureLoader::largestSide, PictureLoader::largestSide / 2) << false;
    // A camera's portrait photo: stored wide, with an orientation saying to turn it.
    QByteArray turned;
    {
        // The JPEG keeps the 600x300 pixels and records a quarter turn; turned upright it is
        // 300x600, which fills a 100x200 box exactly.
        QBuffer buffer(&turned);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "JPG");
        writer.setTransformation(QImageIOHandler::TransformationRotate90);
        writer.write(wide);
    }
    QTest::newRow("turned upright")
        << turned << QSize(100, 200) << int(Status::Ready) << QSize(100, 200) << false;
    // Undecodable text, a truncated PNG and an empty file all end Failed with an empty size.
    QTest::newRow("text is no picture") << QByteArray("<html>moved</html>") << QSize(100, 100)
                                        << int(Status::Failed) << QSize(0, 0) << false;
    QTest::newRow("cut short") << encodedPicture(wide, "PNG").left(60) << QSize(100, 100)
                               << int(Status::Failed) << QSize(0, 0) << false;
    QTest::newRow("empty file") << QByteArray() << QSize(100, 100) << int(Status::Failed)
                                << QSize(0, 0) << false;
}

void TestPictureLoader::localAddresses()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, asked);
    QFETCH(int, status);
    QFETCH(QSize, shown);
    QFETCH(bool, transparent);
    const QString address = writeFile(u"picture"_qs, bytes);
    PictureLoader loader(m_folder->filePath(u"cache"_qs));
    QSignalSpy changed(&loader, &PictureSource::pictureChanged);

    // Even a local file first answers Loading; then exactly one change signal arrives, carrying
    // the address.
    QCOMPARE(loader.picture(address, asked).status, Status::Loading);
    QVERIFY(changed.wait(5000));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().first().toString(), address);
    const PictureSource::Picture picture = loader.picture(address, asked);
    QCOMPARE(int(picture.status), status);
    QCOMPARE(picture.image.size(), shown);
    // Transparency is checked only for ready pictures: the PNG filled with a translucent colour
    // keeps its alpha channel, and the others have none.
    if (picture.status == Status::Ready)
        QCOMPARE(picture.image.hasAlphaChannel(), transparent);
}

void TestPictureLoader::refusedAddresses_data()
{
    QTest::addColumn<QString>("address");
    // Refused input: no address, schemes such as ftp and data, drive or bare paths, web addresses
    // without a host or containing spaces, and file addresses that are missing or name a folder.
    QTest::newRow("empty") << QString();
    QTest::newRow("ftp") << u"ftp://example.com/picture.png"_qs;
    QTest::newRow("data") << u"data:image/png;base64,iVBORw0KGgo="_qs;
    QTest::newRow("drive path") << u"C:/pictures/cola.png"_qs;
    QTest::newRow("bare path") << u"/etc/passwd"_qs;
    QTest::newRow("web without host") << u"http:///picture.png"_qs;
    QTest::newRow("not an address") << u"http://exa mple.com/a b.png"_qs;
    QTest::newRow("missing file") << u"file:///no/such/folder/cola.png"_qs;
    QTest::newRow("a folder") << u"file:///tmp"_qs;
}

void TestPictureLoader::refusedAddresses()
{
    QFETCH(QString, address);
    PictureLoader loader(m_folder->filePath(u"cache"_qs));
    QSignalSpy changed(&loader, &PictureSource::pictureChanged);
    const PictureSource::Picture first = loader.picture(address, QSize(64, 64));
    if (first.status == Status::Loading) // files are only known missing once looked for
        QVERIFY(changed.wait(5000));
    // The refusal is remembered: asking again gives Failed and a null image, not a new load.
    QCOMPARE(loader.picture(address, QSize(64, 64)).status, Status::Failed);
    QVERIFY(loader.picture(address, QSize(64, 64)).image.isNull());
}

void TestPictureLoader::failedDownloadsAreNotRepeated_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("limitMs");
    // Only the silent row needs a short time limit; the others fail on the answer itself. The huge
    // file is 300 KiB against a 200 KiB limit.
    QTest::newRow("404") << u"/missing.png"_qs << 10000;
    QTest::newRow("no answer") << u"/hangs.png"_qs << 300;
    QTest::newRow("not a picture") << u"/page.png"_qs << 10000;
    QTest::newRow("too big") << u"/huge.png"_qs << 10000;
}

void TestPictureLoader::failedDownloadsAreNotRepeated()
{
    QFETCH(QString, path);
    QFETCH(int, limitMs);
    PictureServer server;
    QVERIFY(server.isListening());
    server.hang(u"/hangs.png"_qs);
    server.serve(u"/page.png"_qs, "<html>sign in first</html>", "text/html");
    server.serve(u"/huge.png"_qs, QByteArray(300 * 1024, 'x'));
    PictureLoaderLimits limits;
    limits.fetchLimit = std::chrono::milliseconds(limitMs);
    limits.largestPictureBytes = 200 * 1024;
    PictureLoader loader(m_folder->filePath(u"cache"_qs), limits);
    QSignalSpy changed(&loader, &PictureSource::pictureChanged);

    const QString address = server.address(path);
    // After the failure, asking at the same or another size must stay Failed, with no second
    // request and no second signal. The short wait gives any stray request time to arrive.
    QCOMPARE(loader.picture(address, QSize(80, 80)).status, Status::Loading);
    QVERIFY(changed.wait(5000));
    QCOMPARE(loader.picture(address, QSize(80, 80)).status, Status::Failed);
    QCOMPARE(loader.picture(address, QSize(40, 40)).status, Status::Failed);
    QTest::qWait(50);
    QCOMPARE(server.requests(path), 1);
    QCOMPARE(changed.count(), 1);
    // Nothing of a failed address is kept for the next try.
    QNetworkDiskCache disk;
    disk.setCacheDirectory(m_folder->filePath(u"cache"_qs));
    QVERIFY(!disk.metaData(QUrl(address)).isValid());
}

void TestPictureLoader::sizeAskedWhileLoadingComesFromTheSameFetch()
{
    PictureServer server;
    server.serve(u"/cola.png"_qs, pngBytes(QSize(400, 400), Qt::blue));
    PictureLoader loader(m_folder->filePath(u"cache"_qs));
    const QString address = server.address(u"/cola.png"_qs);
    // Two sizes asked while loading share one download, and each comes out at its own size.
    QCOMPARE(loader.picture(address, QSize(50, 50)).status, Status::Loading);
    QCOMPARE(loader.picture(address, QSize(200, 200)).status, Status::Loading);
    QCOMPARE(settled(loader, address, QSize(50, 50)).image.size(), QSize(50, 50));
    QCOMPARE(settled(loader, address, QSize(200, 200)).image.size(), QSize(200, 200));
    // A size first asked once the picture is in: from the disk cache, not the server.
    QCOMPARE(settled(loader, address, QSize(120, 120)).image.size(), QSize(120, 120));
    QCOMPARE(server.requests(), 1);
}

void TestPictureLoader::downloadsWaitForAFreeSlot()
{
    PictureServer server;
    // Five addresses that never answer, with two slots: only two requests reach the server, and
    // 100 ms later it is still two, so the rest wait instead of being sent.
    for (int index = 0; index < 5; ++index)
        server.hang(u"/slow%1.png"_qs.arg(index));
    PictureLoaderLimits limits;
    limits.parallelDownloads = 2;
    limits.fetchLimit = std::chrono::milliseconds(400);
    PictureLoader loader(m_folder->filePath(u"cache"_qs), limits);
    QSignalSpy changed(&loader, &PictureSource::pictureChanged);
    for (int index = 0; index < 5; ++index)
        loader.picture(server.address(u"/slow%1.png"_qs.arg(index)), QSize(60, 60));
    QTRY_COMPARE(server.requests(), 2);
    QTest::qWait(100);
    QCOMPARE(server.requests(), 2);
    // Each waiting download gets its whole time limit once started, so all five end failed.
    QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 5, 5000);
    // At 400 ms per download, three rounds finish in about 1.2 seconds, well inside the 5-second
    // wait, and every address is requested once.
    QCOMPARE(server.requests(), 5);
}

void TestPictureLoader::memoryCacheIsBounded()
{
    PictureLoaderLimits limits;
    limits.memoryCacheBytes = 400 * 1000; // two and a half pictures of 200 by 200
    PictureLoader loader(m_folder->filePath(u"cache"_qs), limits);
    const QSize size(200, 200);
    QStringList addresses;
    // Each colour gets its own file, named by its hex name without the leading #. It is loaded to
    // Ready at 200x200, which takes 200*200*4 = 160000 bytes, and the cache must stay within its
    // limit after each load.
    for (const QColor color : {QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue)}) {
        addresses.append(writeFile(color.name().mid(1), pngBytes(QSize(300, 300), color)));
        QCOMPARE(settled(loader, addresses.last(), size).status, Status::Ready);
        QVERIFY(loader.memoryCacheBytes() <= limits.memoryCacheBytes);
    }
    // Two pictures take 320000 bytes; adding the third would reach 480000, above the 400000 limit,
    // so one was dropped.
    QCOMPARE(loader.memoryCacheBytes(), 2 * 200 * 200 * 4);
    // The oldest went; the newest is still there.
    QCOMPARE(loader.picture(addresses.last(), size).status, Status::Ready);
    // The dropped first address loads again from its file and still reads as red.
    QCOMPARE(loader.picture(addresses.first(), size).status, Status::Loading);
    const QImage again = settled(loader, addresses.first(), size).image;
    QCOMPARE(again.pixelColor(100, 100), QColor(Qt::red));
}

QTEST_GUILESS_MAIN(TestPictureLoader)
#include "tst_picture_loader.moc"
