/*
 * PictureLoader answers picture() at once: from the memory cache when the address and size were
 * decoded before, otherwise Loading while a fetch runs, or Failed. Each address has at most one
 * fetch in m_fetches, which gathers every size asked for meanwhile. Downloads wait in a queue
 * capped at parallelDownloads and go through a disk cache, local files skip the queue, and both
 * are decoded on a low-priority worker pool. Finished images are cached under address and size. A
 * failure blocks the address for retryPause, and pictureChanged tells views to ask again.
 */
#include "picture_loader.h"

#include <QBuffer>
#include <QFile>
#include <QFutureWatcher>
#include <QImageReader>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QTimer>
#include <QUrl>
#include <QtConcurrent>

namespace Tillbook {

namespace {

// A failed address is tried again only when a view asks after this pause: a grid repainting
// a hundred broken pictures must not send a hundred requests every frame.
constexpr auto retryPause = std::chrono::minutes(1);

QString cacheKey(const QString &address, const QSize &size)
{
    return address + u'\n' + QString::number(size.width()) + u'x' + QString::number(size.height());
}

// The picture scaled to fit `box`, upright, in a format that paints without conversion; null
// when the bytes are no picture. Decoders that can (JPEG) decode straight at the small size.
QImage scaledPicture(const QByteArray &bytes, const QSize &box)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    // This is the stored size, read from the header before decoding; it is invalid when the format
    // cannot tell it.
    QSize original = reader.size();
    // The scaled size applies before the picture is turned upright.
    const bool turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
    if (original.isValid()) {
        if (turned)
            original.transpose();
        // Example: stored 4000×3000 with a 90° turn becomes 3000×4000 upright, fits a 200×200 box
        // as 150×200, and the reader is given 200×150. expandedTo keeps a very thin picture from
        // scaling to zero.
        const QSize fitted = original.scaled(box, Qt::KeepAspectRatio).expandedTo({1, 1});
        reader.setScaledSize(turned ? fitted.transposed() : fitted);
    }
    QImage image = reader.read();
    if (image.isNull())
        return {};
    // The size was unknown beforehand, so the full decode is scaled afterwards.
    if (!original.isValid())
        image = image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                         : QImage::Format_RGB32);
}

} // namespace

struct PictureLoader::Decoded
{
    // sizes and images match index by index; bytes are kept so later sizes decode without fetching
    // again.
    QList<QSize> sizes;
    QList<QImage> images;
    QByteArray bytes;
    bool failed = false;
};

PictureLoader::PictureLoader(const QString &cacheFolder, QObject *parent)
    : PictureLoader(cacheFolder, PictureLoaderLimits(), parent)
{ }

PictureLoader::PictureLoader(const QString &cacheFolder, const PictureLoaderLimits &limits,
                             QObject *parent)
    : PictureSource(parent)
    , m_limits(limits)
    , m_images(limits.memoryCacheBytes)
{
    // The window keeps the processor when both compete: a tile may come a little later, a
    // frame may not.
    m_workers.setThreadPriority(QThread::LowPriority);
    // The disk cache is a child of the network manager, which owns it from here on.
    auto *diskCache = new QNetworkDiskCache(&m_network);
    diskCache->setCacheDirectory(cacheFolder);
    diskCache->setMaximumCacheSize(limits.diskCacheBytes);
    m_network.setCache(diskCache);
}

PictureLoader::~PictureLoader()
{
    // Replies are children of the manager; disconnecting them first keeps the abort's finished
    // signal from reaching downloadFinished on an object being destroyed.
    for (QNetworkReply *reply : m_network.findChildren<QNetworkReply *>()) {
        reply->disconnect(this);
        reply->abort();
    }
    // Queued jobs are dropped and running ones are waited for before the members go away.
    m_workers.clear();
    m_workers.waitForDone();
}

bool PictureLoader::isFetchable(const QUrl &url)
{
    if (!url.isValid())
        return false;
    if (url.isLocalFile())
        return !url.toLocalFile().isEmpty();
    const QString scheme = url.scheme();
    return (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

PictureSource::Picture PictureLoader::picture(const QString &address, const QSize &size)
{
    // An empty size fails at once and never starts a fetch.
    if (size.isEmpty())
        return {Status::Failed, {}};
    // Anything larger than largestSide on a side is clamped, so such requests share one cache
    // entry.
    const QSize wanted = size.boundedTo({largestSide, largestSide});
    if (const QImage *image = m_images.object(cacheKey(address, wanted)))
        return {Status::Ready, *image};
    // A fetch already running only takes note of the new size; decoded() makes it later.
    if (auto fetch = m_fetches.find(address); fetch != m_fetches.end()) {
        if (!fetch->sizes.contains(wanted))
            fetch->sizes.append(wanted);
        return {Status::Loading, {}};
    }
    if (auto failed = m_failedUntil.find(address); failed != m_failedUntil.end()) {
        // Within the pause the address keeps failing; once it has expired the entry is dropped and
        // the address is fetched again.
        if (!failed->hasExpired())
            return {Status::Failed, {}};
        m_failedUntil.erase(failed);
    }
    const QUrl url(address, QUrl::StrictMode);
    if (!isFetchable(url))
        return {Status::Failed, {}};
    // The entry (sizes, bytes, not decoding) goes in before any work starts, so calls made
    // meanwhile join it.
    m_fetches.insert(address, Fetch {{wanted}, {}, false});
    if (url.isLocalFile()) {
        decode(address, url.toLocalFile());
    } else {
        m_waitingDownloads.enqueue(address);
        startWaitingDownloads();
    }
    return {Status::Loading, {}};
}

void PictureLoader::startWaitingDownloads()
{
    while (m_runningDownloads < m_limits.parallelDownloads && !m_waitingDownloads.isEmpty()) {
        const QString address = m_waitingDownloads.dequeue();
        QNetworkRequest request {QUrl(address)};
        // Once on disk a picture is never asked for again, in this run or the next.
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                             QNetworkRequest::PreferCache);
        QNetworkReply *reply = m_network.get(request);
        ++m_runningDownloads;
        const qint64 largest = m_limits.largestPictureBytes;
        // The download is cut off as soon as either the bytes received or the announced total pass
        // the limit; the abort ends in finished with an error, so the address fails.
        connect(reply, &QNetworkReply::downloadProgress, reply,
                [reply, largest](qint64 received, qint64 total) {
                    if (received > largest || total > largest)
                        reply->abort();
                });
        // The timer is a child of the reply, so it dies with a reply that finishes first.
        QTimer::singleShot(m_limits.fetchLimit, reply, &QNetworkReply::abort);
        connect(reply, &QNetworkReply::finished, this,
                [this, address, reply] { downloadFinished(address, reply); });
    }
}

void PictureLoader::downloadFinished(const QString &address, QNetworkReply *reply)
{
    // Deleted later because this runs from the reply's own finished signal.
    reply->deleteLater();
    --m_runningDownloads;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    auto fetch = m_fetches.find(address);
    // Only an address still in m_fetches is handled.
    if (fetch != m_fetches.end()) {
        // Anything but a clean answer with status 200 fails the address, a redirect included.
        if (reply->error() != QNetworkReply::NoError || status != 200) {
            fail(address);
        } else {
            fetch->bytes = reply->readAll();
            decode(address, {});
        }
    }
    // The freed slot goes to the next address waiting.
    startWaitingDownloads();
}

void PictureLoader::decode(const QString &address, const QString &filePath)
{
    Fetch &fetch = m_fetches[address];
    fetch.decoding = true;
    auto *watcher = new QFutureWatcher<Decoded>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, address] {
        watcher->deleteLater();
        decoded(address, watcher->result());
    });
    // The job gets copies of the bytes and sizes as they are now; sizes added later are left to
    // decoded(). A local file comes with empty bytes and its path.
    watcher->setFuture(QtConcurrent::run(&m_workers, &PictureLoader::decodeJob, fetch.bytes,
                                         filePath, fetch.sizes, m_limits.largestPictureBytes));
}

void PictureLoader::decoded(const QString &address, const Decoded &result)
{
    auto fetch = m_fetches.find(address);
    if (fetch == m_fetches.end())
        return;
    // A failed job fails the address and caches none of its images.
    if (result.failed)
        return fail(address);
    for (qsizetype index = 0; index < result.sizes.size(); ++index) {
        const QImage &image = result.images.at(index);
        m_images.insert(cacheKey(address, result.sizes.at(index)), new QImage(image),
                        image.sizeInBytes());
    }
    fetch->decoding = false;
    fetch->bytes = result.bytes;
    // Only the sizes this job made are removed. Example: a job for 64×64 runs while 128×128 is
    // asked, so [128×128] is left and decoded from the kept bytes.
    fetch->sizes.removeIf([&](const QSize &size) { return result.sizes.contains(size); });
    // Sizes asked for while decoding are made from the bytes already here.
    if (fetch->sizes.isEmpty())
        m_fetches.erase(fetch);
    else
        decode(address, {});
    Q_EMIT pictureChanged(address);
}

void PictureLoader::fail(const QString &address)
{
    // What came instead of a picture (a sign-in page, a cut download) must not answer from
    // the disk cache when the address is tried again.
    m_network.cache()->remove(QUrl(address));
    m_fetches.remove(address);
    // For the next retryPause, picture() answers Failed for this address without trying it.
    m_failedUntil.insert(address, QDeadlineTimer(retryPause));
    Q_EMIT pictureChanged(address);
}

PictureLoader::Decoded PictureLoader::decodeJob(QByteArray bytes, const QString &filePath,
                                                QList<QSize> sizes, qint64 largestBytes)
{
    Decoded result;
    result.sizes = std::move(sizes);
    if (!filePath.isEmpty()) {
        QFile file(filePath);
        // A file over the limit, or one that cannot be opened, fails without being read.
        if (file.size() > largestBytes || !file.open(QIODevice::ReadOnly)) {
            result.failed = true;
            return result;
        }
        // One byte over the limit is read so that a file grown since the size check is caught
        // below: with a limit of 1000, reading 1001 bytes fails.
        bytes = file.read(largestBytes + 1);
    }
    if (bytes.size() > largestBytes) {
        result.failed = true;
        return result;
    }
    for (const QSize &size : std::as_const(result.sizes)) {
        QImage image = scaledPicture(bytes, size);
        // One size that does not decode fails the whole job, so no partial set of images is
        // cached.
        if (image.isNull()) {
            result.failed = true;
            return result;
        }
        result.images.append(std::move(image));
    }
    // The bytes go back with the images, so a local file is read only once per fetch.
    result.bytes = std::move(bytes);
    return result;
}

} // namespace Tillbook
