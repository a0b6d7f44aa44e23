#include "keychain_credential_store.h"

#include <QCoroTask>
#include <QTest>

using namespace Tillbook;

// Runs against the session's real keyring when TILLBOOK_KEYRING=1: the test script provides one
// (a private D-Bus session with an unlocked keyring daemon). Run with TILLBOOK_KEYRING=0 and no
// reachable session bus, it checks that a missing keyring is reported, not hidden.
class TestKeychain : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTrip();
    void missingKeyringReported();
};

void TestKeychain::roundTrip()
{
    if (qEnvironmentVariable("TILLBOOK_KEYRING") != QLatin1StringView("1"))
        QSKIP("no keyring in this environment (scripts/test provides one)");
    KeychainCredentialStore store(QStringLiteral("Tillbook test"));
    const QString key = QStringLiteral("password");
    const QString secret = QStringLiteral("p\u00E4ss w\u00F6rd \u0645");

    auto reply = QCoro::waitFor(store.writeSecret(key, secret));
    QVERIFY2(reply.ok(), qPrintable(reply.message));
    reply = QCoro::waitFor(store.readSecret(key));
    QVERIFY2(reply.ok(), qPrintable(reply.message));
    QCOMPARE(reply.secret, secret);

    reply = QCoro::waitFor(store.removeSecret(key));
    QVERIFY2(reply.ok(), qPrintable(reply.message));
    reply = QCoro::waitFor(store.readSecret(key));
    QCOMPARE(reply.status, CredentialStore::Status::NotFound);
    // Removing what is not there is no failure.
    QVERIFY(QCoro::waitFor(store.removeSecret(key)).ok());
}

void TestKeychain::missingKeyringReported()
{
    if (qEnvironmentVariable("TILLBOOK_KEYRING") != QLatin1StringView("0"))
        QSKIP("needs a process without a session bus (the tst_keychain_missing run)");
    KeychainCredentialStore store(QStringLiteral("Tillbook test"));
    const auto reply
        = QCoro::waitFor(store.writeSecret(QStringLiteral("password"), QStringLiteral("secret")));
    QVERIFY(!reply.ok());
    QVERIFY(reply.status == CredentialStore::Status::Unavailable
            || reply.status == CredentialStore::Status::Failed);
    QVERIFY(!reply.message.isEmpty());
    QVERIFY(!reply.message.contains(QStringLiteral("secret")));
}

QTEST_GUILESS_MAIN(TestKeychain)
#include "tst_keychain.moc"
