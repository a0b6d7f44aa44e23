/*
 * Builds the Firebase set of one deployment: create works out the endpoints first and constructs
 * the backend only when they are valid. Its services share the one network access manager, and the
 * accounts service hands ID tokens to the document and object stores.
 */
#include "firebase_backend.h"

#include <QNetworkProxy>

namespace Tillbook {

Expected<std::unique_ptr<FirebaseBackend>>
FirebaseBackend::create(const DeploymentConfig &config, CredentialStore &credentials,
                        const QProcessEnvironment &environment)
{
    const auto endpoints = FirebaseEndpoints::fromConfig(config, environment);
    // A configuration without the project's keys, or an emulator variable that is not host:port,
    // stops here with that message.
    if (!endpoints)
        return Expected<std::unique_ptr<FirebaseBackend>>::failure(endpoints.error());
    return std::unique_ptr<FirebaseBackend>(new FirebaseBackend(*endpoints, credentials));
}

FirebaseBackend::FirebaseBackend(const FirebaseEndpoints &endpoints, CredentialStore &credentials)
    : m_endpoints(endpoints)
    , m_accounts(m_network, endpoints, credentials)
    , m_documents(m_network, endpoints, m_accounts)
    , m_objects(m_network, endpoints, m_accounts)
    , m_connection(endpoints.connectionTestHost)
{
    // The emulators are on this computer: a proxy of the environment must not be asked.
    if (endpoints.usesEmulators)
        m_network.setProxy(QNetworkProxy::NoProxy);
}

} // namespace Tillbook
