/*
 * Tests CloudConnection::open without full cloud keys. An API key alone still leads to the
 * embedded backend, which keeps its database at data/cloud.db, refuses document reads before an
 * account exists, accepts writes after createAccount and answers network time. A plain file
 * standing where the data folder should be makes open fail with an error naming it.
 */
#include "cloud_connection.h"
#include "cloud_path.h"
#include "memory_credential_store.h"
#include "session/clock.h"

#include <QCoroTask>
#include <QTemporaryDir>
#include <QTest>

using namespace Tillbook;

namespace {

template<typename T>
T run(QCoro::Task<T> &&task)
{
    return QCoro::waitFor(task);
}

} // namespace

class TestCloudConnection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void withoutCloudKeysTheTillRunsOnItsOwn()
    {
        QTemporaryDir folder;
        MemoryCredentialStore credentials;
        SystemClock clock;
        DeploymentConfig config;
        config.apiKey = u"key-without-project"_qs; // incomplete: still no cloud
        auto opened
            = CloudConnection::open(config, folder.filePath(u"data"_qs), credentials, clock);
        QVERIFY2(opened, qPrintable(opened.error()));
        CloudConnection &cloud = **opened;
        QVERIFY(cloud.isEmbedded());
        QVERIFY(QFileInfo::exists(folder.filePath(u"data/cloud.db"_qs)));

        // The documents are guarded by the signed-in account.
        const QString products = *CloudPath::products(u"12345678"_qs);
        // Listing the products before any account exists fails with an error that starts with
        // "permission denied".
        QVERIFY(run(cloud.documents().listDocuments(products))
                    .error()
                    .startsWith(u"permission denied"));
        // After createAccount, writing the project settings document succeeds.
        QVERIFY(run(cloud.accounts().createAccount(u"a@b.co"_qs, u"secret1"_qs)));
        const QString settings = *CloudPath::projectSettings(u"12345678"_qs);
        QVERIFY(run(cloud.documents().setDocument(settings, {{u"email"_qs, u"a@b.co"_qs}})));

        const auto time = run(cloud.networkTime().getNetworkTime());
        QVERIFY(time && time->isValid());
    }

    void brokenDataFolderIsReported()
    {
        QTemporaryDir folder;
        QFile blocker(folder.filePath(u"data"_qs));
        QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
        blocker.close();
        MemoryCredentialStore credentials;
        SystemClock clock;
        // An empty configuration and, as data folder, the path of the file itself.
        const auto opened = CloudConnection::open({}, blocker.fileName(), credentials, clock);
        QVERIFY(!opened);
        QVERIFY(opened.error().contains(u"data"));
    }
};

QTEST_GUILESS_MAIN(TestCloudConnection)
#include "tst_cloud_connection.moc"
