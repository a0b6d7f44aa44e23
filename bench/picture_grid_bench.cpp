// A product grid filling in with 1,000 pictures of 600 by 600 from disk: the grid is painted
// every frame (16 ms) through the picture loader and scrolled a row per frame, the way a
// cashier flicks through the catalogue, until every picture is Ready. Reports the time to all
// Ready, the longest the user-interface thread went without handling its events, the longest
// frame, and the resident memory the caches settle at.
#include "bench_environment.h"

#include "kit/my_image.h"
#include "picture_loader.h"

#include <QColor>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QSet>
#include <QTimer>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>

using namespace Tillbook;
using namespace Tillbook::Bench;

namespace {

constexpr int pictureCount = 1000;
constexpr int pictureSide = 600;
// The grid of a 1150-wide page: 6 columns of 128-pixel pictures, 5 rows in view.
constexpr int columns = 6;
constexpr int visibleRows = 5;
constexpr int cellSide = 128;
constexpr int frameMs = 16;

// A photograph-like picture: a gradient with noise, so that it compresses as a photo does.
QImage productPhoto(int index)
{
    QImage image(pictureSide, pictureSide, QImage::Format_RGB32);
    QRandomGenerator random(quint32(index) + 1);
    const QColor base = QColor::fromHsv(index * 37 % 360, 160, 200);
    for (int y = 0; y < pictureSide; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < pictureSide; ++x) {
            const int noise = int(random.bounded(24)) - 12;
            const int shade = (x + y) * 60 / (2 * pictureSide) + noise;
            line[x] = qRgb(std::clamp(base.red() - shade, 0, 255),
                           std::clamp(base.green() - shade, 0, 255),
                           std::clamp(base.blue() + shade, 0, 255));
        }
    }
    return image;
}

struct PictureFiles
{
    QTemporaryDir directory = makeDataDirectory();
    QStringList addresses;
    qint64 bytes = 0;

    // JPEG, as pictures are kept; a photo saved as PNG is ten times larger and rarer.
    PictureFiles()
    {
        for (int index = 0; index < pictureCount; ++index) {
            const QString path = directory.filePath(u"product-%1.jpg"_qs.arg(index));
            productPhoto(index).save(path, "JPG", 90);
            bytes += QFileInfo(path).size();
            addresses.append(QUrl::fromLocalFile(path).toString());
        }
    }
};

struct Figures
{
    qint64 allReadyMs = 0;
    qint64 longestGapMs = 0;
    qint64 longestFrameMs = 0;
    // The same in processor time of the user-interface thread: the work it did, without the
    // time other programs of a busy machine took the processor from it.
    double longestGapCpuMs = 0;
    double longestFrameCpuMs = 0;
    double firstFrameCpuMs = 0; // includes what the first paint of a run sets up
    int frames = 0;
};

// Paints the rows in view every frame, a row further each time, until every picture is in.
Figures fillGrid(PictureLoader &loader, const QStringList &addresses)
{
    Figures figures;
    QSet<QString> ready;
    QObject::connect(&loader, &PictureSource::pictureChanged, &loader,
                     [&](const QString &address) { ready.insert(address); });
    QImage screen(columns * (cellSide + 8), visibleRows * (cellSide + 8),
                  QImage::Format_ARGB32_Premultiplied);
    const int rows = (addresses.size() + columns - 1) / columns;
    int firstRow = 0;
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;

    QTimer frame;
    frame.setTimerType(Qt::PreciseTimer);
    QObject::connect(&frame, &QTimer::timeout, [&] {
        QElapsedTimer painting;
        painting.start();
        const double paintingCpu = threadCpuMilliseconds();
        screen.fill(Qt::transparent);
        QPainter painter(&screen);
        for (int row = 0; row < visibleRows; ++row) {
            for (int column = 0; column < columns; ++column) {
                const int index = (firstRow + row) * columns + column;
                if (index >= addresses.size())
                    continue;
                const QRect cell(column * (cellSide + 8), row * (cellSide + 8), cellSide, cellSide);
                paintPicture(painter, cell, loader, addresses[index]);
            }
        }
        painter.end();
        figures.longestFrameMs = std::max(figures.longestFrameMs, painting.elapsed());
        const double frameCpu = threadCpuMilliseconds() - paintingCpu;
        if (figures.frames == 0)
            figures.firstFrameCpuMs = frameCpu;
        else
            figures.longestFrameCpuMs = std::max(figures.longestFrameCpuMs, frameCpu);
        ++figures.frames;
        firstRow = std::min(firstRow + 1, std::max(0, rows - visibleRows));
        if (ready.size() == addresses.size()) {
            figures.allReadyMs = clock.elapsed();
            loop.quit();
        }
    });

    // Ticks as often as the loop lets it: the gap between two ticks is the longest the thread
    // was busy with one thing.
    qint64 lastTick = 0;
    double lastTickCpu = threadCpuMilliseconds();
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        const double nowCpu = threadCpuMilliseconds();
        figures.longestGapMs = std::max(figures.longestGapMs, now - lastTick);
        figures.longestGapCpuMs = std::max(figures.longestGapCpuMs, nowCpu - lastTickCpu);
        lastTick = now;
        lastTickCpu = nowCpu;
    });
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, &loop, &QEventLoop::quit);

    frame.start(frameMs);
    ticker.start(1);
    giveUp.start(120000);
    loop.exec();
    QObject::disconnect(&loader, &PictureSource::pictureChanged, &loader, nullptr);
    return figures;
}

void pictureGrid(benchmark::State &state)
{
    const PictureFiles &files = sharedFixture<PictureFiles>();
    const QStringList &addresses = files.addresses;
    Figures figures;
    int readyInMemory = 0;
    qint64 before = 0;
    qint64 after = 0;
    qint64 cacheBytes = 0;
    QTemporaryDir cache = makeDataDirectory();
    for (auto _ : state) {
        state.PauseTiming();
        releaseFreeMemory();
        before = residentBytes();
        {
            PictureLoader loader(cache.path());
            state.ResumeTiming();
            figures = fillGrid(loader, addresses);
            state.PauseTiming();
            releaseFreeMemory();
            after = residentBytes();
            cacheBytes = loader.memoryCacheBytes();
            readyInMemory = 0;
            for (const QString &address : addresses) {
                if (loader.picture(address, {cellSide, cellSide}).status
                    == PictureSource::Status::Ready)
                    ++readyInMemory;
            }
        }
        state.ResumeTiming();
        if (figures.allReadyMs == 0) {
            state.SkipWithError("not every picture came in two minutes");
            break;
        }
    }
    state.counters["pictures"] = double(addresses.size());
    state.counters["ready_in_memory"] = double(readyInMemory);
    state.counters["files_MiB"] = double(files.bytes) / mebibyte;
    state.counters["all_ready_ms"] = double(figures.allReadyMs);
    state.counters["longest_loop_gap_ms"] = double(figures.longestGapMs);
    state.counters["longest_frame_ms"] = double(figures.longestFrameMs);
    state.counters["longest_loop_gap_cpu_ms"] = figures.longestGapCpuMs;
    state.counters["longest_frame_cpu_ms"] = figures.longestFrameCpuMs;
    state.counters["first_frame_cpu_ms"] = figures.firstFrameCpuMs;
    state.counters["frames"] = double(figures.frames);
    state.counters["memory_cache_MiB"] = double(cacheBytes) / mebibyte;
    state.counters["rss_added_MiB"] = double(after - before) / mebibyte;
    state.counters["rss_after_MiB"] = double(after) / mebibyte;
}

} // namespace

BENCHMARK(pictureGrid)
    ->Name("PictureGrid/jpeg_600")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(3);
