/*
 * Opens the backend the till works against, either Firebase or an embedded database in the data
 * folder, and wraps it so the services reach both through the same CloudConnection interfaces. The
 * embedded wrapper owns the backend and the accounts, and builds its object store and server time
 * on top of the backend. The Firebase wrapper passes each interface on to the backend's own parts
 * and takes network time over HTTP from the deployment's time site. open() stops at the first step
 * that fails and returns its message.
 */
#include "cloud_connection.h"

#include "embedded_accounts.h"
#include "embedded_backend.h"
#include "embedded_objects.h"
#include "firebase_backend.h"

#include <QDir>

namespace Tillbook {

namespace {

class EmbeddedConnection final : public CloudConnection
{
public:
    // m_backend is declared before m_objects and m_time, so it already holds the backend when they
    // are given a reference to it.
    EmbeddedConnection(std::unique_ptr<EmbeddedBackend> backend,
                       std::unique_ptr<EmbeddedAccounts> accounts, const QString &pictureFolder)
        : m_backend(std::move(backend))
        , m_accounts(std::move(accounts))
        , m_objects(pictureFolder, *m_backend)
        , m_time(*m_backend)
    {
        // Every document call is checked against the access rules for the account signed in
        // at the time of the call, as a cloud server would.
        m_backend->setCaller([accounts = m_accounts.get()] { return accounts->currentAccount(); });
    }

    AccountService &accounts() override { return *m_accounts; }
    DocumentStore &documents() override { return *m_backend; }
    ConnectionTest &connection() override { return *m_backend; }
    ObjectStore &objects() override { return m_objects; }
    NetworkTime &networkTime() override { return m_time; }
    bool isEmbedded() const override { return true; }
    // A non-owning pointer; it stays valid only as long as this connection.
    EmbeddedBackend *embedded() override { return m_backend.get(); }

private:
    std::unique_ptr<EmbeddedBackend> m_backend;
    std::unique_ptr<EmbeddedAccounts> m_accounts;
    EmbeddedObjects m_objects;
    ServerClockTime m_time;
};

class FirebaseConnection final : public CloudConnection
{
public:
    // m_network is declared before m_time, so the time source gets a network manager that is
    // already built.
    FirebaseConnection(std::unique_ptr<FirebaseBackend> backend, const DeploymentConfig &config)
        : m_backend(std::move(backend))
        , m_time(m_network, QUrl(config.networkTimeSite))
    { }

    AccountService &accounts() override { return m_backend->accounts(); }
    DocumentStore &documents() override { return m_backend->documents(); }
    ConnectionTest &connection() override { return m_backend->connection(); }
    ObjectStore &objects() override { return m_backend->objects(); }
    NetworkTime &networkTime() override { return m_time; }
    bool isEmbedded() const override { return false; }

private:
    std::unique_ptr<FirebaseBackend> m_backend;
    QNetworkAccessManager m_network;
    HttpNetworkTime m_time;
};

} // namespace

Expected<std::unique_ptr<CloudConnection>>
CloudConnection::open(const DeploymentConfig &config, const QString &dataFolder,
                      CredentialStore &credentials, const Clock &clock,
                      const QProcessEnvironment &environment)
{
    using Opened = Expected<std::unique_ptr<CloudConnection>>;
    // The Firebase path uses neither the data folder nor the clock.
    if (config.usesFirebase()) {
        auto firebase = FirebaseBackend::create(config, credentials, environment);
        if (!firebase)
            return Opened::failure(firebase.error());
        return std::unique_ptr<CloudConnection>(
            new FirebaseConnection(std::move(*firebase), config));
    }
    const QDir folder(dataFolder);
    // mkpath(".") creates the data folder itself, and also succeeds when it already exists.
    if (!folder.mkpath(QStringLiteral(".")))
        return Opened::failure(u"cannot make the data folder " + dataFolder);
    const QString database = folder.filePath(QStringLiteral("cloud.db"));
    auto backend = EmbeddedBackend::open(database, clock);
    if (!backend)
        return Opened::failure(backend.error());
    // The accounts open the same database file as the backend. If they fail, the backend already
    // opened is released when the function returns.
    auto accounts = EmbeddedAccounts::open(database, credentials);
    if (!accounts)
        return Opened::failure(accounts.error());
    return std::unique_ptr<CloudConnection>(new EmbeddedConnection(
        std::move(*backend), std::move(*accounts), folder.filePath(QStringLiteral("pictures"))));
}

} // namespace Tillbook
