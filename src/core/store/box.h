#pragma once

#include "box_file.h"
#include "box_frames.h"
#include "box_value.h"
#include "io/async_event.h"
#include "records/result.h"

#include <QCoroTask>
#include <QList>
#include <QThreadPool>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>

namespace Tillbook {

// What is common to every open box: its files, reached only on the store's I/O thread, and the
// queue that applies finished writes to memory in the order they were made.
class BoxBase
{
public:
    virtual ~BoxBase();
    BoxBase(const BoxBase &) = delete;
    BoxBase &operator=(const BoxBase &) = delete;

    const QString &name() const { return m_name; }
    // What opening found: damage dropped and where the damaged file was copied.
    const BoxFile::OpenReport &openReport() const { return m_openReport; }
    bool isClosing() const { return m_closing; }
    // No write is under way: until the next one starts, nothing changes the values.
    bool isIdle() const { return m_pending.empty(); }
    // Lets every started write finish, then closes the files and releases the lock.
    QCoro::Task<void> close();

protected:
    BoxBase(QThreadPool &ioPool, QString name, std::unique_ptr<BoxFile> file);

    // Appends `frames` on the I/O thread; once it is on disk, and after every earlier write
    // was applied, runs `apply` to change memory. A failed write changes nothing.
    // `change` tells the file how the write changes its counts of keys. No frames and no
    // earlier write under way: done at once, `apply` not run.
    QCoro::Task<Result> write(QByteArray frames, BoxFile::EntryCounts change,
                              std::function<void()> apply);

private:
    struct PendingWrite;
    void applyFinishedWrites();

    QThreadPool &m_ioPool;
    QString m_name;
    std::unique_ptr<BoxFile> m_file;
    BoxFile::OpenReport m_openReport;
    std::deque<std::shared_ptr<PendingWrite>> m_pending;
    AsyncEvent m_idle;
    bool m_closing = false;
};

// A number no other box was given, in the high bits, for Box::revision().
quint64 nextBoxGeneration();

// An open box of one record kind: every value is in memory, ordered by key (integer keys
// first, then text keys by UTF-16 code units). Reads are immediate; writes return once the
// frame is on disk.
template<typename Record>
class Box final : public BoxBase
{
public:
    using Values = std::map<BoxKey, Record>;

    Box(QThreadPool &ioPool, QString name, std::unique_ptr<BoxFile> file, Values values)
        : BoxBase(ioPool, std::move(name), std::move(file))
        , m_values(std::move(values))
    { }

    const Values &values() const { return m_values; }
    // Counts the changes applied to the values, so that what is derived from them can tell
    // when it is out of date.
    quint64 revision() const { return m_revision; }
    qsizetype size() const { return qsizetype(m_values.size()); }
    const Record *get(const BoxKey &key) const
    {
        const auto found = m_values.find(key);
        return found == m_values.end() ? nullptr : &found->second;
    }

    QCoro::Task<Result> put(BoxKey key, Record record)
    {
        return putAll({{std::move(key), std::move(record)}});
    }

    // Stores several keys in one write: in list order, a later duplicate key winning.
    QCoro::Task<Result> putAll(QList<std::pair<BoxKey, Record>> entries)
    {
        QByteArray frames;
        frames.reserve(4096);
        // Counted against what memory holds now; a write still under way may make it a little
        // off, which only moves the next compaction.
        BoxFile::EntryCounts change;
        std::set<BoxKey> added;
        for (const auto &entry : entries) {
            if (m_values.count(entry.first) > 0 || added.count(entry.first) > 0) {
                ++change.obsolete;
            } else {
                ++change.live;
                if (entries.size() > 1)
                    added.insert(entry.first);
            }
            const Record &record = entry.second;
            const auto written
                = BoxFrames::append(frames, entry.first, [&record](ByteWriter &writer) {
                      BoxCodec<Record>::write(writer, record);
                  });
            if (!written)
                co_return Result::error(QStringLiteral("The key \"%1\" is longer than 255 bytes")
                                            .arg(entry.first.toString()));
        }
        // A local, not the parameter, goes into the lambda (see BoxBase::write).
        auto stored = std::make_shared<QList<std::pair<BoxKey, Record>>>(std::move(entries));
        auto writing = write(std::move(frames), change, [this, stored] {
            for (auto &[key, record] : *stored)
                m_values.insert_or_assign(std::move(key), std::move(record));
            ++m_revision;
        });
        co_return co_await writing;
    }

    QCoro::Task<Result> remove(BoxKey key)
    {
        QByteArray frames;
        if (!BoxFrames::appendDeletion(frames, key))
            co_return Result::error(
                QStringLiteral("The key \"%1\" is longer than 255 bytes").arg(key.toString()));
        const BoxKey removed = key;
        BoxFile::EntryCounts change;
        if (m_values.count(removed) > 0)
            change = {-1, 1};
        auto writing = write(std::move(frames), change, [this, removed] {
            m_values.erase(removed);
            ++m_revision;
        });
        co_return co_await writing;
    }

private:
    Values m_values;
    // Unique across boxes too: a box reopened at the same address does not look unchanged.
    quint64 m_revision = nextBoxGeneration();
};

} // namespace Tillbook
