/*
 * Builds the backends that the cloud contract cases run against, and a document store that watches
 * calls. makeBackendUnderTest reads an environment variable and picks either the embedded backend
 * or the Firebase one. EmbeddedUnderTest keeps a database file and an objects folder under the
 * given folder, along with a manual clock and an in-memory keyring. It hands out one
 * EmbeddedBackend under several interfaces. ProbeStore forwards each DocumentStore call to an
 * inner store after an optional pause, counts calls as they start and as they finish, and can turn
 * successful write answers into failures.
 */
#include "cloud_test_support.h"

#include "embedded_accounts.h"
#include "embedded_backend.h"
#include "embedded_objects.h"
#include "firebase_under_test.h"
#include "memory_credential_store.h"
#include "session/clock.h"

#include <QCoroTimer>
#include <QDir>
#include <QFile>

namespace Tillbook {

namespace {

class EmbeddedUnderTest final : public BackendUnderTest
{
public:
    // Member order matters here: the clock and the database path are declared first, so they are
    // ready when the body opens the backend on them. Any failure to open aborts the whole run
    // through qFatal.
    explicit EmbeddedUnderTest(const QString &folder)
        : m_clock(QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC))
        , m_databasePath(QDir(folder).filePath(QStringLiteral("cloud.db")))
    {
        auto opened = EmbeddedBackend::open(m_databasePath, m_clock);
        if (!opened)
            qFatal("cannot open the embedded backend: %s", qPrintable(opened.error()));
        m_backend = std::move(*opened);
        // The case's own accounts are opened the same way a later run opens them, over the same
        // database file, with sign-ins remembered in the in-memory keyring.
        m_accounts = openAccounts(m_credentials);
        // Objects live in an objects folder beside the database. The folder is kept so that
        // fetchObject can turn a download address back into an object path.
        m_objectFolder = QDir(QDir(folder).filePath(QStringLiteral("objects")));
        m_objects = std::make_unique<EmbeddedObjects>(m_objectFolder.path(), *m_backend);
    }

    // One EmbeddedBackend serves as document store, connection test and server clock, so
    // setReachable and the manual clock affect all three at once.
    DocumentStore &documents() override { return *m_backend; }
    ConnectionTest &connection() override { return *m_backend; }
    ServerClock &serverClock() override { return *m_backend; }
    AccountService &accounts() override { return *m_accounts; }
    ObjectStore &objects() override { return *m_objects; }
    // Download addresses here are local file URLs. The bytes come from the file, and the type
    // comes from the object store, asked by the path relative to the objects folder:
    // objects/P/1.png gives P/1.png. A file that cannot be opened gives an empty StoredObject.
    StoredObject fetchObject(const QUrl &downloadUrl) override
    {
        QFile file(downloadUrl.toLocalFile());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QString objectPath = m_objectFolder.relativeFilePath(downloadUrl.toLocalFile());
        auto reading = m_objects->contentType(objectPath);
        return {file.readAll(), QCoro::waitFor(reading)};
    }
    void setReachable(bool reachable) override { m_backend->setReachable(reachable); }
    void advanceTime(std::chrono::milliseconds duration) override
    {
        // The duration is handed over as its millisecond count, for example 1500 for a second and
        // a half.
        m_clock.advance(duration.count());
    }

    void setRulesApply(bool apply) override
    {
        // No caller is the server's own access.
        AccountService *accounts = m_accounts.get();
        // On, the backend gets a function that asks the case's accounts at every call, so whoever
        // is signed in at that moment is the caller. Off, it gets an empty function.
        m_backend->setCaller(apply
                                 ? std::function([accounts] { return accounts->currentAccount(); })
                                 : std::function<std::optional<Account>()>());
    }
    bool isDenial(const QString &error) const override { return m_backend->isDenial(error); }

    BackendCapabilities capabilities() const override { return {}; }
    QString refusalMessage(AccountRefusal refusal) const override
    {
        switch (refusal) {
        // A wrong password and an unknown address share one sentence, so the cases expect the same
        // answer for both.
        case AccountRefusal::WrongPassword:
        case AccountRefusal::UnknownEmail:
            return QStringLiteral("The e-mail address or the password is wrong.");
        case AccountRefusal::AddressInUse:
            return QStringLiteral("An account already uses this e-mail address.");
        case AccountRefusal::BadEmail:
            return QStringLiteral("The e-mail address is badly formatted.");
        case AccountRefusal::ShortPassword:
            return QStringLiteral("The password must be at least 6 characters long.");
        }
        return {};
    }
    // Nothing to do here, because capabilities() says that addresses are verified at sign-up.
    void verifyEmail(const QString &) override { }
    std::unique_ptr<AccountService> openAccounts(CredentialStore &keyring) override
    {
        auto opened = EmbeddedAccounts::open(m_databasePath, keyring,
                                             EmbeddedAccounts::HashStrength::Minimum);
        if (!opened)
            qFatal("cannot open the embedded accounts: %s", qPrintable(opened.error()));
        return std::move(*opened);
    }
    QByteArray localFiles() const override
    {
        QByteArray bytes;
        // The database file and its -wal companion are joined in that order. A file that cannot be
        // opened, such as a missing -wal, adds nothing.
        for (const QString &suffix : {QString(), QStringLiteral("-wal")}) {
            QFile file(m_databasePath + suffix);
            if (file.open(QIODevice::ReadOnly))
                bytes += file.readAll();
        }
        return bytes;
    }

private:
    ManualClock m_clock;
    QString m_databasePath;
    MemoryCredentialStore m_credentials;
    std::unique_ptr<EmbeddedBackend> m_backend;
    std::unique_ptr<AccountService> m_accounts;
    std::unique_ptr<EmbeddedObjects> m_objects;
    QDir m_objectFolder;
};

} // namespace

std::unique_ptr<BackendUnderTest> makeEmbeddedBackend(const QString &folder)
{
    return std::make_unique<EmbeddedUnderTest>(folder);
}

std::unique_ptr<BackendUnderTest> makeBackendUnderTest(const QString &folder)
{
    const QString chosen = qEnvironmentVariable("TILLBOOK_CLOUD_BACKEND");
    // An unset or empty variable, or embedded, picks the embedded backend. Any value other than
    // these and firebase aborts, for example a misspelt embeded.
    if (chosen == u"firebase")
        return makeFirebaseBackend(folder);
    if (!chosen.isEmpty() && chosen != u"embedded")
        qFatal("TILLBOOK_CLOUD_BACKEND must be \"embedded\" or \"firebase\"");
    return makeEmbeddedBackend(folder);
}

QCoro::Task<void> ProbeStore::wait()
{
    // The call is counted when it starts, before the pause, so calls minus finishedCalls is the
    // number of calls still under way.
    ++calls;
    if (delay.count() > 0) {
        const auto pause = delay;
        co_await QCoro::sleepFor(pause);
    }
}

// Counts the write as finished. When loseWriteAnswers is on and the inner store succeeded, it
// replaces that success with a failure, although the inner write has already happened. Failures
// pass through unchanged.
Expected<QDateTime> ProbeStore::written(Expected<QDateTime> answer)
{
    ++finishedCalls;
    if (loseWriteAnswers && answer)
        return Expected<QDateTime>::failure(QStringLiteral("The connection was lost"));
    return answer;
}

QCoro::Task<Expected<std::optional<Document>>> ProbeStore::getDocument(QString documentPath)
{
    // Each forwarding method keeps the same order: the optional pause, then the inner call, then
    // the finish count. Reads count here; writes count through written().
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
    co_return written(std::move(answer));
}

QCoro::Task<Expected<QDateTime>> ProbeStore::setDocuments(DocumentWrites documents)
{
    auto waiting = wait();
    co_await waiting;
    auto call = m_inner.setDocuments(documents);
    auto answer = co_await call;
    co_return written(std::move(answer));
}

QCoro::Task<Expected<QDateTime>> ProbeStore::updateDocument(QString documentPath,
                                                            QVariantMap fields)
{
    auto waiting = wait();
    co_await waiting;
    auto call = m_inner.updateDocument(documentPath, fields);
    auto answer = co_await call;
    co_return written(std::move(answer));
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
