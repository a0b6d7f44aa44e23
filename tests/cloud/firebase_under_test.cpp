/*
 * Drives the Firebase backend against local emulators for the contract cases. FirebaseUnderTest
 * first empties the document and account emulators. It then builds a FirebaseBackend with an
 * in-memory keyring, plus its own document and object stores. These stores share one network
 * manager and take their tokens from SwitchedTokens, which sends the owner token until the rules
 * are switched on and the signed-in account's token after. toEmulator sends the emulators'
 * administrative requests and aborts the run on any failure; the free functions use it to clear
 * data and to apply a pending verification code.
 */
#include "firebase_under_test.h"

#include "firebase_backend.h"
#include "firebase_rest.h"
#include "memory_credential_store.h"
#include "prefs/credential_store.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QThread>

namespace Tillbook {

namespace {

// Hands out the emulators' owner token, which passes every access rule, or, once the rules
// apply, the ID token of the account signed in (none when signed out).
class SwitchedTokens final : public IdTokenSource
{
public:
    explicit SwitchedTokens(IdTokenSource &account)
        : m_account(account)
    { }

    // Read at every token request, so switching it changes the very next call of the stores.
    bool rulesApply = false;

    // While off, the fixed owner token goes out; while on, whatever the signed-in account's token
    // source answers.
    QCoro::Task<Expected<QString>> idToken() override
    {
        if (!rulesApply)
            co_return QStringLiteral("owner");
        auto getting = m_account.idToken();
        co_return co_await getting;
    }

private:
    IdTokenSource &m_account;
};

// The accounts of another run of the program, with its own backend set.
class AccountsOfRun final : public AccountService
{
public:
    // Owns a whole second FirebaseBackend built on the given keyring, so it restores and remembers
    // sign-ins there as a new run of the program would. Every call goes to that backend's
    // accounts.
    explicit AccountsOfRun(std::unique_ptr<FirebaseBackend> backend)
        : m_backend(std::move(backend))
    { }

    QCoro::Task<void> restoreSignIn() override { return accounts().restoreSignIn(); }
    std::optional<Account> currentAccount() const override
    {
        return m_backend->accounts().currentAccount();
    }
    QCoro::Task<Expected<Account>> signIn(QString email, QString password) override
    {
        return accounts().signIn(std::move(email), std::move(password));
    }
    QCoro::Task<Expected<Account>> createAccount(QString email, QString password) override
    {
        return accounts().createAccount(std::move(email), std::move(password));
    }
    QCoro::Task<Expected<Done>> sendEmailVerification() override
    {
        return accounts().sendEmailVerification();
    }
    QCoro::Task<Expected<Done>> sendPasswordReset(QString email) override
    {
        return accounts().sendPasswordReset(std::move(email));
    }
    QCoro::Task<void> signOut() override { return accounts().signOut(); }

private:
    FirebaseAuth &accounts() { return m_backend->accounts(); }

    std::unique_ptr<FirebaseBackend> m_backend;
};

std::unique_ptr<FirebaseBackend> makeBackend(CredentialStore &keyring)
{
    auto created = FirebaseBackend::create(emulatorDeployment(), keyring);
    if (!created)
        qFatal("cannot make the Firebase backend: %s", qPrintable(created.error()));
    return std::move(*created);
}

// Sends one request to an emulator's own API and fails the run when it is not answered.
RestAnswer toEmulator(const QByteArray &verb, const char *variable, const QString &path,
                      const QByteArray &body = {})
{
    // A fresh network manager is made for each request, with no proxy, so the request goes
    // straight to the emulator host.
    QNetworkAccessManager network;
    network.setProxy(QNetworkProxy::NoProxy);
    // The base address ends in a slash, so a relative path such as emulator/v1/projects/... is
    // appended after the host instead of replacing a path segment.
    QNetworkRequest request(emulatorAddress(variable).resolved(QUrl(path)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    auto sending = sendRequest(network, request, verb, body);
    const auto sent = QCoro::waitFor(sending);
    // A transport failure and an answer that did not succeed both abort, with the verb, the path
    // and the reason in the message.
    if (!sent || !sent->succeeded())
        qFatal("%s %s: %s", verb.constData(), qPrintable(path),
               qPrintable(sent ? sent->failure() : sent.error()));
    return *sent;
}

// Implements ConnectionTest itself, so setReachable can make hasInternet answer false while the
// stores still reach the emulators.
class FirebaseUnderTest final : public BackendUnderTest, public ConnectionTest
{
public:
    // Empties the emulators before anything is made.
    FirebaseUnderTest()
        : m_backend((clearEmulators(), makeBackend(m_credentials)))
        , m_tokens(m_backend->accounts())
        , m_documents(m_network, m_backend->endpoints(), m_tokens)
        , m_objects(m_network, m_backend->endpoints(), m_tokens)
    {
        // Members are built in declaration order: the keyring and the network manager first, then
        // m_backend. Its initializer clears both emulators through the comma operator before
        // creating the backend. The token switch and the stores come after it because they need
        // its accounts and endpoints. The proxy is switched off before any request goes out.
        m_network.setProxy(QNetworkProxy::NoProxy);
    }

    DocumentStore &documents() override { return m_documents; }
    ConnectionTest &connection() override { return *this; }
    ServerClock &serverClock() override { return m_documents; }
    AccountService &accounts() override { return m_backend->accounts(); }
    ObjectStore &objects() override { return m_objects; }
    StoredObject fetchObject(const QUrl &downloadUrl) override
    {
        // The bytes from the address; the type from the object's metadata (same address
        // without the query).
        auto downloading = sendRequest(m_network, QNetworkRequest(downloadUrl), "GET");
        const auto bytes = QCoro::waitFor(downloading);
        QUrl metadataUrl = downloadUrl;
        // Dropping the query turns the download address into the metadata address. If either
        // request fails, the result is empty.
        metadataUrl.setQuery(QString());
        auto describing = sendRequest(m_network, QNetworkRequest(metadataUrl), "GET");
        const auto metadata = QCoro::waitFor(describing);
        if (!bytes || !bytes->succeeded() || !metadata || !metadata->succeeded())
            return {};
        return {bytes->body, metadata->object().value(u"contentType").toString()};
    }
    void setReachable(bool reachable) override { m_reachable = reachable; }
    // The emulator follows the real clock; the cases need only that times differ, so a few
    // milliseconds stand for any duration.
    void advanceTime(std::chrono::milliseconds duration) override
    {
        // The sleep is capped at 5 ms: one minute sleeps 5 ms, and 2 ms sleeps 2 ms.
        QThread::msleep(std::min<qint64>(duration.count(), 5));
    }

    void setRulesApply(bool apply) override { m_tokens.rulesApply = apply; }
    bool isDenial(const QString &error) const override { return m_documents.isDenial(error); }

    BackendCapabilities capabilities() const override
    {
        BackendCapabilities capabilities;
        // An address counts as verified only after verifyEmail applies its code.
        capabilities.verifiedAtSignUp = false;
        capabilities.sendsPasswordReset = true;
        // When this is false, the access case skips the picture writes it expects to be refused.
        capabilities.checksObjectRules = false; // the storage emulator's rules stand-in
        return capabilities;
    }
    QString refusalMessage(AccountRefusal refusal) const override
    {
        // Each refusal is mapped to its Auth error code, and FirebaseAuth words it, so the
        // expected sentence is the one the backend itself shows. The empty code remains only for a
        // value outside the enum.
        const char *code = "";
        switch (refusal) {
        case AccountRefusal::WrongPassword:
            code = "INVALID_PASSWORD";
            break;
        case AccountRefusal::UnknownEmail:
            code = "EMAIL_NOT_FOUND";
            break;
        case AccountRefusal::AddressInUse:
            code = "EMAIL_EXISTS";
            break;
        case AccountRefusal::BadEmail:
            code = "INVALID_EMAIL";
            break;
        case AccountRefusal::ShortPassword:
            code = "WEAK_PASSWORD";
            break;
        }
        return FirebaseAuth::messageForError(QString::fromLatin1(code));
    }
    void verifyEmail(const QString &email) override { verifyEmulatedEmail(email); }
    std::unique_ptr<AccountService> openAccounts(CredentialStore &keyring) override
    {
        // Builds a second backend over the given keyring. The emulator data is shared, so it sees
        // the same accounts.
        return std::make_unique<AccountsOfRun>(makeBackend(keyring));
    }
    // The accounts and documents are on the servers; only the keyring holds the sign-in.
    QByteArray localFiles() const override { return {}; }

    // Answers false while set unreachable, without asking anything; otherwise the backend's own
    // connection test decides.
    QCoro::Task<bool> hasInternet() override
    {
        if (!m_reachable)
            co_return false;
        auto testing = m_backend->connection().hasInternet();
        co_return co_await testing;
    }

private:
    static void clearEmulators()
    {
        clearEmulatedDocuments();
        clearEmulatedAccounts();
    }

    MemoryCredentialStore m_credentials;
    QNetworkAccessManager m_network; // before the stores: they use it until they are gone
    std::unique_ptr<FirebaseBackend> m_backend;
    SwitchedTokens m_tokens;
    FirestoreDocumentStore m_documents;
    FirebaseStorage m_objects;
    bool m_reachable = true;
};

} // namespace

DeploymentConfig emulatorDeployment()
{
    DeploymentConfig config;
    config.apiKey = QStringLiteral("demo-key");
    config.projectId = QStringLiteral("demo-tillbook");
    config.storageBucket = QStringLiteral("demo-tillbook.appspot.com");
    return config;
}

QUrl emulatorAddress(const char *variable)
{
    // The variable holds the host and port. An empty or unset one aborts with a hint to run
    // through CTest.
    const QString host = qEnvironmentVariable(variable);
    if (host.isEmpty())
        qFatal("%s is not set: run the Firebase tests through CTest", variable);
    return QUrl(u"http://" + host + u'/');
}

// One DELETE on the emulator's endpoint for the demo project's default database removes all of its
// documents.
void clearEmulatedDocuments()
{
    toEmulator("DELETE", "FIRESTORE_EMULATOR_HOST",
               u"emulator/v1/projects/"_qs + emulatorDeployment().projectId
                   + u"/databases/(default)/documents");
}

void verifyEmulatedEmail(const QString &email)
{
    const QString project = emulatorDeployment().projectId;
    const QJsonArray codes = toEmulator("GET", "FIREBASE_AUTH_EMULATOR_HOST",
                                        u"emulator/v1/projects/" + project + u"/oobCodes")
                                 .object()
                                 .value(u"oobCodes")
                                 .toArray();
    QString verification;
    // The Auth emulator lists every out-of-band code it issued. The last VERIFY_EMAIL code for
    // this address in the list wins, and finding none aborts the run.
    for (const QJsonValue code : codes) {
        const QJsonObject sent = code.toObject();
        if (sent.value(u"email").toString() == email
            && sent.value(u"requestType").toString() == u"VERIFY_EMAIL")
            verification = sent.value(u"oobCode").toString();
    }
    if (verification.isEmpty())
        qFatal("no verification mail was sent to %s", qPrintable(email));
    const QJsonObject applying {{u"oobCode"_qs, verification}};
    // Posting the code to accounts:update with the API key applies it, as following the mail's
    // link does.
    toEmulator("POST", "FIREBASE_AUTH_EMULATOR_HOST",
               u"identitytoolkit.googleapis.com/v1/accounts:update?key="_qs
                   + emulatorDeployment().apiKey,
               QJsonDocument(applying).toJson(QJsonDocument::Compact));
}

void clearEmulatedAccounts()
{
    toEmulator("DELETE", "FIREBASE_AUTH_EMULATOR_HOST",
               u"emulator/v1/projects/"_qs + emulatorDeployment().projectId + u"/accounts");
}

// The folder is unused, because all data lives in the emulators.
std::unique_ptr<BackendUnderTest> makeFirebaseBackend(const QString &)
{
    return std::make_unique<FirebaseUnderTest>();
}

} // namespace Tillbook
