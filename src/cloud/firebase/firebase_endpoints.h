#pragma once

#include "deployment_config.h"
#include "records/expected.h"

#include <QProcessEnvironment>
#include <QString>

namespace Tillbook {

// Where the Firebase services of one project answer: Google's hosts, or the local emulators
// named by the standard variables FIRESTORE_EMULATOR_HOST, FIREBASE_AUTH_EMULATOR_HOST and
// FIREBASE_STORAGE_EMULATOR_HOST ("host:port", spoken to over plain http).
struct FirebaseEndpoints
{
    QString projectId;
    QString apiKey;
    QString storageBucket;

    // Bases without a trailing slash; the REST paths follow them.
    QString firestore = QStringLiteral("https://firestore.googleapis.com");
    QString identityToolkit = QStringLiteral("https://identitytoolkit.googleapis.com");
    QString secureToken = QStringLiteral("https://securetoken.googleapis.com");
    QString storage = QStringLiteral("https://firebasestorage.googleapis.com");

    // The host the connection test resolves: the emulator's when one is used.
    QString connectionTestHost;
    bool usesEmulators = false;

    // Fails when the configuration lacks the project's keys or a variable is not "host:port".
    static Expected<FirebaseEndpoints> fromConfig(const DeploymentConfig &config,
                                                  const QProcessEnvironment &environment);
};

} // namespace Tillbook
