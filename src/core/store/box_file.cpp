/*
 * Keeps one box on disk: a lock file held while the box is open, an append-only frame file, and a
 * compaction file that temporarily stands in for the frame file. Opening takes the lock, settles a
 * compaction left behind, and maps or reads the frame file. It then scans the file with recovery
 * and either cuts off a torn tail or copies the file aside and rewrites it without the damaged
 * runs. Appends are synced, update the counts (from m_keys or from the caller's change) and may
 * trigger compaction. Damage repair and compaction share writeCompactionFile and
 * installCompactionFile, which swap the frame file and reopen it, so m_file and m_size stay
 * current.
 */
#include "box_file.h"

#include "io/durable_file.h"
#include "io/file_lock.h"

#include <QDateTime>
#include <QDir>
#include <QHash>
#include <QScopeGuard>

#include <algorithm>
#include <vector>

namespace Tillbook {

BoxFile::BoxFile(QString directory, QString name)
    : m_directory(std::move(directory))
    , m_name(std::move(name))
{ }

BoxFile::~BoxFile()
{
    // Releases the lock as well, so another program can open the box afterwards.
    close();
}

QString BoxFile::framePath() const
{
    // For example, directory "/data" and name "till" give "/data/till.tbox".
    return m_directory + QLatin1Char('/') + m_name + frameExtension;
}

QString BoxFile::compactionPath() const
{
    return m_directory + QLatin1Char('/') + m_name + compactionExtension;
}

QString BoxFile::lockPath() const
{
    return m_directory + QLatin1Char('/') + m_name + lockExtension;
}

// Also used to reopen the frame file after a compaction file replaced it. Unbuffered makes writes
// reach the device before syncFile runs, and m_size starts from the file's real size.
bool BoxFile::openFrameFile(QString *error)
{
    m_file.setFileName(framePath());
    if (!m_file.open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
        if (error)
            *error = QStringLiteral("Cannot open %1: %2").arg(framePath(), m_file.errorString());
        return false;
    }
    m_size = m_file.size();
    return true;
}

bool BoxFile::open(const FrameHandler &onFrame, QString *error)
{
    // Counting happens here, in decodingKeys during the scan and in append afterwards.
    m_countsKeys = true;
    return openFile(decodingKeys(onFrame), nullptr, error);
}

bool BoxFile::open(const FrameHandler &onFrame, const ScanFinisher &finish, QString *error)
{
    // Counts come from `finish`, and later from each append's `change`.
    m_countsKeys = false;
    return openFile(decodingKeys(onFrame), finish, error);
}

bool BoxFile::openRaw(const RawFrameHandler &onFrame, const ScanFinisher &finish, QString *error)
{
    m_countsKeys = false;
    return openFile(onFrame, finish, error);
}

// The lambda holds `onFrame` by reference, so it is only valid while the open call that made it is
// running. A frame is counted only after `onFrame` accepted it.
BoxFile::RawFrameHandler BoxFile::decodingKeys(const FrameHandler &onFrame)
{
    return [this, &onFrame](const BoxFrames::RawFrame &raw, QString *error) {
        const BoxFrames::Frame frame {BoxFrames::decodeKey(raw.key), raw.offset, raw.length,
                                      raw.value};
        if (!onFrame(frame, error))
            return false;
        if (m_countsKeys)
            count(frame);
        return true;
    };
}

bool BoxFile::openFile(const RawFrameHandler &onFrame, const ScanFinisher &finish, QString *error)
{
    // The folder must exist before the lock file in it can be created.
    if (!QDir().mkpath(m_directory)) {
        if (error)
            *error = QStringLiteral("Cannot create the folder %1").arg(m_directory);
        return false;
    }
    // The lock comes first, so that nothing below touches files another program is using.
    m_lock.setFileName(lockPath());
    if (!m_lock.open(QIODevice::ReadWrite)) {
        if (error)
            *error = QStringLiteral("Cannot open %1: %2").arg(lockPath(), m_lock.errorString());
        return false;
    }
    QString lockError;
    if (!tryLockFile(m_lock, &lockError)) {
        // Closing the unlocked handle means a failed open holds nothing.
        m_lock.close();
        if (error)
            *error = QStringLiteral("The box \"%1\" is already in use by another program (%2)")
                         .arg(m_name, lockError);
        return false;
    }

    // Reset before reading, so that reopening the same BoxFile does not add to old counts.
    m_report = {};
    m_keys.clear();
    m_liveEntries = 0;
    m_deletedEntries = 0;
    // A compaction that did not finish leaves its file behind: the frame file is still whole
    // if it exists; otherwise the compaction file was complete and only the rename is missing.
    if (QFile::exists(framePath())) {
        QFile::remove(compactionPath());
    } else if (QFile::exists(compactionPath())) {
        qInfo("Restoring compacted file.");
        // On failure, close() releases the lock taken above.
        if (!replaceFile(compactionPath(), framePath(), error)) {
            close();
            return false;
        }
        m_report.restoredCompaction = true;
    }
    if (!openFrameFile(error)) {
        close();
        return false;
    }

    QByteArray copy;
    QByteArrayView data;
    uchar *mapped = nullptr;
    // An empty file leaves `data` empty, so the scan finds no frames and no damage.
    if (m_size > 0) {
        mapped = m_file.map(0, m_size);
        if (mapped) {
            data = QByteArrayView(reinterpret_cast<const char *>(mapped), m_size);
        } else {
            // Mapping can fail; the bytes are then read into memory instead.
            copy = m_file.readAll();
            data = copy;
        }
    }
    // Covers the early returns. Paths that close, resize or replace the file dismiss it and unmap
    // first themselves.
    auto unmap = qScopeGuard([&] {
        if (mapped)
            m_file.unmap(mapped);
    });
    QString frameError;
    BoxFrames::Scan scan = BoxFrames::scanRecovering(
        data, [&](const BoxFrames::RawFrame &frame) { return onFrame(frame, &frameError); },
        m_valueCheck);
    // `finish` runs only after every frame was accepted, while `data` still points into the
    // mapping.
    if (!scan.stoppedByCaller && finish) {
        if (const std::optional<EntryCounts> counts = finish(&frameError)) {
            m_liveEntries = counts->live;
            m_deletedEntries = counts->obsolete;
        } else {
            // A finisher that returns nothing fails the opening just as `onFrame` would.
            scan.stoppedByCaller = true;
        }
    }
    // A rejected frame leaves the file as it was: no repair is attempted.
    if (scan.stoppedByCaller) {
        if (error)
            *error = QStringLiteral("The box \"%1\" cannot be read: %2").arg(m_name, frameError);
        unmap.dismiss();
        if (mapped)
            m_file.unmap(mapped);
        close();
        return false;
    }
    m_report.framesRead = scan.frameCount;
    // A clean file: the last sound frame ends exactly at the file's end and nothing was skipped.
    if (scan.validEnd == m_size && scan.skipped.empty())
        return true;
    // Told as before, for whoever reads the console.
    qInfo("Recovering corrupted box.");
    m_report.dropped = scan.skipped;
    m_report.tornTail = scan.validEnd < m_size;
    // The tail goes after the skipped runs, so `dropped` stays in file order. For example, size
    // 1000 and validEnd 900 add {900, 100}.
    if (m_report.tornTail)
        m_report.dropped.push_back({scan.validEnd, m_size - scan.validEnd});
    if (!scan.skipped.empty()) {
        unmap.dismiss();
        // dropDamage takes over unmapping, because it must unmap before the frame file is
        // replaced.
        if (!dropDamage(data, scan, mapped, error)) {
            close();
            return false;
        }
        // Only damage in the middle is reported as a warning; a torn tail alone is only logged
        // above.
        qWarning("%s", qUtf8Printable(m_report.describeDamage(m_name)));
        return true;
    }
    // An interrupted write: keep what precedes the damaged frame and write on from there.
    unmap.dismiss();
    if (mapped)
        m_file.unmap(mapped);
    if (!m_file.resize(scan.validEnd) || !syncFile(m_file, error)) {
        // Keeps syncFile's message when it wrote one.
        if (error && error->isEmpty())
            *error = QStringLiteral("Cannot repair %1: %2").arg(framePath(), m_file.errorString());
        close();
        return false;
    }
    m_size = scan.validEnd;
    return true;
}

// Example: skipped {100,50} and {400,20} with validEnd 900 keep {0,100}, {150,250} and {420,480};
// bytes past 900 are the torn tail and are not kept.
bool BoxFile::dropDamage(QByteArrayView data, const BoxFrames::Scan &scan, uchar *mapped,
                         QString *error)
{
    // The sound runs around the damage, in file order; a torn tail after the last one goes.
    std::vector<BoxFrames::Range> kept;
    qint64 start = 0;
    for (const BoxFrames::Range &damaged : scan.skipped) {
        // Damage at offset 0 adds no empty run.
        if (damaged.offset > start)
            kept.push_back({start, damaged.offset - start});
        start = damaged.end();
    }
    kept.push_back({start, scan.validEnd - start});
    // The compaction file is written only once the copy aside succeeded, so the original bytes are
    // on disk before anything replaces them.
    const bool written = copyAside(data, error) && writeCompactionFile(data, kept, error);
    // Unmapped before installing, which closes m_file.
    if (mapped)
        m_file.unmap(mapped);
    // The copy is removed only when no compaction file was written; if installation fails, the
    // copy stays.
    if (!written && !m_report.damagedCopy.isEmpty()) {
        // The frame file is as it was: the copy would only be clutter.
        QFile::remove(m_report.damagedCopy);
        m_report.damagedCopy.clear();
    }
    if (written && installCompactionFile(error))
        return true;
    if (error)
        *error = QStringLiteral("Cannot repair the damaged box \"%1\": %2").arg(m_name, *error);
    return false;
}

bool BoxFile::copyAside(QByteArrayView data, QString *error)
{
    const QString stamp
        = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss"));
    // Example: "<frame file>.damaged-<stamp>", then "<stamp>-2", "<stamp>-3" and so on while a
    // name is taken.
    QString path = framePath() + damagedCopyExtension + stamp;
    // Never over an earlier copy, even one made in the same second.
    for (int number = 2; QFile::exists(path); ++number)
        path = framePath() + damagedCopyExtension + stamp + u'-' + QString::number(number);
    QFile copy(path);
    QString syncError;
    // NewOnly refuses an existing file, so a name taken after the check above fails instead of
    // being overwritten.
    if (!copy.open(QIODevice::WriteOnly | QIODevice::NewOnly)
        || copy.write(data.data(), data.size()) != data.size() || !syncFile(copy, &syncError)) {
        if (error)
            *error = QStringLiteral("Cannot copy it to %1: %2")
                         .arg(path, syncError.isEmpty() ? copy.errorString() : syncError);
        // Only a file this call created and opened is removed.
        if (copy.isOpen()) {
            copy.close();
            QFile::remove(path);
        }
        return false;
    }
    copy.close();
    m_report.damagedCopy = path;
    // The copy must be on disk before the frame file is replaced.
    return syncDirectory(m_directory, error);
}

// Includes the torn tail, since openFile appends it to `dropped`.
qint64 BoxFile::OpenReport::droppedBytes() const
{
    qint64 bytes = 0;
    for (const BoxFrames::Range &range : dropped)
        bytes += range.length;
    return bytes;
}

QString BoxFile::OpenReport::describeDamage(const QString &boxName) const
{
    QStringList runs;
    // Example: dropped {100,50} gives "50 bytes from offset 100".
    for (const BoxFrames::Range &range : dropped)
        runs.append(QStringLiteral("%1 bytes from offset %2").arg(range.length).arg(range.offset));
    QString text = QStringLiteral("The box \"%1\" was damaged: %2 bytes that could not be read "
                                  "were dropped (%3); every record that could be read was kept.")
                       .arg(boxName)
                       .arg(droppedBytes())
                       .arg(runs.join(QStringLiteral(", ")));
    if (!damagedCopy.isEmpty())
        text += QStringLiteral(" The file as it was is kept as %1.").arg(damagedCopy);
    return text;
}

void BoxFile::close()
{
    // The frame file is closed before the lock is released, so the lock covers every moment the
    // file is open.
    m_file.close();
    unlockFile(m_lock);
    m_lock.close();
}

// Example: writing A gives live 1. Writing A again gives obsolete 1, live 1. Deleting A gives
// obsolete 2, live 0. Deleting A once more changes nothing, since A is no longer in the set.
void BoxFile::count(const BoxFrames::Frame &frame)
{
    if (frame.isDeletion()) {
        if (m_keys.remove(frame.key))
            ++m_deletedEntries;
    } else if (m_keys.contains(frame.key)) {
        ++m_deletedEntries;
    } else {
        m_keys.insert(frame.key);
    }
    m_liveEntries = m_keys.size();
}

bool BoxFile::append(const QByteArray &frames, QString *error)
{
    return append(frames, {}, error);
}

bool BoxFile::append(const QByteArray &frames, EntryCounts change, QString *error)
{
    // append needs a successful open first.
    if (!m_file.isOpen()) {
        if (error)
            *error = QStringLiteral("The box \"%1\" is closed").arg(m_name);
        return false;
    }
    const qint64 previousEnd = m_size;
    QString syncError;
    // Writes at the tracked end rather than the current position, which reads or repairs may have
    // moved.
    if (!m_file.seek(previousEnd) || m_file.write(frames) != frames.size()
        || !syncFile(m_file, &syncError)) {
        if (error)
            *error = QStringLiteral("Cannot write to %1: %2")
                         .arg(framePath(), syncError.isEmpty() ? m_file.errorString() : syncError);
        // Leave no partial frame behind for the next write to follow.
        m_file.resize(previousEnd);
        // Counts and m_size stay unchanged on failure.
        return false;
    }
    // Counted only after the frames are synced, so the counts never include frames that failed to
    // land.
    if (m_countsKeys) {
        BoxFrames::scan(frames, [&](const BoxFrames::Frame &frame) {
            count(frame);
            return true;
        });
    } else {
        // Clamped so that a removal larger than the live count cannot make it negative.
        m_liveEntries = std::max<qint64>(0, m_liveEntries + change.live);
        m_deletedEntries += change.obsolete;
    }
    // Updated before compaction, which maps 0..m_size and must see the new frames.
    m_size = previousEnd + frames.size();
    if (needsCompaction()) {
        QString compactionError;
        // A failed compaction does not fail the append: its frames are already durable.
        if (!compact(&compactionError))
            qWarning("Box \"%s\" was not compacted: %s", qUtf8Printable(m_name),
                     qUtf8Printable(compactionError));
    }
    return true;
}

bool BoxFile::needsCompaction() const
{
    // Example: 60 obsolete never compacts. With 61 obsolete and 400 live, 61/400 = 0.1525 > 0.15
    // compacts. With 0 live, any count above 60 compacts and no division happens.
    if (m_deletedEntries <= compactionMinimumDeleted)
        return false;
    return m_liveEntries == 0
        || double(m_deletedEntries) / double(m_liveEntries) > compactionMinimumRatio;
}

bool BoxFile::compact(QString *error)
{
    // Compaction is rare: the live frames are found again in the file rather than indexed
    // while opening and writing.
    QByteArray copy;
    QByteArrayView data;
    uchar *mapped = nullptr;
    if (m_size > 0) {
        mapped = m_file.map(0, m_size);
        if (mapped) {
            data = QByteArrayView(reinterpret_cast<const char *>(mapped), m_size);
        } else {
            if (m_file.seek(0))
                copy = m_file.read(m_size);
            // A failed seek leaves `copy` empty, which also lands here.
            if (copy.size() != m_size) {
                if (error)
                    *error = QStringLiteral("Could not compact box: Unexpected EOF.");
                return false;
            }
            data = copy;
        }
    }
    auto unmap = qScopeGuard([&] {
        if (mapped)
            m_file.unmap(mapped);
    });
    QHash<BoxKey, BoxFrames::Range> latest;
    // A later frame of a key replaces its earlier range, and a deletion drops the key, so only
    // each live key's latest frame remains.
    BoxFrames::scan(data, [&latest](const BoxFrames::Frame &frame) {
        if (frame.isDeletion())
            latest.remove(frame.key);
        else
            latest.insert(frame.key, BoxFrames::Range {frame.offset, frame.length});
        return true;
    });
    std::vector<BoxFrames::Range> runs;
    runs.reserve(latest.size());
    for (auto frame = latest.cbegin(); frame != latest.cend(); ++frame)
        runs.push_back(frame.value());
    latest.clear();
    // QHash order is arbitrary; sorting by offset keeps the frames in their written order.
    std::sort(runs.begin(), runs.end(),
              [](const BoxFrames::Range &left, const BoxFrames::Range &right) {
                  return left.offset < right.offset;
              });

    const bool written = writeCompactionFile(data, runs, error);
    // `data` views the mapping until writing is done, so unmapping waits until then.
    unmap.dismiss();
    if (mapped)
        m_file.unmap(mapped);
    if (!written || !installCompactionFile(error))
        return false;
    // m_keys needs no change: compaction keeps exactly the live keys. m_size is refreshed by
    // openFrameFile.
    m_liveEntries = qint64(runs.size());
    m_deletedEntries = 0;
    return true;
}

bool BoxFile::writeCompactionFile(QByteArrayView data, const std::vector<BoxFrames::Range> &runs,
                                  QString *error)
{
    QFile target(compactionPath());
    // Truncate empties a compaction file left by an earlier failed attempt.
    if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (error)
            *error = QStringLiteral("Cannot create %1: %2")
                         .arg(compactionPath(), target.errorString());
        return false;
    }
    // Keeps an earlier message, such as syncFile's, and removes the partial file so opening never
    // restores it.
    auto fail = [&](const QString &message) {
        if (error && error->isEmpty())
            *error = message;
        target.close();
        QFile::remove(compactionPath());
        return false;
    };
    auto writeFailed = [&](QByteArrayView bytes) {
        return target.write(bytes.data(), bytes.size()) != bytes.size();
    };

    QByteArray output;
    output.reserve(compactionBufferSize);
    for (const BoxFrames::Range &run : runs) {
        const QByteArrayView bytes = data.sliced(run.offset, run.length);
        // Example: runs of 30000, 30000 and 10000 bytes buffer 60000; the third would reach 70000,
        // so 60000 is written and 10000 buffered.
        if (output.size() + bytes.size() > compactionBufferSize && !output.isEmpty()) {
            if (writeFailed(output))
                return fail(QStringLiteral("Cannot write %1: %2")
                                .arg(compactionPath(), target.errorString()));
            output.clear();
        }
        // A run of 64000 bytes or more is written straight through, after the flush above, so file
        // order holds.
        if (bytes.size() >= compactionBufferSize) {
            if (writeFailed(bytes))
                return fail(QStringLiteral("Cannot write %1: %2")
                                .arg(compactionPath(), target.errorString()));
        } else {
            output.append(bytes);
        }
    }
    if (!output.isEmpty() && writeFailed(output))
        return fail(
            QStringLiteral("Cannot write %1: %2").arg(compactionPath(), target.errorString()));
    QString syncError;
    if (!syncFile(target, &syncError))
        return fail(syncError);
    target.close();
    return true;
}

bool BoxFile::installCompactionFile(QString *error)
{
    // The complete copy replaces the frame file in one rename, made durable by syncing the
    // folder; a crash before the rename leaves the old file, which opening prefers.
    m_file.close();
    if (!replaceFile(compactionPath(), framePath(), error)) {
        QFile::remove(compactionPath());
        // Reopens the old frame file so the box remains usable after a failed swap.
        openFrameFile(nullptr);
        return false;
    }
    syncDirectory(m_directory);
    // Reopening sets m_size to the new file's size.
    return openFrameFile(error);
}

} // namespace Tillbook
