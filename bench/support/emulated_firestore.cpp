/*
 * Builds the cloud backends the cloud benchmarks run against: an embedded database in a temporary
 * folder, and a Firestore document store aimed at the emulator with a fixed owner token.
 * measureBothBackends hands each in turn to the caller's measure function, and ServiceSurroundings
 * gives a service a session, preferences and translations for one project.
 */
#include "emulated_firestore.h"

#include "deployment_config.h"
#include "embedded_backend.h"
#include "firebase_auth.h"
#include "firebase_endpoints.h"
#include "session/clock.h"

#include <QDir>
#include <QNetworkProxy>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <cstdio>

namespace Tillbook::Bench {

namespace {

class OwnerTokens final : public IdTokenSource
{
public:
    // Every request gets the same token, so nothing has to sign in to the emulator.
    QCoro::Task<Expected<QString>> idToken() override { co_return QStringLiteral("owner"); }
};

} // namespace

std::unique_ptr<EmulatedFirestore> EmulatedFirestore::open(QString *error)
{
    if (qEnvironmentVariableIsEmpty("FIRESTORE_EMULATOR_HOST")) {
        *error = QStringLiteral("FIRESTORE_EMULATOR_HOST is not set");
        return nullptr;
    }
    DeploymentConfig config;
    config.apiKey = QStringLiteral("demo-key");
    config.projectId = QStringLiteral("demo-tillbook");
    config.storageBucket = QStringLiteral("demo-tillbook.appspot.com");
    const auto endpoints
        = FirebaseEndpoints::fromConfig(config, QProcessEnvironment::systemEnvironment());
    if (!endpoints) {
        *error = endpoints.error();
        return nullptr;
    }
    std::unique_ptr<EmulatedFirestore> emulator(new EmulatedFirestore);
    emulator->m_network.setProxy(QNetworkProxy::NoProxy);
    emulator->m_tokens = std::make_unique<OwnerTokens>();
    // m_tokens is built before the document store, which is given references to it and to
    // m_network, all owned by the same emulator.
    emulator->m_documents = std::make_unique<FirestoreDocumentStore>(
        emulator->m_network, *endpoints, *emulator->m_tokens);
    emulator->m_connection
        = std::make_unique<FirebaseConnectionTest>(endpoints->connectionTestHost);
    return emulator;
}

ServiceSurroundings::ServiceSurroundings(const QString &folder, const QString &projectId)
    : preferencesStore(QDir(folder).filePath(QStringLiteral("preferences.json")))
    , preferences(preferencesStore, credentials, session)
    , translator(session)
{
    Project project;
    project.id = projectId;
    session.currentProject = project;
    // For a project id "p1" the prefix is "bench_p1".
    session.boxPrefix = u"bench_" + projectId;
    translator.loadLoginTrans();
}

int measureBothBackends(const std::function<void(const char *, CloudBackend)> &measure)
{
    {
        QTemporaryDir folder;
        SystemClock clock;
        auto embedded = EmbeddedBackend::open(folder.filePath(QStringLiteral("cloud.db")), clock);
        if (!embedded) {
            std::fprintf(stderr, "%s\n", qUtf8Printable(embedded.error()));
            return 1;
        }
        // The embedded backend serves as both document store and connection test; this scope ends
        // before the emulator is tried, releasing the database and its folder first.
        measure("embedded backend", {**embedded, **embedded});
    }
    QString error;
    const auto firestore = EmulatedFirestore::open(&error);
    // A missing emulator is not a failure: the reason is printed and the status stays 0, whereas
    // an embedded backend that cannot open returns 1.
    if (!firestore) {
        std::printf("Firestore emulator     not measured: %s\n", qUtf8Printable(error));
        return 0;
    }
    measure("Firestore emulator", firestore->backend());
    return 0;
}

} // namespace Tillbook::Bench
