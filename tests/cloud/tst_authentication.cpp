/*
 * Tests the authentication service against a backend under test, giving every test a fresh
 * temporary folder, a fresh in-memory keyring and a new backend built over that folder. A test
 * builds one or more Run values, each standing for one start of the program over the same backend
 * data and keyring. Each Run restores any remembered sign-in as it is built, so a later Run shows
 * what an earlier one left behind. The tests cover sign-up and sign-in, how refusals are reported,
 * look-alike and accented addresses, offline behaviour, password reset, remembered sign-in across
 * runs, and what logout clears and keeps.
 */
#include "authentication_service.h"
#include "cloud_test_support.h"
#include "i18n/translator.h"
#include "login_and_logout.h"
#include "memory_credential_store.h"
#include "prefs/app_preferences.h"
#include "prefs/preferences_store.h"
#include "session/session.h"
#include "store/box_store.h"
#include "store/user_boxes.h"

#include <QCoroTask>
#include <QTemporaryDir>
#include <QTest>

using namespace Tillbook;

// Registers AccountRefusal with Qt's type system so it can be a data column in refusals_data and
// be read back with QFETCH.
Q_DECLARE_METATYPE(Tillbook::AccountRefusal)

namespace {

// Blocks until the coroutine finishes, so the synchronous test slots can compare its result
// directly; the rvalue parameter lets a service call's task be passed straight in.
template<typename T>
T run(QCoro::Task<T> &&task)
{
    return QCoro::waitFor(task);
}

// One run of the program: its accounts over the backend's data and the shared keyring.
struct Run
{
    // Members are built in declaration order, so accounts exists before service takes *accounts,
    // and translator gets session, which is already built.
    Run(BackendUnderTest &backend, CredentialStore &credentials)
        : translator(session)
        , accounts(backend.openAccounts(credentials))
        , service(*accounts, backend.connection(), session, translator)
    {
        // Restoring here is what lets a second Run over the same keyring come up already signed
        // in.
        run(accounts->restoreSignIn());
    }

    // Declaration order also fixes destruction order: service goes first, before the accounts,
    // translator and session it was given.
    Session session;
    Translator translator;
    std::unique_ptr<AccountService> accounts;
    AuthenticationService service;
};

} // namespace

class TestAuthentication : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // The old backend is released before emplace removes the old folder, so the backend never
        // outlives the directory it was made over.
        m_backend.reset();
        m_folder.emplace();
        // A new keyring per test keeps remembered sign-ins from leaking between tests.
        m_credentials.emplace();
        m_backend = makeBackendUnderTest(m_folder->path());
    }

    // Only the backend is dropped here; the folder and keyring stay until the next init replaces
    // them.
    void cleanup() { m_backend.reset(); }

    void signUpThenSignIn()
    {
        Run first(*m_backend, *m_credentials);
        // Sign-up with surrounding spaces and capitals, then sign-in with the trimmed lower-case
        // form, shows the address is trimmed and lower-cased.
        QCOMPARE(run(first.service.signUp(u"  Shop@Example.com "_qs, u"secret1"_qs)),
                 Result::success(u"Account Created"_qs));
        QVERIFY(!first.service.signInCheck()); // sign-up leaves nobody signed in

        const bool verifiedAtOnce = m_backend->capabilities().verifiedAtSignUp;
        // When the backend verifies at sign-up, both passes expect true. Otherwise the first pass
        // expects false, the address is then verified, and the second pass expects true.
        for (const bool verified : {verifiedAtOnce, true}) {
            QCOMPARE(run(first.service.signIn(u"shop@example.com"_qs, u"secret1"_qs)),
                     Result::success(u"Login Success"_qs));
            QVERIFY(first.session.currentAccount);
            QCOMPARE(first.session.currentAccount->email, u"shop@example.com"_qs);
            QCOMPARE(first.session.currentAccount->emailVerified, verified);
            // Account ids from the backend are expected to be 28 characters long.
            QCOMPARE(first.session.currentAccount->uid.size(), 28);
            if (!verified)
                m_backend->verifyEmail(u"shop@example.com"_qs);
        }

        // The sign-in is remembered, but neither the keyring nor the files on this computer
        // hold the password, nor the files what the keyring holds.
        const auto secrets = m_credentials->secrets();
        // Exactly one remembered entry is kept in the keyring for this sign-in.
        QCOMPARE(secrets.size(), 1);
        const QByteArray files = m_backend->localFiles();
        for (const QString &secret : secrets) {
            QVERIFY(!secret.isEmpty());
            QVERIFY(!secret.contains(u"secret1"));
            // A backend that keeps no local files gives an empty array, so the keyring check only
            // applies when files exist.
            QVERIFY(files.isEmpty() || !files.contains(secret.toUtf8()));
        }
        QVERIFY(!files.contains("secret1"));
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("signUp");
        QTest::addColumn<AccountRefusal>("refusal");
        QTest::newRow("wrong password")
            << u"a@b.co"_qs << u"nope99"_qs << false << AccountRefusal::WrongPassword;
        QTest::newRow("no such account")
            << u"x@b.co"_qs << u"secret1"_qs << false << AccountRefusal::UnknownEmail;
        QTest::newRow("address in use, other case")
            << u"A@B.CO"_qs << u"other12"_qs << true << AccountRefusal::AddressInUse;
        QTest::newRow("badly formed")
            << u"a-at-b.co"_qs << u"secret1"_qs << true << AccountRefusal::BadEmail;
        QTest::newRow("short password")
            << u"c@b.co"_qs << u"12345"_qs << true << AccountRefusal::ShortPassword;
        // Look-alikes of an existing address are no accounts of their own.
        QTest::newRow("zero-width space, sign-up")
            << u"a\u200B@b.co"_qs << u"secret1"_qs << true << AccountRefusal::BadEmail;
        QTest::newRow("zero-width joiner, sign-in")
            << u"a@b\u200D.co"_qs << u"secret1"_qs << false << AccountRefusal::BadEmail;
        QTest::newRow("no-break space, sign-up")
            << u"a\u00A0@b.co"_qs << u"secret1"_qs << true << AccountRefusal::BadEmail;
        QTest::newRow("narrow no-break space, sign-in")
            << u"a\u202F@b.co"_qs << u"secret1"_qs << false << AccountRefusal::BadEmail;
        QTest::newRow("direction mark first, sign-up")
            << u"\u200Ea@b.co"_qs << u"secret1"_qs << true << AccountRefusal::BadEmail;
    }

    void refusals()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(bool, signUp);
        QFETCH(AccountRefusal, refusal);
        Run shop(*m_backend, *m_credentials);
        // A code of 0 marks success.
        QCOMPARE(run(shop.service.signUp(u"a@b.co"_qs, u"secret1"_qs)).code, 0);

        const Result result = signUp ? run(shop.service.signUp(email, password))
                                     : run(shop.service.signIn(email, password));
        // The expected text comes from the backend itself, so the same rows suit every backend.
        QCOMPARE(result, Result::error(m_backend->refusalMessage(refusal)));
        QVERIFY(!shop.session.currentAccount);
    }

    // An accent typed as a letter and a combining mark is the composed letter's address.
    void decomposedAccentIsTheSameAddress()
    {
        Run shop(*m_backend, *m_credentials);
        // The decomposed spelling is signed up first; the composed spelling is then refused as in
        // use and signs in with the first password.
        QCOMPARE(run(shop.service.signUp(u"e\u0301lise@b.co"_qs, u"secret1"_qs)).code, 0);
        QCOMPARE(run(shop.service.signUp(u"\u00E9lise@b.co"_qs, u"other12"_qs)),
                 Result::error(m_backend->refusalMessage(AccountRefusal::AddressInUse)));
        QCOMPARE(run(shop.service.signIn(u"\u00E9lise@b.co"_qs, u"secret1"_qs)).code, 0);
        // The stored address is the composed form even though the decomposed form was signed up.
        QCOMPARE(shop.session.currentAccount->email, u"\u00E9lise@b.co"_qs);
    }

    void offlineMakesNoRequest()
    {
        Run shop(*m_backend, *m_credentials);
        m_backend->setReachable(false);
        // While unreachable, both requests return the translated network message.
        const Result offline = Result::error(shop.translator.trans(AppStrings::Checking_network));
        QCOMPARE(run(shop.service.signUp(u"a@b.co"_qs, u"secret1"_qs)), offline);
        QCOMPARE(run(shop.service.resetPassword(u"a@b.co"_qs)), offline);
        m_backend->setReachable(true);
        // The offline sign-up made no account.
        QCOMPARE(run(shop.service.signIn(u"a@b.co"_qs, u"secret1"_qs)).code, -1);
    }

    void passwordReset()
    {
        Run shop(*m_backend, *m_credentials);
        QCOMPARE(run(shop.service.signUp(u"a@b.co"_qs, u"secret1"_qs)).code, 0);
        const Result result = run(shop.service.resetPassword(u"a@b.co"_qs));
        // Which outcome is expected depends on what the backend reports it can do.
        if (m_backend->capabilities().sendsPasswordReset) {
            QCOMPARE(result, Result::success(u"Password reset email sent to a@b.co"_qs));
        } else {
            // One computer has no mail server: the reset needs a cloud account.
            QCOMPARE(result.code, -1);
            QVERIFY2(result.message.contains(u"cloud account"), qPrintable(result.message));
        }
    }

    void signInSurvivesRestartUntilLogOut()
    {
        {
            Run first(*m_backend, *m_credentials);
            run(first.service.signUp(u"a@b.co"_qs, u"secret1"_qs));
            QCOMPARE(run(first.service.signIn(u"a@b.co"_qs, u"secret1"_qs)).code, 0);
        }
        {
            Run second(*m_backend, *m_credentials);
            // No sign-in call here: the Run constructor restored it from the keyring.
            QVERIFY(second.service.signInCheck());
            QCOMPARE(second.session.currentAccount->email, u"a@b.co"_qs);
            run(second.service.logOut());
            QVERIFY(!second.service.signInCheck());
            QVERIFY(!second.session.currentAccount);
        }
        Run third(*m_backend, *m_credentials);
        // After logout the keyring has nothing left for a new run to restore.
        QVERIFY(!third.service.signInCheck());
    }

    void withoutKeyringSignInLastsOneRun()
    {
        // With the keyring unavailable, sign-in still works but cannot be remembered.
        m_credentials->setAvailable(false);
        {
            Run first(*m_backend, *m_credentials);
            run(first.service.signUp(u"a@b.co"_qs, u"secret1"_qs));
            QCOMPARE(run(first.service.signIn(u"a@b.co"_qs, u"secret1"_qs)).code, 0);
            QVERIFY(first.service.signInCheck());
        }
        // Making the keyring available again does not help, because nothing was written to it
        // during the first run.
        m_credentials->setAvailable(true);
        Run second(*m_backend, *m_credentials);
        QVERIFY(!second.service.signInCheck());
    }

    void logoutLeavesNothingOpen()
    {
        Run shop(*m_backend, *m_credentials);
        run(shop.service.signUp(u"a@b.co"_qs, u"secret1"_qs));
        QCOMPARE(run(shop.service.signIn(u"a@b.co"_qs, u"secret1"_qs)).code, 0);
        const QString uid = shop.session.currentAccount->uid;
        Session &session = shop.session;
        // Fills the session as a full sign-in with a local user, project and open boxes would, so
        // logout has state to clear.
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
        // The failed ticket is saved under the box prefix, which lets the check after logout find
        // it again.
        QVERIFY(preferences.addFailedTicket(session.boxPrefix, u"T-1"_qs));
        BoxStore boxes(m_folder->filePath(u"boxes"_qs));
        QVERIFY(run(openUserBoxes(boxes, session.boxPrefix)).isSuccess());

        // Logout closes the ticket and product boxes, clears the session and saved users, and ends
        // the sign-in.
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
    std::optional<QTemporaryDir> m_folder;
    std::optional<MemoryCredentialStore> m_credentials;
    // Declared last, the backend is destroyed before the keyring and folder when the test object
    // goes away.
    std::unique_ptr<BackendUnderTest> m_backend;
};

// Runs the tests under a core application without a GUI, which is all QCoro's event-loop wait
// needs.
QTEST_GUILESS_MAIN(TestAuthentication)
#include "tst_authentication.moc"
