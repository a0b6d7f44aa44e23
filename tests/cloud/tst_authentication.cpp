#include "authentication_service.h"
#include "embedded_accounts.h"
#include "embedded_backend.h"
#include "i18n/translator.h"
#include "login_and_logout.h"
#include "memory_credential_store.h"
#include "prefs/app_preferences.h"
#include "prefs/preferences_store.h"
#include "session/session.h"
#include "store/box_store.h"
#include "store/user_boxes.h"

#include <QCoroTask>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Tillbook;

namespace {

template<typename T>
T run(QCoro::Task<T> &&task)
{
    return QCoro::waitFor(task);
}

class AlwaysConnected final : public ConnectionTest
{
public:
    bool reachable = true;
    QCoro::Task<bool> hasInternet() override { co_return reachable; }
};

// One run of the program: its accounts over the shared database file and keyring.
struct Run
{
    Run(const QString &databasePath, CredentialStore &credentials)
        : translator(session)
        , accounts(std::move(*EmbeddedAccounts::open(databasePath, credentials,
                                                     EmbeddedAccounts::HashStrength::Minimum)))
        , service(*accounts, connection, session, translator)
    {
        run(accounts->restoreSignIn());
    }

    Session session;
    Translator translator;
    AlwaysConnected connection;
    std::unique_ptr<EmbeddedAccounts> accounts;
    AuthenticationService service;
};

} // namespace

class TestAuthentication : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_folder.emplace();
        m_credentials.emplace();
    }

    void signUpThenSignIn()
    {
        Run first(path(), *m_credentials);
        QCOMPARE(run(first.service.signUp(u"  Shop@Example.com "_qs, u"secret1"_qs)),
                 Result::success(u"Account Created"_qs));
        QVERIFY(!first.service.signInCheck()); // sign-up leaves nobody signed in

        QCOMPARE(run(first.service.signIn(u"shop@example.com"_qs, u"secret1"_qs)),
                 Result::success(u"Login Success"_qs));
        QVERIFY(first.session.currentAccount);
        QCOMPARE(first.session.currentAccount->email, u"shop@example.com"_qs);
        QVERIFY(first.session.currentAccount->emailVerified);
        QCOMPARE(first.session.currentAccount->uid.size(), 28);

        // Neither the keyring nor the database file holds the password or the session token
        // in plain text.
        const QString token = m_credentials->secrets().value(u"embedded-session"_qs);
        QCOMPARE(token.size(), 64);
        QFile database(path());
        QVERIFY(database.open(QIODevice::ReadOnly));
        const QByteArray bytes = database.readAll() + wal();
        QVERIFY(!bytes.contains("secret1"));
        QVERIFY(!bytes.contains(token.toLatin1()));
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("signUp");
        QTest::addColumn<QString>("message");
        const QString wrong = u"The e-mail address or the password is wrong."_qs;
        QTest::newRow("wrong password") << u"a@b.co"_qs << u"nope99"_qs << false << wrong;
        QTest::newRow("no such account") << u"x@b.co"_qs << u"secret1"_qs << false << wrong;
        QTest::newRow("address in use, other case")
            << u"A@B.CO"_qs << u"other12"_qs << true
            << u"An account already uses this e-mail address."_qs;
        QTest::newRow("badly formed") << u"a-at-b.co"_qs << u"secret1"_qs << true
                                      << u"The e-mail address is badly formatted."_qs;
        QTest::newRow("short password") << u"c@b.co"_qs << u"12345"_qs << true
                                        << u"The password must be at least 6 characters long."_qs;
    }

    void refusals()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(bool, signUp);
        QFETCH(QString, message);
        Run shop(path(), *m_credentials);
        QCOMPARE(run(shop.service.signUp(u"a@b.co"_qs, u"secret1"_qs)).code, 0);

        const Result result = signUp ? run(shop.service.signUp(email, password))
                                     : run(shop.service.signIn(email, password));
        QCOMPARE(result, Result::error(message));
        QVERIFY(!shop.session.currentAccount);
    }

    void offlineMakesNoRequest()
    {
        Run shop(path(), *m_credentials);
        shop.connection.reachable = false;
        const Result offline = Result::error(shop.translator.trans(AppStrings::Checking_network));
        QCOMPARE(run(shop.service.signUp(u"a@b.co"_qs, u"secret1"_qs)), offline);
        QCOMPARE(run(shop.service.resetPassword(u"a@b.co"_qs)), offline);
        shop.connection.reachable = true;
        // The offline sign-up made no account.
        QCOMPARE(run(shop.service.signIn(u"a@b.co"_qs, u"secret1"_qs)).code, -1);
    }

    void resetNeedsCloudAccount()
    {
        Run shop(path(), *m_credentials);
        const Result result = run(shop.service.resetPassword(u"a@b.co"_qs));
        QCOMPARE(result.code, -1);
        QVERIFY(result.message.contains(u"cloud account"));
    }

    void signInSurvivesRestartUntilLogOut()
    {
        {
            Run first(path(), *m_credentials);
            run(first.service.signUp(u"a@b.co"_qs, u"secret1"_qs));
            QCOMPARE(run(first.service.signIn(u"a@b.co"_qs, u"secret1"_qs)).code, 0);
        }
        {
            Run second(path(), *m_credentials);
            QVERIFY(second.service.signInCheck());
            QCOMPARE(second.session.currentAccount->email, u"a@b.co"_qs);
            run(second.service.logOut());
            QVERIFY(!second.service.signInCheck());
            QVERIFY(!second.session.currentAccount);
        }
        Run third(path(), *m_credentials);
        QVERIFY(!third.service.signInCheck());
    }

    void withoutKeyringSignInLastsOneRun()
    {
        m_credentials->setAvailable(false);
        {
            Run first(path(), *m_credentials);
            run(first.service.signUp(u"a@b.co"_qs, u"secret1"_qs));
            QCOMPARE(run(first.service.signIn(u"a@b.co"_qs, u"secret1"_qs)).code, 0);
            QVERIFY(first.service.signInCheck());
        }
        m_credentials->setAvailable(true);
        Run second(path(), *m_credentials);
        QVERIFY(!second.service.signInCheck());
    }

    void logoutLeavesNothingOpen()
    {
        Run shop(path(), *m_credentials);
        run(shop.service.signUp(u"a@b.co"_qs, u"secret1"_qs));
        QCOMPARE(run(shop.service.signIn(u"a@b.co"_qs, u"secret1"_qs)).code, 0);
        const QString uid = shop.session.currentAccount->uid;
        Session &session = shop.session;
        session.currentLocalUser = LocalUser {uid, u"a"_qs};
        session.currentMembership = UserProject {};
        session.currentProject = Project {};
        session.boxPrefix = uid + u"_12345678"_qs;
        PreferencesStore store(m_folder->filePath(u"preferences.json"_qs));
        AppPreferences preferences(store, *m_credentials, session);
        UserProject cashier;
        cashier.userId = u"uid-2"_qs;
        QVERIFY(preferences.saveUsersToLocal({cashier}));
        session.otherUserData = {cashier};
        QVERIFY(preferences.addFailedTicket(session.boxPrefix, u"T-1"_qs));
        BoxStore boxes(m_folder->filePath(u"boxes"_qs));
        QVERIFY(run(openUserBoxes(boxes, session.boxPrefix)).isSuccess());

        QCOMPARE(run(logout(shop.service, boxes, preferences, session)),
                 Result::success(u"Logout successfully"_qs));
        QVERIFY(!boxes.isOpen(ticketBoxName(session.boxPrefix)));
        QVERIFY(!boxes.isOpen(productBoxName(session.boxPrefix)));
        QVERIFY(!session.currentAccount && !session.currentLocalUser);
        QVERIFY(!session.currentMembership && !session.currentProject);
        QVERIFY(session.otherUserData.isEmpty());
        QVERIFY(preferences.getUsersFromLocal()->isEmpty());
        // What the next sign-in on this computer still needs stays.
        QCOMPARE(session.boxPrefix, uid + u"_12345678"_qs);
        QCOMPARE(preferences.failedTicketIds(session.boxPrefix), QStringList {u"T-1"_qs});
        QVERIFY(!shop.service.signInCheck());
    }

private:
    QString path() const { return m_folder->filePath(u"cloud.db"_qs); }
    QByteArray wal() const
    {
        QFile file(path() + u"-wal"_qs);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    std::optional<QTemporaryDir> m_folder;
    std::optional<MemoryCredentialStore> m_credentials;
};

QTEST_GUILESS_MAIN(TestAuthentication)
#include "tst_authentication.moc"
