#pragma once

#include "images/picture_source.h"

#include <QCache>
#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QNetworkAccessManager>
#include <QQueue>
#include <QThreadPool>

#include <chrono>

class QNetworkReply;
class QUrl;

namespace Tillbook {

struct PictureLoaderLimits
{
    // Web pictures kept on disk across runs: some 5,000 shop pictures of 40 KB, or fewer large
    // pasted ones. The oldest go first.
    qint64 diskCacheBytes = 200 * 1024 * 1024;
    // Scaled pictures kept in memory: about 1,600 tiles of 128 by 128, more than any screen
    // shows at once, so a visible picture is never pushed out by another visible one.
    qint64 memoryCacheBytes = 100 * 1024 * 1024;
    // A fetch still running after this fails: the view shows its error icon.
    std::chrono::milliseconds fetchLimit = std::chrono::seconds(10);
    // A bigger file or download is not a product picture; it is refused unread.
    qint64 largestPictureBytes = 40 * 1024 * 1024;
    // Network fetches running at once; the others wait, their time limit not yet started.
    int parallelDownloads = 6;
};

// The pictures of every view: `file:` addresses are read from disk, `http(s):` ones through one
// network manager whose disk cache keeps them across runs, fetched once however many views ask
// at the same time. Reading, decoding and scaling run on a thread pool; the scaled pictures
// stay in a memory cache keyed by address and size.
class PictureLoader final : public PictureSource
{
    Q_OBJECT

public:
    // `cacheFolder` holds the downloaded pictures; it is made when needed.
    explicit PictureLoader(const QString &cacheFolder, QObject *parent = nullptr);
    PictureLoader(const QString &cacheFolder, const PictureLoaderLimits &limits,
                  QObject *parent = nullptr);
    ~PictureLoader() override;

    Picture picture(const QString &address, const QSize &size) override;

    // Only local files and web addresses with a host are fetched; anything else fails at once.
    static bool isFetchable(const QUrl &url);

    // Bytes of scaled pictures held in memory, for the figures of the benchmarks.
    qint64 memoryCacheBytes() const { return m_images.totalCost(); }

    // A requested side never goes above this: a larger picture is asked for at this size and
    // drawn scaled, so one picture can never fill the memory cache alone.
    static constexpr int largestSide = 2048;

private:
    struct Fetch
    {
        QList<QSize> sizes; // asked for while fetching or decoding
        QByteArray bytes; // once fetched: sizes asked for during decoding are made from them
        bool decoding = false;
    };
    struct Decoded;
    // Runs on the worker threads: reads the file when one is given, then decodes every size.
    static Decoded decodeJob(QByteArray bytes, const QString &filePath, QList<QSize> sizes,
                             qint64 largestBytes);

    void startDownload(const QString &address);
    void startWaitingDownloads();
    void downloadFinished(const QString &address, QNetworkReply *reply);
    void decode(const QString &address, const QString &filePath);
    void decoded(const QString &address, const Decoded &result);
    void fail(const QString &address);

    PictureLoaderLimits m_limits;
    QThreadPool m_workers;
    QNetworkAccessManager m_network;
    QHash<QString, Fetch> m_fetches;
    QQueue<QString> m_waitingDownloads;
    int m_runningDownloads = 0;
    QCache<QString, QImage> m_images;
    // Failed addresses are not asked for again at every repaint, only after a pause.
    QHash<QString, QDeadlineTimer> m_failedUntil;
};

} // namespace Tillbook
