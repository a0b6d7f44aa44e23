/*
 * Tests the Firebase backend against the local emulators. It covers endpoints derived from
 * environment variables, account failure messages, sign-in kept across runs in a shared credential
 * store, Firestore value encoding checked against raw REST reads, error texts, and storage
 * uploads. Before each test, init clears the emulated documents and accounts and recreates only
 * the shopkeeper account. Each ProgramRun builds its own backend over a credential store that the
 * test passes in; several runs over one store act as restarts of the program. The administrator
 * and codesSentTo helpers read emulator state directly over m_network and bypass the backend.
 */
#include "firebase_backend.h"
#include "firebase_rest.h"
#include "firebase_under_test.h"
#include "memory_credential_store.h"
#include "records/map_values.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkProxy>
#include <QTest>
#include <QUrlQuery>

using namespace Tillbook;

namespace {

// Blocks until the task finishes and returns its result, so every backend call in a test completes
// before the next step.
template<typename T>
T run(QCoro::Task<T> &&task)
{
    return QCoro::waitFor(task);
}

// init recreates this account before every test; tests that need a new account use uniqueEmail
// instead.
const QString shopkeeper = QStringLiteral("shopkeeper@tillbook.test");
const QString shopkeeperPassword = QStringLiteral("counter-top-7");

QString uniqueEmail()
{
    // A lowercased random id gives a new address on each call, so createAccount does not collide
    // with earlier accounts.
    return u"user-" + randomDocumentId().toLower() + u"@tillbook.test";
}

// One run of the program: its own backend over a keyring that may outlive it.
struct ProgramRun
{
    explicit ProgramRun(CredentialStore &credentials,
                        const QProcessEnvironment &environment
                        = QProcessEnvironment::systemEnvironment())
    {
        // Uses the emulator deployment with the given store and environment; a creation failure
        // ends the whole run with qFatal rather than failing one test.
        auto created = FirebaseBackend::create(emulatorDeployment(), credentials, environment);
        if (!created)
            qFatal("%s", qPrintable(created.error()));
        backend = std::move(*created);
    }
    std::unique_ptr<FirebaseBackend> backend;
};

} // namespace

class TestFirebaseBackend : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void endpointsFromEnvironment_data();
    void endpointsFromEnvironment();
    void accountFailuresAreSentences_data();
    void accountFailuresAreSentences();
    void signInSurvivesRestartByRefreshToken();
    void rememberedSignInWithoutUsableToken_data();
    void rememberedSignInWithoutUsableToken();
    void firestoreStoresTypedValues_data();
    void firestoreStoresTypedValues();
    void failuresNameStatusAndReason();
    void picturesKeepTypeAndAreReplaced();

private:
    // Sends with the emulators' administrator token, which passes every access rule.
    RestAnswer administrator(const QByteArray &verb, const QUrl &url, const QJsonObject &body = {});
    QJsonArray codesSentTo(const QString &email);

    // Used only for the direct requests made by the tests; initTestCase turns its proxy off.
    QNetworkAccessManager m_network;
};

void TestFirebaseBackend::initTestCase()
{
    // With no proxy, requests to the emulator hosts go straight to them rather than through any
    // system proxy.
    m_network.setProxy(QNetworkProxy::NoProxy);
}

void TestFirebaseBackend::init()
{
    // Both stores are cleared first, so the shopkeeper account created below is the only account
    // when the test starts.
    clearEmulatedDocuments();
    clearEmulatedAccounts();
    // The credential store and the run are local and end with init, so each test starts from its
    // own signed-out store.
    MemoryCredentialStore credentials;
    ProgramRun program(credentials);
    const auto created
        = run(program.backend->accounts().createAccount(shopkeeper, shopkeeperPassword));
    QVERIFY2(created, qPrintable(created.error()));
}

RestAnswer TestFirebaseBackend::administrator(const QByteArray &verb, const QUrl &url,
                                              const QJsonObject &body)
{
    // An empty body is sent as no bytes rather than as an empty JSON object.
    auto sent = run(sendRequest(m_network, jsonRequest(url, u"owner"_qs), verb,
                                body.isEmpty() ? QByteArray() : QJsonDocument(body).toJson()));
    // Only a failure to send aborts here; HTTP error statuses come back inside the RestAnswer.
    if (!sent)
        qFatal("%s", qPrintable(sent.error()));
    return *sent;
}

QJsonArray TestFirebaseBackend::codesSentTo(const QString &email)
{
    // The emulator lists codes for every address, so the loop keeps only those whose email
    // matches.
    const QUrl url = emulatorAddress("FIREBASE_AUTH_EMULATOR_HOST")
                         .resolved(QUrl(u"emulator/v1/projects/"_qs + emulatorDeployment().projectId
                                        + u"/oobCodes"));
    QJsonArray codes;
    for (const QJsonValue code : administrator("GET", url).object().value(u"oobCodes").toArray()) {
        if (code.toObject().value(u"email").toString() == email)
            codes.append(code);
    }
    return codes;
}

void TestFirebaseBackend::endpointsFromEnvironment_data()
{
    QTest::addColumn<QStringList>("variables"); // NAME=value
    QTest::addColumn<QString>("firestore");
    QTest::addColumn<QString>("secureToken");
    QTest::addColumn<QString>("connectionHost"); // empty: refused, with `firestore` in the message
    // With no variables the Google hosts are used, and the connection test host is a public one.
    QTest::newRow("Google's hosts")
        << QStringList() << u"https://firestore.googleapis.com"_qs
        << u"https://securetoken.googleapis.com"_qs << u"www.google.com"_qs;
    // With emulators the scheme is http and the auth emulator serves the secure-token host under
    // its path. The connection test host here is the Firestore emulator's host.
    QTest::newRow("all emulators")
        << QStringList {u"FIRESTORE_EMULATOR_HOST=127.0.0.1:18080"_qs,
                        u"FIREBASE_AUTH_EMULATOR_HOST=localhost:9099"_qs,
                        u"FIREBASE_STORAGE_EMULATOR_HOST=127.0.0.1:9199"_qs}
        << u"http://127.0.0.1:18080"_qs << u"http://localhost:9099/securetoken.googleapis.com"_qs
        << u"127.0.0.1"_qs;
    // Only the auth emulator is set here, so its host becomes the connection test host, without
    // the IPv6 brackets.
    QTest::newRow("auth emulator on IPv6")
        << QStringList {u"FIREBASE_AUTH_EMULATOR_HOST=[::1]:9099"_qs}
        << u"https://firestore.googleapis.com"_qs
        << u"http://[::1]:9099/securetoken.googleapis.com"_qs << u"::1"_qs;
    // In these refused rows the firestore column holds the variable name that the error message
    // must contain.
    QTest::newRow("scheme given") << QStringList {u"FIRESTORE_EMULATOR_HOST=http://h:1"_qs}
                                  << u"FIRESTORE_EMULATOR_HOST"_qs << QString() << QString();
    QTest::newRow("no port") << QStringList {u"FIREBASE_STORAGE_EMULATOR_HOST=localhost"_qs}
                             << u"FIREBASE_STORAGE_EMULATOR_HOST"_qs << QString() << QString();
}

void TestFirebaseBackend::endpointsFromEnvironment()
{
    QFETCH(QStringList, variables);
    QFETCH(QString, firestore);
    QFETCH(QString, secureToken);
    QFETCH(QString, connectionHost);
    QProcessEnvironment environment;
    for (const QString &variable : variables)
        environment.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
    const auto endpoints = FirebaseEndpoints::fromConfig(emulatorDeployment(), environment);
    if (connectionHost.isEmpty()) {
        QVERIFY(!endpoints);
        QVERIFY2(endpoints.error().contains(firestore), qPrintable(endpoints.error()));
        return;
    }
    QVERIFY2(endpoints, qPrintable(endpoints.error()));
    QCOMPARE(endpoints->firestore, firestore);
    QCOMPARE(endpoints->secureToken, secureToken);
    QCOMPARE(endpoints->connectionTestHost, connectionHost);
    // In these rows usesEmulators is true exactly when some variable was set.
    QCOMPARE(endpoints->usesEmulators, !variables.isEmpty());

    // Even with a valid environment, a deployment with an empty storage bucket must be refused.
    DeploymentConfig withoutBucket = emulatorDeployment();
    withoutBucket.storageBucket.clear();
    QVERIFY(!FirebaseEndpoints::fromConfig(withoutBucket, environment));
}

void TestFirebaseBackend::accountFailuresAreSentences_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");
    // The message column is the exact text the user must see for each failure.
    QTest::newRow("unknown e-mail")
        << u"signIn"_qs << u"nobody@tillbook.test"_qs << shopkeeperPassword
        << u"There is no account with this e-mail address."_qs;
    QTest::newRow("wrong password")
        << u"signIn"_qs << shopkeeper << u"not-the-password"_qs << u"The password is invalid."_qs;
    QTest::newRow("no password") << u"signIn"_qs << shopkeeper << QString()
                                 << u"Please enter a password."_qs;
    QTest::newRow("e-mail in use") << u"createAccount"_qs << shopkeeper << shopkeeperPassword
                                   << u"This e-mail address is already used by another account."_qs;
    QTest::newRow("weak password") << u"createAccount"_qs << uniqueEmail() << u"12345"_qs
                                   << u"The password must be at least 6 characters long."_qs;
    QTest::newRow("badly formed e-mail")
        << u"createAccount"_qs << u"not-an-address"_qs << shopkeeperPassword
        << u"The e-mail address is badly formed."_qs;
    QTest::newRow("reset for unknown e-mail")
        << u"sendPasswordReset"_qs << u"nobody@tillbook.test"_qs << QString()
        << u"There is no account with this e-mail address."_qs;
    // Runs with nobody signed in, so the e-mail and password columns are unused.
    QTest::newRow("verification while signed out")
        << u"sendEmailVerification"_qs << QString() << QString() << u"No account is signed in."_qs;
}

void TestFirebaseBackend::accountFailuresAreSentences()
{
    QFETCH(QString, operation);
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(QString, message);
    MemoryCredentialStore credentials;
    ProgramRun program(credentials);
    FirebaseAuth &accounts = program.backend->accounts();
    QString error;
    // Dispatches on the operation name. Every row fails, so error() holds the message.
    if (operation == u"signIn")
        error = run(accounts.signIn(email, password)).error();
    else if (operation == u"createAccount")
        error = run(accounts.createAccount(email, password)).error();
    else if (operation == u"sendPasswordReset")
        error = run(accounts.sendPasswordReset(email)).error();
    else
        error = run(accounts.sendEmailVerification()).error();
    QCOMPARE(error, message);
    // After a failure nobody is signed in and no secret was stored.
    QCOMPARE(accounts.currentAccount(), std::nullopt);
    QVERIFY(credentials.secrets().isEmpty());

    // Codes this table does not know reach the user as the server wrote them.
    QCOMPARE(FirebaseAuth::messageForError(u"QUOTA_EXCEEDED : Exceeded quota."_qs),
             u"QUOTA_EXCEEDED : Exceeded quota."_qs);
}

// Three runs share one keyring. The first creates and verifies an account, the second restores it
// from the stored refresh token, and the third shows that signing out left nothing to restore.
void TestFirebaseBackend::signInSurvivesRestartByRefreshToken()
{
    MemoryCredentialStore keyring; // outlives the runs, as the desktop's does
    const QString email = uniqueEmail();
    const QString password = u"pass-word-1"_qs;
    Account made;
    {
        ProgramRun first(keyring);
        FirebaseAuth &accounts = first.backend->accounts();
        const auto created = run(accounts.createAccount(email, password));
        QVERIFY2(created, qPrintable(created.error()));
        made = *created;
        QCOMPARE(made.email, email);
        QVERIFY(!made.emailVerified);
        QCOMPARE(accounts.currentAccount(), std::optional<Account>(made));
        // Exactly one secret is stored, under credentialKey, and it does not contain the password.
        QCOMPARE(keyring.secrets().keys(), QStringList {accounts.credentialKey()});
        QVERIFY(!keyring.secrets().value(accounts.credentialKey()).contains(password));

        // The verification code reaches the address; following it verifies the address.
        const auto sent = run(accounts.sendEmailVerification());
        QVERIFY2(sent, qPrintable(sent.error()));
        // The account is new, so exactly one code must be waiting for it.
        const QJsonArray codes = codesSentTo(email);
        QCOMPARE(codes.size(), 1);
        QCOMPARE(codes[0].toObject().value(u"requestType").toString(), u"VERIFY_EMAIL"_qs);
        // Posting the code to the auth emulator's accounts:update endpoint does what following the
        // e-mailed link would do.
        QUrl verify = emulatorAddress("FIREBASE_AUTH_EMULATOR_HOST")
                          .resolved(QUrl(u"identitytoolkit.googleapis.com/v1/accounts:update"_qs));
        verify.setQuery(u"key=demo-key"_qs);
        const QJsonObject code {{u"oobCode"_qs, codes[0].toObject().value(u"oobCode")}};
        const auto applied = run(
            sendRequest(m_network, jsonRequest(verify), "POST", QJsonDocument(code).toJson()));
        QVERIFY(applied && applied->succeeded());
    }
    {
        ProgramRun second(keyring);
        FirebaseAuth &accounts = second.backend->accounts();
        // A new backend is signed out until restoreSignIn is called.
        QCOMPARE(accounts.currentAccount(), std::nullopt);
        run(accounts.restoreSignIn());
        // The verification happened after the secret was stored, so a true value here can only
        // come from the server.
        made.emailVerified = true; // read again from the server, not from the keyring
        QCOMPARE(accounts.currentAccount(), std::optional<Account>(made));
        // The renewed token passes the access rules.
        const auto written = run(second.backend->documents().setDocument(
            u"PROJECTS_SETTINGS/12345678"_qs, {{u"email"_qs, email}}));
        QVERIFY2(written, qPrintable(written.error()));

        const auto reset = run(accounts.sendPasswordReset(email));
        QVERIFY2(reset, qPrintable(reset.error()));
        QCOMPARE(codesSentTo(email).last().toObject().value(u"requestType").toString(),
                 u"PASSWORD_RESET"_qs);
        // Signing out empties the keyring, so the third run has nothing to restore.
        run(accounts.signOut());
        QCOMPARE(accounts.currentAccount(), std::nullopt);
        QVERIFY(keyring.secrets().isEmpty());
    }
    ProgramRun third(keyring);
    run(third.backend->accounts().restoreSignIn());
    QCOMPARE(third.backend->accounts().currentAccount(), std::nullopt);
}

void TestFirebaseBackend::rememberedSignInWithoutUsableToken_data()
{
    // Chooses whether the auth emulator can be reached at all.
    QTest::addColumn<bool>("reachable");
    QTest::newRow("token refused") << true;
    QTest::newRow("no connection") << false;
}

void TestFirebaseBackend::rememberedSignInWithoutUsableToken()
{
    QFETCH(bool, reachable);
    MemoryCredentialStore keyring;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!reachable) // a port nothing listens on
        environment.insert(u"FIREBASE_AUTH_EMULATOR_HOST"_qs, u"127.0.0.1:1"_qs);
    ProgramRun program(keyring, environment);
    FirebaseAuth &accounts = program.backend->accounts();
    const Account remembered {u"uid-1"_qs, shopkeeper, true};
    // A hand-built remembered sign-in whose refresh token the server will not accept.
    const QString secret = QString::fromUtf8(
        QJsonDocument(QJsonObject {{u"refreshToken"_qs, u"revoked-or-forged"_qs},
                                   {u"uid"_qs, remembered.uid},
                                   {u"email"_qs, remembered.email},
                                   {u"emailVerified"_qs, true}})
            .toJson());
    QVERIFY(run(keyring.writeSecret(accounts.credentialKey(), secret)).ok());
    run(accounts.restoreSignIn());
    if (reachable) {
        // The server refused the token: the sign-in is over and forgotten.
        QCOMPARE(accounts.currentAccount(), std::nullopt);
        QVERIFY(keyring.secrets().isEmpty());
    } else {
        // Offline at start: the remembered account stands; its token is asked for on use.
        QCOMPARE(accounts.currentAccount(), std::optional<Account>(remembered));
        QCOMPARE(keyring.secrets().value(accounts.credentialKey()), secret);
        // Asking for a token needs the network, so it fails with the connection error, yet the
        // account stays signed in.
        const auto token = run(accounts.idToken());
        QVERIFY(!token);
        QVERIFY2(token.error().contains(u"Connection refused"), qPrintable(token.error()));
        QVERIFY(accounts.currentAccount());
    }
}

void TestFirebaseBackend::firestoreStoresTypedValues_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    // The stored column holds the raw Firestore JSON expected for the field.
    QTest::addColumn<QJsonObject>("stored"); // empty: the server's time of the write
    const QJsonObject time {{u"timestampValue"_qs, u"2024-05-01T10:00:00.123Z"_qs}};
    // Integers are stored as decimal strings in integerValue; the lowest 64-bit value checks that
    // all of its digits are kept.
    QTest::newRow("integer") << u"count"_qs << QVariant(42)
                             << QJsonObject {{u"integerValue"_qs, u"42"_qs}};
    QTest::newRow("lowest 64-bit integer")
        << u"count"_qs << QVariant(std::numeric_limits<qint64>::min())
        << QJsonObject {{u"integerValue"_qs, u"-9223372036854775808"_qs}};
    // 3.0 must be stored as doubleValue, not as an integer.
    QTest::newRow("whole real") << u"price"_qs << QVariant(3.0)
                                << QJsonObject {{u"doubleValue"_qs, 3.0}};
    // A QDateTime is stored as timestampValue with milliseconds.
    QTest::newRow("date-time") << u"when"_qs
                               << QVariant(
                                      QDateTime(QDate(2024, 5, 1), QTime(10, 0, 0, 123), Qt::UTC))
                               << time;
    // A string shaped like a date stays a stringValue.
    QTest::newRow("text like a date")
        << u"dateTime"_qs << QVariant(u"2024-05-01T10:00:00.123Z"_qs)
        << QJsonObject {{u"stringValue"_qs, u"2024-05-01T10:00:00.123Z"_qs}};
    // Checks the nesting arrayValue, values, mapValue, fields, with null stored as nullValue.
    QTest::newRow("lines with nulls")
        << u"items"_qs
        << QVariant(QVariantList {
               QVariantMap {{u"quantity"_qs, 1.5}, {u"note"_qs, QVariant::fromValue(nullptr)}}})
        << QJsonObject {
               {u"arrayValue"_qs,
                QJsonObject {
                    {u"values"_qs,
                     QJsonArray {QJsonObject {
                         {u"mapValue"_qs,
                          QJsonObject {
                              {u"fields"_qs,
                               QJsonObject {
                                   {u"note"_qs, QJsonObject {{u"nullValue"_qs, QJsonValue::Null}}},
                                   {u"quantity"_qs,
                                    QJsonObject {{u"doubleValue"_qs, 1.5}}}}}}}}}}}}};
    // Names that are not plain identifiers are quoted in update masks and transforms.
    QTest::newRow("name with a space and a dot")
        << u"unit price.eur"_qs << QVariant(2.5) << QJsonObject {{u"doubleValue"_qs, 2.5}};
    // Backquotes in the name, together with the server marker; the empty stored value is filled in
    // from the write's time.
    QTest::newRow("server time under a quoted name")
        << u"sold `at`"_qs << serverTimestampMarker() << QJsonObject {};
}

void TestFirebaseBackend::firestoreStoresTypedValues()
{
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(QJsonObject, stored);
    auto backend = makeFirebaseBackend({});
    DocumentStore &store = backend->documents();
    const QString path = u"PROJECTS_PRODUCTS/12345678/DATA/P-1"_qs;
    // The document exists first, so the update path is tested and "kept" must survive it.
    QVERIFY(run(store.setDocument(path, {{u"kept"_qs, true}})));
    // An update: the field goes through the update mask or the transforms, and "kept" stays.
    const auto written = run(store.updateDocument(path, {{field, value}}));
    QVERIFY2(written, qPrintable(written.error()));
    if (stored.isEmpty())
        stored = {{u"timestampValue"_qs, written->toString(Qt::ISODateWithMs)}};

    // What Firestore itself holds, not only what this side reads back.
    const QUrl url = emulatorAddress("FIRESTORE_EMULATOR_HOST")
                         .resolved(QUrl(u"v1/projects/demo-tillbook/databases/(default)/"
                                        u"documents/"_qs
                                        + path));
    // Read through the administrator token, this skips both the access rules and the backend's own
    // decoding.
    const QJsonObject raw = administrator("GET", url).object().value(u"fields").toObject();
    QStringList names {u"kept"_qs, field};
    // Sorted because QJsonObject lists its keys in sorted order.
    names.sort(); // as QJsonObject lists them
    QCOMPARE(raw.keys(), names);
    QCOMPARE(raw.value(field).toObject(), stored);

    const auto read = run(store.getDocument(path));
    QVERIFY(read && read->has_value());
    const QVariant back = (*read)->fields.value(field);
    if (isServerTimestampMarker(value)) {
        QCOMPARE(back.toDateTime(), *written);
    } else {
        // An int is read back as LongLong with the same value, for example 42 becomes LongLong 42.
        // Every other type must come back unchanged.
        QCOMPARE(back.typeId(),
                 value.typeId() == QMetaType::Int ? QMetaType::LongLong : value.typeId());
        QCOMPARE(back, value.typeId() == QMetaType::Int ? QVariant(value.toLongLong()) : value);
    }
}

void TestFirebaseBackend::failuresNameStatusAndReason()
{
    // Signed out, the access rules refuse; the message carries the status and the reason.
    MemoryCredentialStore credentials;
    ProgramRun signedOut(credentials);
    const auto refused = run(signedOut.backend->documents().setDocument(
        u"PROJECTS_SETTINGS/12345678"_qs, {{u"email"_qs, shopkeeper}}));
    QVERIFY(!refused);
    // The message starts with the document path and then the HTTP status.
    QVERIFY2(refused.error().startsWith(u"PROJECTS_SETTINGS/12345678: HTTP 403: "),
             qPrintable(refused.error()));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Points Firestore at port 1, where nothing listens.
    environment.insert(u"FIRESTORE_EMULATOR_HOST"_qs, u"127.0.0.1:1"_qs);
    ProgramRun unreachable(credentials, environment);
    const auto listed = run(unreachable.backend->documents().listDocuments(u"USERS_PROJECTS"_qs));
    QVERIFY(!listed);
    QVERIFY2(listed.error().contains(u"Connection refused"), qPrintable(listed.error()));

    // The connection test resolves the emulator's host, not a host on the internet.
    QCOMPARE(unreachable.backend->endpoints().connectionTestHost, u"127.0.0.1"_qs);
    QVERIFY(run(unreachable.backend->connection().hasInternet()));
    // An empty host must give false.
    QVERIFY(!run(FirebaseConnectionTest(QString()).hasInternet()));
}

// Uploads a PNG and then a JPEG to one path. After each upload the download URL must return the
// latest bytes with their content type.
void TestFirebaseBackend::picturesKeepTypeAndAreReplaced()
{
    MemoryCredentialStore credentials;
    ProgramRun program(credentials);
    QVERIFY(run(program.backend->accounts().signIn(shopkeeper, shopkeeperPassword)));
    FirebaseStorage &storage = program.backend->objects();
    // A space in the product id shows that the path is encoded as one name.
    const QString path = u"PROJECTS_PRODUCTS/12345678/P-1 copy"_qs;
    QByteArray previous;
    for (const auto &[bytes, type] :
         {std::pair {QByteArray("\x89PNG\r\n--not a boundary\r\n", 24), u"image/png"_qs},
          std::pair {QByteArray("\xff\xd8\xff\xe0 jpeg bytes"), u"image/jpeg"_qs}}) {
        const auto put = run(storage.putObject(path, bytes, type));
        QVERIFY2(put, qPrintable(put.error()));
        const auto url = run(storage.downloadUrl(path));
        QVERIFY2(url, qPrintable(url.error()));
        // The object path is encoded as a single name: slashes become %2F and the space becomes
        // %20.
        QCOMPARE(url->path(QUrl::FullyEncoded),
                 u"/v0/b/demo-tillbook.appspot.com/o/PROJECTS_PRODUCTS%2F12345678%2FP-1%20copy"_qs);
        const QUrlQuery query(*url);
        QCOMPARE(query.queryItemValue(u"alt"_qs), u"media"_qs);
        // The URL carries alt=media and a non-empty token; the download request below is built
        // from the URL alone.
        QVERIFY(!query.queryItemValue(u"token"_qs).isEmpty());
        // Anyone with the address downloads the latest bytes, with their type.
        QNetworkRequest request(*url);
        auto downloaded = run(sendRequest(m_network, request, "GET"));
        QVERIFY2(downloaded && downloaded->succeeded(), qPrintable(downloaded.error()));
        QCOMPARE(downloaded->body, bytes);
        // The bytes differ from the previous download, so the second round shows a replacement
        // rather than the first object.
        QVERIFY(downloaded->body != previous);
        previous = downloaded->body;
        // A HEAD request, waited on for up to 10 seconds, must report the uploaded type;
        // deleteLater then frees the reply.
        QNetworkReply *head = m_network.head(request);
        QVERIFY(QTest::qWaitFor([head] { return head->isFinished(); }, 10000));
        QCOMPARE(head->header(QNetworkRequest::ContentTypeHeader).toString(), type);
        head->deleteLater();
    }
    const auto missing = run(storage.downloadUrl(u"PROJECTS_PRODUCTS/12345678/P-2"_qs));
    QVERIFY(!missing);
    // A missing object gives this exact message.
    QCOMPARE(missing.error(), u"no stored object at PROJECTS_PRODUCTS/12345678/P-2"_qs);
    // A path containing ".." is refused.
    QVERIFY(!run(storage.putObject(u"PROJECTS_PRODUCTS/../P-1"_qs, "x", u"image/png"_qs)));
}

QTEST_GUILESS_MAIN(TestFirebaseBackend)
#include "tst_firebase_backend.moc"
