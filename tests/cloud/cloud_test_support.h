#pragma once

#include <QUrl>

#include "account_service.h"
#include "document_store.h"
#include "object_store.h"

#include <chrono>
#include <memory>

namespace Tillbook {

class CredentialStore;

// What one backend does differently from the other, by design. The cases read these instead
// of being written twice.
struct BackendCapabilities
{
    // A new account's address counts as verified at once (there is no mail on one computer);
    // otherwise it is verified by following the link of the verification mail (verifyEmail).
    bool verifiedAtSignUp = true;
    // A password reset mail is sent; otherwise the reset is refused.
    bool sendsPasswordReset = false;
    // Picture writes are checked against the access rules by the backend under test.
    bool checksObjectRules = true;
};

// An object as anyone holding its download address gets it.
struct StoredObject
{
    QByteArray bytes;
    QString contentType;
};

// The account refusals whose wording each backend chooses.
enum class AccountRefusal { WrongPassword, UnknownEmail, AddressInUse, BadEmail, ShortPassword };

// A backend as the contract tests drive it.
class BackendUnderTest
{
public:
    virtual ~BackendUnderTest() = default;
    virtual DocumentStore &documents() = 0;
    virtual ConnectionTest &connection() = 0;
    virtual ServerClock &serverClock() = 0;
    virtual AccountService &accounts() = 0;
    virtual ObjectStore &objects() = 0;
    // Plays a computer without a connection.
    virtual void setReachable(bool reachable) = 0;
    // Lets the backend's time pass; the embedded backend follows a test clock.
    virtual void advanceTime(std::chrono::milliseconds duration) = 0;

    // Off at first: documents() and objects() have the server's own access, which no rule
    // limits, as the cases of the store itself need. On: every call is made as the account
    // signed in on accounts() (none: signed out) and the access rules decide.
    virtual void setRulesApply(bool apply) = 0;
    // Whether a failure's message is the access rules' refusal.
    virtual bool isDenial(const QString &error) const = 0;

    virtual BackendCapabilities capabilities() const = 0;
    // The sentence the backend's accounts answer for a refusal.
    virtual QString refusalMessage(AccountRefusal refusal) const = 0;
    // Verifies the address as following the verification mail's link does (only for a backend
    // that does not verify at sign-up).
    virtual void verifyEmail(const QString &email) = 0;
    // The accounts as the next run of the program opens them: over the same backend data,
    // remembering the sign-in in `keyring`.
    virtual std::unique_ptr<AccountService> openAccounts(CredentialStore &keyring) = 0;
    // Downloads an object by the address objects() gave for it; empty when it cannot.
    virtual StoredObject fetchObject(const QUrl &downloadUrl) = 0;
    // What the backend keeps in files on this computer (the keyring aside).
    virtual QByteArray localFiles() const = 0;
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
    // Writes still reach the inner store, but answer a failure: the connection cut after the
    // cloud committed.
    bool loseWriteAnswers = false;

    QCoro::Task<Expected<std::optional<Document>>> getDocument(QString documentPath) override;
    QCoro::Task<Expected<QDateTime>> setDocument(QString documentPath, QVariantMap fields) override;
    QCoro::Task<Expected<QDateTime>> updateDocument(QString documentPath,
                                                    QVariantMap fields) override;
    QCoro::Task<Expected<QDateTime>> setDocuments(DocumentWrites documents) override;
    QCoro::Task<Expected<DocumentList>> listDocuments(QString collectionPath) override;
    QCoro::Task<Expected<DocumentList>> queryGreaterThan(QString collectionPath, QString field,
                                                         QDateTime after) override;
    QString newDocumentId() override { return m_inner.newDocumentId(); }
    bool isDenial(const QString &error) const override { return m_inner.isDenial(error); }

private:
    QCoro::Task<void> wait();
    Expected<QDateTime> written(Expected<QDateTime> answer);

    DocumentStore &m_inner;
};

} // namespace Tillbook
