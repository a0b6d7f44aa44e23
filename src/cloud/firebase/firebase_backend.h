#pragma once

#include "deployment_config.h"
#include "document_store.h"
#include "firebase_auth.h"
#include "firebase_connection_test.h"
#include "firebase_storage.h"
#include "firestore_document_store.h"

#include <QNetworkAccessManager>
#include <QProcessEnvironment>

#include <memory>

namespace Tillbook {

class CredentialStore;

// The Firebase set of one deployment: accounts, documents, pictures and the connection test,
// sharing one network access manager on the UI thread. Made when the deployment's
// configuration names a Firebase project; the emulator variables in `environment` point it at
// local emulators instead of Google's hosts.
class FirebaseBackend
{
public:
    static Expected<std::unique_ptr<FirebaseBackend>>
    create(const DeploymentConfig &config, CredentialStore &credentials,
           const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());

    FirebaseAuth &accounts() { return m_accounts; }
    FirestoreDocumentStore &documents() { return m_documents; }
    FirebaseStorage &objects() { return m_objects; }
    FirebaseConnectionTest &connection() { return m_connection; }
    CloudBackend cloudBackend() { return {m_documents, m_connection}; }
    const FirebaseEndpoints &endpoints() const { return m_endpoints; }

private:
    FirebaseBackend(const FirebaseEndpoints &endpoints, CredentialStore &credentials);

    FirebaseEndpoints m_endpoints;
    QNetworkAccessManager m_network; // before the services: they use it until they are gone
    FirebaseAuth m_accounts;
    FirestoreDocumentStore m_documents;
    FirebaseStorage m_objects;
    FirebaseConnectionTest m_connection;
};

} // namespace Tillbook
