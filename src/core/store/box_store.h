#pragma once

#include "box.h"
#include "io/background.h"
#include "records/result.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QHash>
#include <QString>
#include <QThreadPool>

#include <memory>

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
    // use by another program or holds a record that cannot be read.
    template<typename Record>
    QCoro::Task<Result> openBox(QString name);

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

    QString m_directory;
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
    BoxFile *filePointer = file.get();
    // Reading and decoding a large box takes a while: it happens on the I/O thread, and the
    // decoded values come back in one piece.
    auto loading = runInBackground(m_ioPool, [filePointer] {
        auto result = std::make_shared<Loaded<Record>>();
        auto &values = result->values;
        result->opened = filePointer->open(
            [&values](const BoxFrames::Frame &frame, QString *error) {
                if (frame.isDeletion()) {
                    values.erase(frame.key);
                    return true;
                }
                ByteReader reader(frame.value);
                auto record = BoxCodec<Record>::read(reader, error);
                if (!record) {
                    *error = QStringLiteral("key \"%1\": %2").arg(frame.key.toString(), *error);
                    return false;
                }
                // Keys mostly arrive in order (ids grow with time): hint at the end.
                values.insert_or_assign(values.end(), frame.key, std::move(*record));
                return true;
            },
            &result->error);
        return result;
    });
    const auto loaded = co_await loading;

    if (loaded->opened) {
        m_boxes.insert(name,
                       std::make_shared<Box<Record>>(m_ioPool, name, std::move(file),
                                                     std::move(loaded->values)));
        pending->result = Result::success({});
    } else {
        pending->result = Result::error(loaded->error);
    }
    m_opening.remove(name);
    pending->done.set();
    co_return pending->result;
}

} // namespace Tillbook
