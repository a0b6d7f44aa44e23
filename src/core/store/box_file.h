#pragma once

#include "box_frames.h"
#include "box_key.h"

#include <QFile>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace Tillbook {

// The files of one box: the append-only frame file, its lock file and the temporary
// compaction file. Counts the live keys and the obsolete frames and compacts the file when the
// latter grow too many. Values are not its business: it hands their bytes to the caller on
// opening and appends frames the caller encoded.
//
// Every write is synced to disk before it returns. All calls of one BoxFile must come from one
// thread at a time (the box store runs them on its I/O thread).
class BoxFile
{
public:
    static inline const QString frameExtension = QStringLiteral(".tbox");
    static inline const QString compactionExtension = QStringLiteral(".tbox-compact");
    static inline const QString lockExtension = QStringLiteral(".lock");
    // Followed by the UTC time of the copy, yyyyMMddTHHmmss.
    static inline const QString damagedCopyExtension = QStringLiteral(".damaged-");

    // Compaction starts when more than this many frames are obsolete...
    static constexpr qint64 compactionMinimumDeleted = 60;
    // ...and they outnumber the live frames by this ratio.
    static constexpr double compactionMinimumRatio = 0.15;
    static constexpr qint64 compactionBufferSize = 64000;

    // What opening found, for messages and tools.
    struct OpenReport
    {
        qint64 framesRead = 0;
        // The damaged runs dropped, in file order: runs that sound frames followed, then the
        // torn tail, if any (the run that reached the end of the file).
        std::vector<BoxFrames::Range> dropped;
        bool tornTail = false;
        // The file as it was before damage in its middle was dropped; empty when nothing but
        // a torn tail was cut off (the usual trace of a write a crash interrupted).
        QString damagedCopy;
        bool restoredCompaction = false;

        qint64 droppedBytes() const;
        // For the user: which box, how much was dropped and where the copy is.
        QString describeDamage(const QString &boxName) const;
    };

    using FrameHandler = std::function<bool(const BoxFrames::Frame &frame, QString *error)>;
    using RawFrameHandler = std::function<bool(const BoxFrames::RawFrame &frame, QString *error)>;

    // How many keys are live and how many frames are obsolete, or how a write changes them.
    struct EntryCounts
    {
        qint64 live = 0;
        qint64 obsolete = 0;
    };
    using ScanFinisher = std::function<std::optional<EntryCounts>(QString *error)>;

    BoxFile(QString directory, QString name);
    ~BoxFile();
    BoxFile(const BoxFile &) = delete;
    BoxFile &operator=(const BoxFile &) = delete;

    QString framePath() const;
    QString compactionPath() const;
    QString lockPath() const;

    // How opening tells a frame that follows damage from stray bytes that look like one (see
    // BoxFrames::nextSoundFrame); without it, a checksum and a key that read are enough.
    void setValueCheck(BoxFrames::ValueCheck check) { m_valueCheck = std::move(check); }

    // Locks the box, repairs an interrupted compaction, reads every frame (handing each, deletion
    // frames included, to `onFrame`, whose failure fails the opening and leaves the file
    // untouched) and cuts off a damaged tail. Damage that sound frames follow is not a tail:
    // the file is first copied aside (`<frame file>.damaged-<UTC time>`), then rewritten with
    // every sound frame and without the damaged runs.
    bool open(const FrameHandler &onFrame, QString *error);
    // The same for a caller that keeps every value in memory and so knows which keys exist:
    // once every frame went to `onFrame`, and while their bytes are still readable, `finish`
    // completes the reading and returns the counts (or nothing, failing the opening like
    // `onFrame`). The file then keeps no set of keys: later writes bring their own counts.
    bool open(const FrameHandler &onFrame, const ScanFinisher &finish, QString *error);
    // The same with frames whose keys are left to the caller (BoxFrames::decodeKey), so that
    // `finish` can decode them on several threads.
    bool openRaw(const RawFrameHandler &onFrame, const ScanFinisher &finish, QString *error);
    bool isOpen() const { return m_file.isOpen(); }
    void close();

    // Appends frames encoded with BoxFrames::append in one write and syncs them. On failure
    // the file is cut back to its previous end and nothing changes.
    bool append(const QByteArray &frames, QString *error);
    // The same when the caller counts the keys: `change` says how many keys the frames add
    // (negative when they remove some) and how many frames they make obsolete. The counts only
    // decide when to compact, and compaction finds the live frames in the file itself.
    bool append(const QByteArray &frames, EntryCounts change, QString *error);

    // Copies the live frames (the latest frame of every key not deleted since) into a new
    // file that then replaces the old one.
    bool compact(QString *error);
    bool needsCompaction() const;

    const OpenReport &openReport() const { return m_report; }
    qint64 deletedEntries() const { return m_deletedEntries; }
    qint64 liveEntries() const { return m_liveEntries; }
    qint64 fileSize() const { return m_size; }

private:
    bool openFile(const RawFrameHandler &onFrame, const ScanFinisher &finish, QString *error);
    bool dropDamage(QByteArrayView data, const BoxFrames::Scan &scan, uchar *mapped,
                    QString *error);
    bool copyAside(QByteArrayView data, QString *error);
    // Writes `runs` of `data`, in order, to the compaction file and syncs it.
    bool writeCompactionFile(QByteArrayView data, const std::vector<BoxFrames::Range> &runs,
                             QString *error);
    // Puts the written compaction file in place of the frame file and reopens it.
    bool installCompactionFile(QString *error);
    RawFrameHandler decodingKeys(const FrameHandler &onFrame);
    void count(const BoxFrames::Frame &frame);
    bool openFrameFile(QString *error);

    QString m_directory;
    QString m_name;
    QFile m_file;
    QFile m_lock;
    // The live keys, when the caller does not count them.
    QSet<BoxKey> m_keys;
    bool m_countsKeys = false;
    qint64 m_liveEntries = 0;
    qint64 m_deletedEntries = 0;
    qint64 m_size = 0;
    OpenReport m_report;
    BoxFrames::ValueCheck m_valueCheck;
};

} // namespace Tillbook
