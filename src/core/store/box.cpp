#include "box.h"

#include "io/background.h"

#include <atomic>

#include <QCoroFuture>

namespace Tillbook {

quint64 nextBoxGeneration()
{
    static std::atomic<quint64> generations {1};
    return generations.fetch_add(1) << 32;
}

struct BoxBase::PendingWrite
{
    std::function<void()> apply;
    bool finished = false;
    bool written = false;
    QString error;
    AsyncEvent applied;
};

BoxBase::BoxBase(QThreadPool &ioPool, QString name, std::unique_ptr<BoxFile> file)
    : m_ioPool(ioPool)
    , m_name(std::move(name))
    , m_file(std::move(file))
    , m_openReport(m_file ? m_file->openReport() : BoxFile::OpenReport {})
{
    m_idle.set();
}

BoxBase::~BoxBase()
{
    // The files may only be touched on the I/O thread: wait until no job uses them.
    if (m_file) {
        m_ioPool.waitForDone();
        m_file->close();
    }
}

QCoro::Task<Result> BoxBase::write(QByteArray frames, BoxFile::EntryCounts change,
                                   std::function<void()> apply)
{
    if (m_closing || !m_file)
        co_return Result::error(QStringLiteral("The box \"%1\" is closed").arg(m_name));
    // Nothing to store (a download that found nothing new): no trip to the disk, and the
    // values, which nothing changes, keep their revision.
    if (frames.isEmpty() && isIdle())
        co_return Result::success({});
    auto pending = std::make_shared<PendingWrite>();
    pending->apply = std::move(apply);
    m_pending.push_back(pending);
    m_idle.reset();

    struct Outcome
    {
        bool written = false;
        QString error;
    };
    BoxFile *file = m_file.get();
    const QByteArray bytes = std::move(frames);
    auto appending = runInBackground(m_ioPool, [file, bytes, change] {
        Outcome result;
        result.written = file->append(bytes, change, &result.error);
        return result;
    });
    const Outcome outcome = co_await appending;
    pending->finished = true;
    pending->written = outcome.written;
    pending->error = outcome.error;
    applyFinishedWrites();
    co_await pending->applied;
    co_return pending->written ? Result::success({}) : Result::error(pending->error);
}

void BoxBase::applyFinishedWrites()
{
    // Writes reach the disk in the order they were started; memory follows the same order even
    // when their completions are noticed in another.
    while (!m_pending.empty() && m_pending.front()->finished) {
        const std::shared_ptr<PendingWrite> next = m_pending.front();
        m_pending.pop_front();
        if (next->written)
            next->apply();
        next->applied.set();
    }
    if (m_pending.empty())
        m_idle.set();
}

QCoro::Task<void> BoxBase::close()
{
    m_closing = true;
    while (!m_idle.isSet())
        co_await m_idle;
    if (!m_file)
        co_return;
    BoxFile *file = m_file.get();
    auto closing = runInBackground(m_ioPool, [file] { file->close(); });
    co_await closing;
    m_file.reset();
}

} // namespace Tillbook
