#pragma once

#include "document_store.h"

#include <chrono>
#include <memory>

namespace Tillbook {

// A backend as the contract tests drive it.
class BackendUnderTest
{
public:
    virtual ~BackendUnderTest() = default;
    virtual DocumentStore &documents() = 0;
    virtual ConnectionTest &connection() = 0;
    virtual ServerClock &serverClock() = 0;
    // Plays a computer without a connection.
    virtual void setReachable(bool reachable) = 0;
    // Lets the backend's time pass; the embedded backend follows a test clock.
    virtual void advanceTime(std::chrono::milliseconds duration) = 0;
};

// The embedded backend on a database file in `folder`, following a test clock that starts at
// 2024-05-01 10:00 UTC and moves only when told.
std::unique_ptr<BackendUnderTest> makeEmbeddedBackend(const QString &folder);

// The backend the contract cases run against: the embedded one, or the Firebase emulators when
// TILLBOOK_CLOUD_BACKEND is "firebase" (firebase_under_test.h).
std::unique_ptr<BackendUnderTest> makeBackendUnderTest(const QString &folder);

// Passes every call to another store, counting them and, when asked, answering only after a
// delay: a slow or watched network.
class ProbeStore final : public DocumentStore
{
public:
    explicit ProbeStore(DocumentStore &inner)
        : m_inner(inner)
    { }

    int calls = 0;
    int finishedCalls = 0;
    std::chrono::milliseconds delay {0};

    QCoro::Task<Expected<std::optional<Document>>> getDocument(QString documentPath) override;
    QCoro::Task<Expected<QDateTime>> setDocument(QString documentPath, QVariantMap fields) override;
    QCoro::Task<Expected<QDateTime>> updateDocument(QString documentPath,
                                                    QVariantMap fields) override;
    QCoro::Task<Expected<DocumentList>> listDocuments(QString collectionPath) override;
    QCoro::Task<Expected<DocumentList>> queryGreaterThan(QString collectionPath, QString field,
                                                         QDateTime after) override;
    QString newDocumentId() override { return m_inner.newDocumentId(); }

private:
    QCoro::Task<void> wait();

    DocumentStore &m_inner;
};

} // namespace Tillbook
