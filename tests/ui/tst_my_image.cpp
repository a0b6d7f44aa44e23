/*
 * Qt Test cases for the MyImage widget and the paintPicture helper, driven through a PictureLoader
 * whose disk cache lives in a fresh temporary folder per test. Pictures come from files written
 * into that folder or from a local PictureServer, and each case waits for the status to leave
 * Loading before grabbing the rendered pixels. The anonymous helpers judge a rendering by exact
 * pixel colors: the solid picture color, the theme's red used for the error icon, and whether the
 * progress ring child is visible. cleanup reapplies Theme::apply(true) so a case that switches the
 * theme does not leak into the next one.
 */
#include "kit/custom_circular_progress.h"
#include "kit/my_image.h"
#include "kit/theme.h"
#include "picture_loader.h"
#include "picture_server.h"

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <memory>

using namespace Tillbook;
using Status = PictureSource::Status;

namespace {

// Every test picture is a solid fill of this color, so finding it proves the picture itself was
// drawn.
const QColor pictureColor(0x2E, 0x86, 0xDE);

bool holdsColor(const QImage &image, const QColor &color)
{
    // Converting to RGB32 lets each scanline be read as QRgb whatever the source format; both
    // sides are then opaque 0xffRRGGBB, so the match is exact.
    const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < pixels.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            if (line[x] == color.rgb())
                return true;
        }
    }
    return false;
}

// Uniform-color check: compares against a same-size copy filled with the top-left pixel, e.g. an
// untouched black grid cell is blank. Needs a non-empty image.
bool isBlank(const QImage &image)
{
    QImage blank(image.size(), image.format());
    blank.fill(image.pixel(0, 0));
    return image == blank;
}

QImage shown(QWidget *view)
{
    // grab() renders the widget with its children, so the progress ring appears in the result.
    return view->grab().toImage();
}

bool ringVisible(const MyImage &view)
{
    // A view without a ring child counts as showing no ring.
    const auto *ring = view.findChild<CustomCircularProgress *>();
    return ring && ring->isVisible();
}

} // namespace

class TestMyImage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void showsAPictureFile();
    void webPictureFetchedOnceAndKeptAcrossRuns();
    void failures_data();
    void failures();
    void errorIconTakesTheThemeOnShow();
    void followsANewAddress();
    void paintsGridCells();

private:
    QString writePicture(const QString &name, const QByteArray &bytes);
    // Replaced in init before each case; the old directory is removed when its QTemporaryDir is
    // destroyed, so no case inherits another's cache.
    std::unique_ptr<QTemporaryDir> m_folder;
    QString cacheFolder() const { return m_folder->filePath(u"cache"_qs); }
};

void TestMyImage::initTestCase()
{
    Theme::apply(true);
}

void TestMyImage::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
}

void TestMyImage::cleanup()
{
    Theme::apply(true);
}

QString TestMyImage::writePicture(const QString &name, const QByteArray &bytes)
{
    return writeFileAddress(m_folder->filePath(name), bytes);
}

void TestMyImage::showsAPictureFile()
{
    PictureLoader loader(cacheFolder());
    const QString address = writePicture(u"cola.png"_qs, pngBytes({600, 600}, pictureColor));
    MyImage view(loader, address, 100);
    view.show();
    // The third constructor argument fixes a square size; the 600x600 picture must fill it edge to
    // edge, hence the check near the corner at (2, 97).
    QCOMPARE(view.size(), QSize(100, 100));
    // Still Loading right after show, before the event loop has run.
    QCOMPARE(view.status(), Status::Loading);
    QVERIFY(ringVisible(view));
    QTRY_COMPARE(view.status(), Status::Ready);
    QVERIFY(!ringVisible(view));
    const QImage image = shown(&view);
    QCOMPARE(image.pixelColor(50, 50), pictureColor);
    QCOMPARE(image.pixelColor(2, 97), pictureColor);
}

void TestMyImage::webPictureFetchedOnceAndKeptAcrossRuns()
{
    // Held by pointer so the server can be destroyed halfway to simulate a later run without
    // network.
    auto server = std::make_unique<PictureServer>();
    QVERIFY(server->isListening());
    server->serve(u"/products/cola.png"_qs, pngBytes({600, 400}, pictureColor));
    const QString address = server->address(u"/products/cola.png"_qs);
    {
        PictureLoader loader(cacheFolder());
        QWidget window;
        auto *row = new QHBoxLayout(&window);
        // Both views share one loader, so one fetch must serve both.
        auto *first = new MyImage(loader, address, 120);
        auto *second = new MyImage(loader, address, 120);
        row->addWidget(first);
        row->addWidget(second);
        window.show();
        QVERIFY(ringVisible(*first) && ringVisible(*second));
        QTRY_VERIFY(first->status() == Status::Ready && second->status() == Status::Ready);
        QCOMPARE(server->requests(), 1);
        for (MyImage *view : {first, second})
            QCOMPARE(shown(view).pixelColor(60, 60), pictureColor);
    }

    // The next run, with the server gone: the picture comes from the disk cache.
    const int requests = server->requests();
    // The request count was read first because the server no longer exists after this reset.
    server.reset();
    PictureLoader loader(cacheFolder());
    MyImage view(loader, address, 80);
    view.show();
    // Waiting for any final status lets a failure show up as a wrong status rather than a timeout.
    QTRY_VERIFY(view.status() != Status::Loading);
    QCOMPARE(view.status(), Status::Ready);
    QCOMPARE(shown(&view).pixelColor(40, 40), pictureColor);
    QCOMPARE(requests, 1);
}

void TestMyImage::failures_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("404") << u"/gone.png"_qs;
    QTest::newRow("never answers") << u"/hangs.png"_qs;
    QTest::newRow("not a picture") << u"/login.html"_qs;
}

void TestMyImage::failures()
{
    QFETCH(QString, path);
    PictureServer server;
    server.hang(u"/hangs.png"_qs);
    server.serve(u"/login.html"_qs, "<html><body>Sign in</body></html>", "text/html");
    PictureLoaderLimits limits;
    // A 400 ms fetch limit makes the hanging row fail well within the default QTRY wait.
    limits.fetchLimit = std::chrono::milliseconds(400);
    PictureLoader loader(cacheFolder(), limits);
    MyImage view(loader, server.address(path), 100);
    view.show();
    QVERIFY(ringVisible(view));

    // The window keeps running its timers while the picture is on its way.
    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, this, [&ticks] { ++ticks; });
    // At 10 ms per tick, ten ticks mean about 100 ms of event loop ran while the fetch hung, so
    // the wait does not block the thread.
    ticker.start(10);
    QTRY_COMPARE(view.status(), Status::Failed);
    QVERIFY(!ringVisible(view));
    if (path == u"/hangs.png")
        QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks)));
    const QImage image = shown(&view);
    QVERIFY(holdsColor(image, AppColors::redColor().dark));
    QVERIFY(!holdsColor(image, pictureColor));
    // Exactly one request per path: a failure is not retried.
    QCOMPARE(server.requests(path), 1);
}

void TestMyImage::errorIconTakesTheThemeOnShow()
{
    PictureLoader loader(cacheFolder());
    // A text file read as a picture must fail.
    MyImage view(loader, writePicture(u"notes.txt"_qs, "shopping list"), 100);
    view.show();
    QTRY_COMPARE(view.status(), Status::Failed);
    QVERIFY(holdsColor(shown(&view), AppColors::redColor().dark));
    // Grabbing again after the switch must repaint the error icon in the light theme's red.
    Theme::apply(false);
    const QImage light = shown(&view);
    QVERIFY(holdsColor(light, AppColors::redColor().light));
    QVERIFY(!holdsColor(light, AppColors::redColor().dark));
}

void TestMyImage::followsANewAddress()
{
    PictureLoader loader(cacheFolder());
    const QString green = writePicture(u"green.png"_qs, pngBytes({50, 50}, Qt::green));
    // Starts from a failed file address so the change of address is seen leaving Failed.
    MyImage view(loader, u"file:///no/such/picture.png"_qs, 64);
    view.show();
    QTRY_COMPARE(view.status(), Status::Failed);
    view.setAddress(green);
    QCOMPARE(view.status(), Status::Loading);
    QVERIFY(ringVisible(view));
    QTRY_COMPARE(view.status(), Status::Ready);
    // Center of the 64-pixel view: 64 / 2 = 32.
    QCOMPARE(shown(&view).pixelColor(32, 32), QColor(Qt::green));
}

void TestMyImage::paintsGridCells()
{
    PictureLoader loader(cacheFolder());
    const QString ready = writePicture(u"ready.png"_qs, pngBytes({300, 300}, pictureColor));
    const QString broken = writePicture(u"broken.png"_qs, "no picture");
    // Three 90x90 cells at x = 0, 100 and 200, with 10-pixel gaps.
    const QRect cells[] = {{0, 0, 90, 90}, {100, 0, 90, 90}, {200, 0, 90, 90}};
    QImage grid(300, 90, QImage::Format_RGB32);
    // Repaints all three cells on black each call and returns their statuses in cell order;
    // QTRY_COMPARE calls it on every poll.
    const auto paintGrid = [&](const QString &third) {
        grid.fill(Qt::black);
        QPainter painter(&grid);
        return QList<Status> {paintPicture(painter, cells[0], loader, ready),
                              paintPicture(painter, cells[1], loader, broken),
                              paintPicture(painter, cells[2], loader, third)};
    };
    // Painting alone starts each load, so even the valid picture reports Loading on the first
    // pass.
    QCOMPARE(paintGrid(ready), QList<Status>({Status::Loading, Status::Loading, Status::Loading}));
    // While loading, a turning ring and nothing else.
    QVERIFY(!isBlank(grid.copy(cells[0])));
    QVERIFY(!holdsColor(grid, pictureColor));
    // The ftp address must end Failed; polling repeats until the valid picture is Ready.
    QTRY_COMPARE(paintGrid(u"ftp://example.com/cola.png"_qs),
                 QList<Status>({Status::Ready, Status::Failed, Status::Failed}));
    // (45, 45) is the center of the first cell.
    QCOMPARE(grid.pixelColor(45, 45), pictureColor);
    QVERIFY(holdsColor(grid.copy(cells[1]), AppColors::redColor().dark));
    QVERIFY(holdsColor(grid.copy(cells[2]), AppColors::redColor().dark));
    QVERIFY(!holdsColor(grid.copy(cells[1]), pictureColor));
}

// Creates the application object the widgets need and runs every private slot; the moc include
// supplies the Q_OBJECT code for a class defined in a .cpp file.
QTEST_MAIN(TestMyImage)
#include "tst_my_image.moc"
