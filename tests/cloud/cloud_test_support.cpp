#include "cloud_test_support.h"

#include "embedded_backend.h"
#include "firebase_under_test.h"
#include "session/clock.h"

#include <QCoroTimer>
#include <QDir>

namespace Tillbook {

namespace {

class EmbeddedUnderTest final : public BackendUnderTest
{
public:
    explicit EmbeddedUnderTest(const QString &folder)
        : m_clock(QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC))
    {
        auto opened
            = EmbeddedBackend::open(QDir(folder).filePath(QStringLiteral("cloud.db")), m_clock);
        if (!opened)
            qFatal("cannot open the embedded backend: %s", qPrintable(opened.error()));
        m_backend = std::move(*opened);
    }

    DocumentStore &documents() override { return *m_backend; }
    ConnectionTest &connection() override { return *m_backend; }
    ServerClock &serverClock() override { return *m_backend; }
    void setReachable(bool reachable) override { m_backend->setReachable(reachable); }
    void advanceTime(std::chrono::milliseconds duration) override
    {
        m_clock.advance(duration.count());
    }

private:
    ManualClock m_clock;
    std::unique_ptr<EmbeddedBackend> m_backend;
};

} // namespace

std::unique_ptr<BackendUnderTest> makeEmbeddedBackend(const QString &folder)
{
    return std::make_unique<EmbeddedUnderTest>(folder);
}

std::unique_ptr<BackendUnderTest> makeBackendUnderTest(const QString &folder)
{
    const QString chosen = qEnvironmentVariable("TILLBOOK_CLOUD_BACKEND");
    if (chosen == u"firebase")
        return makeFirebaseBackend(folder);
    if (!chosen.isEmpty() && chosen != u"embedded")
        qFatal("TILLBOOK_CLOUD_BACKEND must be \"embedded\" or \"firebase\"");
    return makeEmbeddedBackend(folder);
}

QCoro::Task<void> ProbeStore::wait()
{
    ++calls;
    if (delay.count() > 0) {
        const auto pause = delay;
        co_await QCoro::sleepFor(pause);
    }
}

QCoro::Task<Expected<std::optional<Document>>> ProbeStore::getDocument(QString documentPath)
{
    auto waiting = wait();
    co_await waiting;
    auto call = m_inner.getDocument(documentPath);
    auto answer = co_await call;
    ++finishedCalls;
    co_return answer;
}

QCoro::Task<Expected<QDateTime>> ProbeStore::setDocument(QString documentPath, QVariantMap fields)
{
    auto waiting = wait();
    co_await waiting;
    auto call = m_inner.setDocument(documentPath, fields);
    auto answer = co_await call;
    ++finishedCalls;
    co_return answer;
}

QCoro::Task<Expected<QDateTime>> ProbeStore::updateDocument(QString documentPath,
                                                            QVariantMap fields)
{
    auto waiting = wait();
    co_await waiting;
    auto call = m_inner.updateDocument(documentPath, fields);
    auto answer = co_await call;
    ++finishedCalls;
    co_return answer;
}

QCoro::Task<Expected<DocumentList>> ProbeStore::listDocuments(QString collectionPath)
{
    auto waiting = wait();
    co_await waiting;
    auto call = m_inner.listDocuments(collectionPath);
    auto answer = co_await call;
    ++finishedCalls;
    co_return answer;
}

QCoro::Task<Expected<DocumentList>> ProbeStore::queryGreaterThan(QString collectionPath,
                                                                 QString field, QDateTime after)
{
    auto waiting = wait();
    co_await waiting;
    auto call = m_inner.queryGreaterThan(collectionPath, field, after);
    auto answer = co_await call;
    ++finishedCalls;
    co_return answer;
}

} // namespace Tillbook
