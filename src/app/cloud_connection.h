#pragma once

#include "account_service.h"
#include "deployment_config.h"
#include "document_store.h"
#include "network_time.h"
#include "object_store.h"

#include <QProcessEnvironment>

#include <memory>

namespace Tillbook {

class Clock;
class CredentialStore;
class EmbeddedBackend;

// The backend the till talks to, chosen once at start-up: Firebase when the deployment names
// a Firebase project, otherwise the embedded backend in the application data folder, which
// needs no account anywhere. Either way the services see the same interfaces.
class CloudConnection
{
public:
    virtual ~CloudConnection() = default;

    // `environment` may point Firebase at emulators (FIRESTORE_EMULATOR_HOST...).
    static Expected<std::unique_ptr<CloudConnection>>
    open(const DeploymentConfig &config, const QString &dataFolder, CredentialStore &credentials,
         const Clock &clock,
         const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());

    virtual AccountService &accounts() = 0;
    virtual DocumentStore &documents() = 0;
    virtual ConnectionTest &connection() = 0;
    virtual ObjectStore &objects() = 0;
    virtual NetworkTime &networkTime() = 0;
    virtual bool isEmbedded() const = 0;
    // The embedded backend itself, when it is the one in use (tests switch its connection).
    virtual EmbeddedBackend *embedded() { return nullptr; }

    CloudBackend backend() { return {documents(), connection()}; }
};

} // namespace Tillbook
