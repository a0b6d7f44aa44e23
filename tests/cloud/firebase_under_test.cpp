#include "firebase_under_test.h"

#include "firebase_backend.h"
#include "firebase_rest.h"
#include "memory_credential_store.h"

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QThread>

namespace Tillbook {

namespace {

const QString testEmail = QStringLiteral("contract@tillbook.test");
const QString testPassword = QStringLiteral("contract-password");

class FirebaseUnderTest final : public BackendUnderTest, public ConnectionTest
{
public:
    FirebaseUnderTest()
    {
        clearEmulatedDocuments();
        auto created = FirebaseBackend::create(emulatorDeployment(), m_credentials);
        if (!created)
            qFatal("cannot make the Firebase backend: %s", qPrintable(created.error()));
        m_backend = std::move(*created);
        auto signingIn = m_backend->accounts().signIn(testEmail, testPassword);
        auto signedIn = QCoro::waitFor(signingIn);
        if (!signedIn) {
            auto creating = m_backend->accounts().createAccount(testEmail, testPassword);
            signedIn = QCoro::waitFor(creating);
        }
        if (!signedIn)
            qFatal("cannot sign in on the Auth emulator: %s", qPrintable(signedIn.error()));
    }

    DocumentStore &documents() override { return m_backend->documents(); }
    ConnectionTest &connection() override { return *this; }
    ServerClock &serverClock() override { return m_backend->documents(); }
    void setReachable(bool reachable) override { m_reachable = reachable; }
    // The emulator follows the real clock; the cases need only that times differ, so a few
    // milliseconds stand for any duration.
    void advanceTime(std::chrono::milliseconds duration) override
    {
        QThread::msleep(std::min<qint64>(duration.count(), 5));
    }

    QCoro::Task<bool> hasInternet() override
    {
        if (!m_reachable)
            co_return false;
        auto testing = m_backend->connection().hasInternet();
        co_return co_await testing;
    }

private:
    MemoryCredentialStore m_credentials;
    std::unique_ptr<FirebaseBackend> m_backend;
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
    const QString host = qEnvironmentVariable(variable);
    if (host.isEmpty())
        qFatal("%s is not set: run the Firebase tests through CTest", variable);
    return QUrl(u"http://" + host + u'/');
}

void clearEmulatedDocuments()
{
    QNetworkAccessManager network;
    network.setProxy(QNetworkProxy::NoProxy);
    const QUrl url = emulatorAddress("FIRESTORE_EMULATOR_HOST")
                         .resolved(QUrl(u"emulator/v1/projects/"_qs + emulatorDeployment().projectId
                                        + u"/databases/(default)/documents"));
    auto deleting = sendRequest(network, QNetworkRequest(url), "DELETE");
    const auto deleted = QCoro::waitFor(deleting);
    if (!deleted || !deleted->succeeded())
        qFatal("cannot clear the Firestore emulator: %s",
               qPrintable(deleted ? deleted->failure() : deleted.error()));
}

std::unique_ptr<BackendUnderTest> makeFirebaseBackend(const QString &)
{
    return std::make_unique<FirebaseUnderTest>();
}

} // namespace Tillbook
