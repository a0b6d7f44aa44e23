#pragma once

#include "box.h"
#include "io/background.h"
#include "records/result.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QHash>
#include <QString>
#include <QThreadPool>

#include <future>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace Tillbook {

// The boxes of this computer, in one folder. Opens a box once (a second request for a box
// that is being opened waits for the first), keeps it until it is closed, and runs all file
// work of its boxes, in order, on one I/O thread.
class BoxStore
{
public:
    explicit BoxStore(QString directory);
    ~BoxStore();
    BoxStore(const BoxStore &) = delete;
    BoxStore &operator=(const BoxStore &) = delete;

    const QString &directory() const { return m_directory; }
    QThreadPool &ioPool() { return m_ioPool; }

    // Box names are kept in lower case; so are their file names.
    static QString normalizedName(const QString &name) { return name.toLower(); }
    // A name becomes a file name: it may not be empty, "." or "..", nor hold a path separator
    // or a character file systems refuse.
    static bool isValidName(const QString &name);

    // Opens the box as a box of `Record` unless it is open already. Fails when the box is in
    // use by another program or holds a record that cannot be read. When damage had to be
    // dropped from the middle of the file, the success message says so (see
    // BoxFile::OpenReport::describeDamage) and the damage listener hears of it.
    template<typename Record>
    QCoro::Task<Result> openBox(QString name);

    // Told, on the caller's thread, of every box that opened with damage dropped from the
    // middle of its file, so that the user can be told too.
    using DamageListener = std::function<void(const QString &name, const BoxFile::OpenReport &)>;
    void setDamageListener(DamageListener listener) { m_damageListener = std::move(listener); }

    // The open box of that name and kind, or nothing.
    template<typename Record>
    Box<Record> *box(const QString &name) const
    {
        const auto found = m_boxes.constFind(normalizedName(name));
        return found == m_boxes.constEnd() ? nullptr : dynamic_cast<Box<Record> *>(found->get());
    }

    bool isOpen(const QString &name) const { return m_boxes.contains(normalizedName(name)); }

    // Closes the box if it is open; a closed box stays closed.
    QCoro::Task<void> closeBox(QString name);

private:
    struct PendingOpen
    {
        AsyncEvent done;
        Result result;
    };

    template<typename Record>
    struct Loaded
    {
        bool opened = false;
        QString error;
        typename Box<Record>::Values values;
    };

    // Decodes the frames of a box being opened (in two halves on two threads when there are
    // many) and applies them in file order to `values`. Fails on the first frame, in file
    // order, that does not hold a `Record`.
    template<typename Record>
    static std::optional<BoxFile::EntryCounts>
    decodeFrames(const std::vector<BoxFrames::RawFrame> &frames,
                 typename Box<Record>::Values &values, QString *error);

    QString m_directory;
    DamageListener m_damageListener;
    QThreadPool m_ioPool;
    QHash<QString, std::shared_ptr<BoxBase>> m_boxes;
    QHash<QString, std::shared_ptr<PendingOpen>> m_opening;
};

template<typename Record>
QCoro::Task<Result> BoxStore::openBox(QString name)
{
    name = normalizedName(name);
    if (!isValidName(name))
        co_return Result::error(QStringLiteral("\"%1\" cannot name a box").arg(name));
    if (m_boxes.contains(name))
        co_return Result::success({});
    if (const auto pending = m_opening.value(name)) {
        co_await pending->done;
        co_return pending->result;
    }
    const auto pending = std::make_shared<PendingOpen>();
    m_opening.insert(name, pending);

    auto file = std::make_unique<BoxFile>(m_directory, name);
    file->setValueCheck([](QByteArrayView value) {
        ByteReader reader(value);
        return BoxCodec<Record>::read(reader).has_value();
    });
    BoxFile *filePointer = file.get();
    // Reading and decoding a large box takes a while: it happens on the I/O thread, helped by
    // a second one, and the decoded values come back in one piece.
    auto loading = runInBackground(m_ioPool, [filePointer] {
        auto result = std::make_shared<Loaded<Record>>();
        std::vector<BoxFrames::RawFrame> frames;
        result->opened = filePointer->openRaw(
            [&frames, filePointer](const BoxFrames::RawFrame &frame, QString *) {
                // A guess that spares most of the growing for boxes of tickets.
                if (frames.empty())
                    frames.reserve(std::size_t(filePointer->fileSize() / 256));
                frames.push_back(frame);
                return true;
            },
            [&frames, &result](QString *error) {
                return decodeFrames<Record>(frames, result->values, error);
            },
            &result->error);
        return result;
    });
    const auto loaded = co_await loading;

    if (loaded->opened) {
        const auto box = std::make_shared<Box<Record>>(m_ioPool, name, std::move(file),
                                                       std::move(loaded->values));
        m_boxes.insert(name, box);
        const BoxFile::OpenReport &report = box->openReport();
        if (report.damagedCopy.isEmpty()) {
            pending->result = Result::success({});
        } else {
            pending->result = Result::success(report.describeDamage(name));
            if (m_damageListener)
                m_damageListener(name, report);
        }
    } else {
        pending->result = Result::error(loaded->error);
    }
    m_opening.remove(name);
    pending->done.set();
    co_return pending->result;
}

template<typename Record>
std::optional<BoxFile::EntryCounts>
BoxStore::decodeFrames(const std::vector<BoxFrames::RawFrame> &frames,
                       typename Box<Record>::Values &values, QString *error)
{
    using Values = typename Box<Record>::Values;
    // What a run of frames leaves: its values, the keys its last word on was a deletion, and
    // how many of its frames it made obsolete.
    struct Decoded
    {
        Values values;
        std::set<BoxKey> deleted;
        qint64 obsolete = 0;
        qsizetype failedAt = -1;
        QString error;
    };
    const auto decode = [&frames](std::size_t begin, std::size_t end) {
        Decoded decoded;
        BoxTextPool pool;
        for (std::size_t index = begin; index < end; ++index) {
            const BoxFrames::RawFrame &frame = frames[index];
            BoxKey key = BoxFrames::decodeKey(frame.key);
            if (frame.isDeletion()) {
                if (decoded.values.erase(key) > 0)
                    ++decoded.obsolete;
                decoded.deleted.insert(std::move(key));
                continue;
            }
            ByteReader reader(frame.value);
            // The key of a ticket is its id: hold the text once.
            pool.setKey(key.textIf());
            auto record = BoxCodec<Record>::readPooled(reader, &decoded.error, &pool);
            pool.setKey(nullptr);
            if (!record) {
                decoded.failedAt = qsizetype(index);
                break;
            }
            if (!decoded.deleted.empty())
                decoded.deleted.erase(key);
            // Keys mostly arrive in order (ids grow with time): most go at the end.
            Values &held = decoded.values;
            if (held.empty() || std::prev(held.end())->first < key)
                held.emplace_hint(held.end(), std::move(key), std::move(*record));
            else if (!held.insert_or_assign(std::move(key), std::move(*record)).second)
                ++decoded.obsolete;
        }
        return decoded;
    };
    // Below this, a second thread costs more than it saves.
    constexpr std::size_t parallelMinimum = 4096;
    const std::size_t middle = frames.size() >= parallelMinimum ? frames.size() / 2 : 0;
    std::future<Decoded> secondHalf;
    if (middle > 0)
        secondHalf = std::async(std::launch::async, decode, middle, frames.size());
    // This thread takes the first half, whose nodes it then moves into the second half's map:
    // they are still in its own cache.
    Decoded first = middle > 0 ? decode(0, middle) : Decoded {};
    Decoded second = middle > 0 ? secondHalf.get() : decode(0, frames.size());

    for (const Decoded *half : {&first, &second}) {
        if (half->failedAt >= 0) {
            *error
                = QStringLiteral("key \"%1\": %2")
                      .arg(BoxFrames::decodeKey(frames[std::size_t(half->failedAt)].key).toString(),
                           half->error);
            return std::nullopt;
        }
    }
    // The second half comes later in the file: its deletions and values win. Its nodes are
    // joined by the first half's in one ordered walk, without copying a value.
    BoxFile::EntryCounts counts;
    counts.obsolete = first.obsolete + second.obsolete;
    for (const BoxKey &key : second.deleted)
        counts.obsolete += qint64(first.values.erase(key));
    Values &joined = second.values;
    auto next = joined.begin();
    while (!first.values.empty()) {
        auto node = first.values.extract(first.values.begin());
        while (next != joined.end() && next->first < node.key())
            ++next;
        if (next != joined.end() && next->first == node.key())
            ++counts.obsolete;
        else
            joined.insert(next, std::move(node));
    }
    values = std::move(joined);
    counts.live = qint64(values.size());
    return counts;
}

} // namespace Tillbook
