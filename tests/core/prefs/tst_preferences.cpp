/*
 * Tests PreferencesStore, a JSON file of typed values kept in memory and written to disk, and the
 * AppPreferences layer on top of it. AppPreferences also uses a credential store for the password
 * and a Session for the current language and cached users. Each test gets a fresh temporary folder
 * from init(). A store is often closed by leaving a scope and then reopened from the same path,
 * which proves the value reached the file. Coroutine calls are run to completion through runTask.
 * The crash test starts a separate writer program and kills it during saves.
 */
#include "memory_credential_store.h"
#include "prefs/app_preferences.h"
#include "prefs/preference_keys.h"
#include "prefs/preferences_store.h"
#include "prefs/product_rank_prefs.h"
#include "session/session.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Tillbook;

namespace {

template<typename T>
T runTask(QCoro::Task<T> task)
{
    // Blocks, running an event loop, until the coroutine finishes, so a test can use its result at
    // once.
    return QCoro::waitFor(std::move(task));
}

// Gives an empty array when the file cannot be opened, so contains() checks on a missing file
// pass.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestPreferences : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();

    void freshStoreDefaults();
    void typedValuesSurviveReopen();
    void wrongTypeReadsAsAbsent();
    void perProjectKeysAreSeparate();
    void downloadTimesBefore1970();
    void rankIncrementsLoseNothing();
    void unreadableRankFails();
    void cachedUsersSortedByUserId();
    void loginDataKeepsPasswordOutOfFile();
    void loginDataWithoutKeyring();
    void keyringAskedOnlyForARememberedLogin();
    void sameValueWritesNothing();
    void brokenFileMovedAside();
    void writeFailureReported();
    void unreadableFileNeverWritten_data();
    void unreadableFileNeverWritten();
    void crashWhileSavingLeavesWholeFile();

private:
    // Every test uses the same file name inside its own temporary folder.
    QString path() const { return m_dir->filePath(QStringLiteral("preferences.json")); }

    // Replaced by init() before each test. The previous folder is removed when its QTemporaryDir
    // is destroyed.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestPreferences::init()
{
    // A new folder per test keeps files from one test out of the next.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestPreferences::freshStoreDefaults()
{
    PreferencesStore store(path());
    MemoryCredentialStore credentials;
    Session session;
    AppPreferences preferences(store, credentials, session);

    // With no file, every getter returns its default, and the optional getters return nothing.
    QCOMPARE(preferences.getLanguage(), QStringLiteral("none"));
    QVERIFY(preferences.checkThemeState());
    QCOMPARE(preferences.getTechnologyPrinter(), QStringLiteral("Custom_Ticket"));
    QCOMPARE(preferences.getCablePrinter(), QString());
    QVERIFY(!preferences.getBluetoothPrinter({{QStringLiteral("P"), QString()}}));
    const LoginData login = runTask(preferences.getLoginData());
    QCOMPARE(login.email, QString());
    QCOMPARE(login.password, QString());
    QVERIFY(!login.remember);
    QCOMPARE(preferences.getUsersFromLocal()->size(), 0);
    QVERIFY(!preferences.getLastDownloadTimeProduct(QStringLiteral("uid_1")));
    QVERIFY(preferences.failedTicketIds(QStringLiteral("uid_1")).isEmpty());
    // None of the reads above created the file.
    QVERIFY(!QFile::exists(path())); // reading writes nothing
}

void TestPreferences::typedValuesSurviveReopen()
{
    {
        PreferencesStore store(path());
        QVERIFY(store.setBool(QStringLiteral("flag"), false));
        // 2^62 + 1 is above 2^53, past the range where a double holds every integer. Reading it
        // back exactly shows integers are not stored through a double.
        QVERIFY(store.setInt(QStringLiteral("big"), (qint64(1) << 62) + 1));
        QVERIFY(store.setInt(QStringLiteral("negative"), -42));
        QVERIFY(store.setString(QStringLiteral("text"),
                                QStringLiteral("\u0645\u0631\u062D\u0628\u0627 \"quoted\"")));
        // The empty string inside the list must survive the round trip as an empty entry.
        QVERIFY(store.setStringList(QStringLiteral("list"), {QStringLiteral("a"), QString()}));
        QVERIFY(store.setString(QStringLiteral("gone"), QStringLiteral("x")));
        // A removed key must be gone from the file, not only from memory.
        QVERIFY(store.remove(QStringLiteral("gone")));
        // The in-memory copy answers at once.
        QCOMPARE(store.getInt(QStringLiteral("negative")), -42);
    }
    // This second store sees only what the first one wrote to the file.
    PreferencesStore store(path());
    QCOMPARE(store.getBool(QStringLiteral("flag")), false);
    QCOMPARE(store.getInt(QStringLiteral("big")), (qint64(1) << 62) + 1);
    QCOMPARE(store.getInt(QStringLiteral("negative")), -42);
    QCOMPARE(store.getString(QStringLiteral("text")),
             QStringLiteral("\u0645\u0631\u062D\u0628\u0627 \"quoted\""));
    QCOMPARE(store.getStringList(QStringLiteral("list")),
             QStringList({QStringLiteral("a"), QString()}));
    QVERIFY(!store.contains(QStringLiteral("gone")));
}

void TestPreferences::wrongTypeReadsAsAbsent()
{
    PreferencesStore store(path());
    store.setString(QStringLiteral("theme"), QStringLiteral("dark"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("another type")));
    // A string read as a bool gives an empty optional, and a warning that mentions "another type"
    // is logged.
    QVERIFY(!store.getBool(QStringLiteral("theme")));
}

void TestPreferences::perProjectKeysAreSeparate()
{
    PreferencesStore store(path());
    MemoryCredentialStore credentials;
    Session session;
    AppPreferences preferences(store, credentials, session);
    // Keys are built from the project id, so two shops of one account and the same shop number
    // under another account never share a list.
    const QString shopA = QStringLiteral("uid1_11111111");
    const QString shopB = QStringLiteral("uid1_22222222");
    const QString otherAccount = QStringLiteral("uid2_11111111");

    QVERIFY(preferences.addFailedTicket(shopA, QStringLiteral("T-1")));
    QVERIFY(preferences.addFailedTicket(shopA, QStringLiteral("T-2")));
    // Adding an id that is already in the list still succeeds, and the id is kept once, in its
    // first position.
    QVERIFY(preferences.addFailedTicket(shopA, QStringLiteral("T-1"))); // kept once
    QVERIFY(preferences.addFailedTicket(shopB, QStringLiteral("T-9")));
    QCOMPARE(preferences.failedTicketIds(shopA),
             QStringList({QStringLiteral("T-1"), QStringLiteral("T-2")}));
    QCOMPARE(preferences.failedTicketIds(shopB), QStringList({QStringLiteral("T-9")}));
    QVERIFY(preferences.failedTicketIds(otherAccount).isEmpty());
    QVERIFY(preferences.removeFailedTicket(shopA, QStringLiteral("T-1")));
    QCOMPARE(preferences.failedTicketIds(shopA), QStringList({QStringLiteral("T-2")}));

    const QDateTime first = QDateTime::fromMSecsSinceEpoch(1714557600123);
    preferences.saveLastDownloadTimeTickets(shopA, first);
    preferences.saveLastDownloadTimeProduct(shopB, first.addDays(1));
    QCOMPARE(preferences.getLastDownloadTimeTickets(shopA), first);
    // A time saved for shop B's products is not seen by shop A's tickets, or the other way round.
    QVERIFY(!preferences.getLastDownloadTimeTickets(shopB));
    QVERIFY(!preferences.getLastDownloadTimeProduct(shopA));
    QCOMPARE(preferences.getLastDownloadTimeProduct(shopB), first.addDays(1));

    // The keys on disk are the documented ones.
    const QJsonObject onDisk = QJsonDocument::fromJson(readFile(path())).object();
    // The time is stored as whole milliseconds since the epoch, under
    // "<project>_last_download_tickets".
    QCOMPARE(onDisk.value(QStringLiteral("uid1_11111111_last_download_tickets")).toInteger(),
             1714557600123);
    QCOMPARE(onDisk.value(QStringLiteral("uid1_22222222_failed_tickets")).toArray().size(), 1);
}

void TestPreferences::downloadTimesBefore1970()
{
    {
        PreferencesStore store(path());
        MemoryCredentialStore credentials;
        Session session;
        AppPreferences preferences(store, credentials, session);
        const QDateTime before = QDateTime(QDate(1969, 12, 31), QTime(23, 59, 59, 999), Qt::UTC);
        QVERIFY(preferences.saveLastDownloadTimeProduct(QStringLiteral("p"), before));
        // One millisecond before the epoch is stored as -1.
        QCOMPARE(store.getInt(PreferenceKeys::lastDownloadProducts(QStringLiteral("p"))), -1);
    }
    PreferencesStore store(path());
    MemoryCredentialStore credentials;
    Session session;
    AppPreferences preferences(store, credentials, session);
    const auto read = preferences.getLastDownloadTimeProduct(QStringLiteral("p"));
    QVERIFY(read);
    // A negative stored value is read back as a time, not as absent.
    QCOMPARE(read->toMSecsSinceEpoch(), -1);
    // Times come back in local time, whatever zone they were saved in.
    QCOMPARE(read->timeSpec(), Qt::LocalTime);
}

void TestPreferences::rankIncrementsLoseNothing()
{
    PreferencesStore store(path());
    // A ticket's lines in one write, as ticket creation does, mixed with single increments,
    // all started without waiting.
    const QStringList basket = {QStringLiteral("P-a"), QStringLiteral("P-b"), QStringLiteral("P-a"),
                                QStringLiteral("P-c"), QStringLiteral("P-a")};
    // Counts scheduled tasks that have not run; QTRY_COMPARE below waits on it.
    int pending = 0;
    // Ten even tickets each add the whole basket in one call. Ten odd tickets each add the five
    // lines one by one. P-a appears three times per ticket: 20*3 = 60.
    for (int ticket = 0; ticket < 20; ++ticket) {
        if (ticket % 2 == 0) {
            ++pending;
            // singleShot(0) queues every call before any runs. The captured references stay valid
            // because the test waits for pending to reach zero.
            QTimer::singleShot(0, this, [&store, &pending, &basket] {
                QVERIFY(upRankProducts(store, basket));
                --pending;
            });
            continue;
        }
        for (const QString &id : basket) {
            ++pending;
            QTimer::singleShot(0, this, [&store, &pending, id] {
                QVERIFY(upRankProduct(store, id));
                --pending;
            });
        }
    }
    // Runs the event loop until every queued task has finished, or fails on timeout.
    QTRY_COMPARE(pending, 0);
    const auto ranks = savedProductRanks(store);
    QVERIFY(ranks);
    QCOMPARE(ranks->value(QStringLiteral("P-a")), 60);
    QCOMPARE(ranks->value(QStringLiteral("P-b")), 20);
    QCOMPARE(ranks->value(QStringLiteral("P-c")), 20);
    // Stored in the order products were first ranked.
    const QStringList texts
        = PreferencesStore(path()).getStringList(PreferenceKeys::productsRank).value();
    QCOMPARE(texts.size(), 3);
    // P-a comes first because the first basket starts with it. Each entry is compact JSON text.
    QCOMPARE(texts.first(), QStringLiteral(R"({"id":"P-a","rank":60})"));
}

void TestPreferences::unreadableRankFails()
{
    PreferencesStore store(path());
    store.setStringList(
        PreferenceKeys::productsRank,
        {QStringLiteral(R"({"id":"P-a","rank":2})"), QStringLiteral(R"({"id":"P-b","rank":"3"})")});
    QString error;
    // One bad entry fails the whole read, and the error names the product.
    QVERIFY(!savedProductRanks(store, &error));
    QVERIFY(error.contains(QStringLiteral("P-b")));
    // An increment also fails instead of writing over entries it could not read.
    QVERIFY(!upRankProduct(store, QStringLiteral("P-z"), &error));
}

void TestPreferences::cachedUsersSortedByUserId()
{
    PreferencesStore store(path());
    MemoryCredentialStore credentials;
    Session session;
    AppPreferences preferences(store, credentials, session);
    UserProject zed, amine, bob;
    zed.userId = QStringLiteral("zed");
    amine.userId = QStringLiteral("Amine");
    bob.userId = QStringLiteral("bob");
    bob.isAdmin = true;
    QVERIFY(preferences.saveUsersToLocal({zed, bob, amine}));
    const auto users = preferences.getUsersFromLocal();
    QVERIFY(users);
    // Users come back ordered by userId, whatever order they were saved in.
    QCOMPARE(*users, QList<UserProject>({amine, bob, zed}));

    session.otherUserData = *users;
    // Clearing also empties the session's copy of the users.
    QVERIFY(preferences.clearSavedUsers());
    QVERIFY(session.otherUserData.isEmpty());
    QVERIFY(!store.contains(PreferenceKeys::allUsers));

    store.setStringList(PreferenceKeys::allUsers, {QStringLiteral("not json")});
    QString error;
    // An entry that is not JSON fails the whole read and gives an error, instead of being skipped.
    QVERIFY(!preferences.getUsersFromLocal(&error));
    QVERIFY(!error.isEmpty());
}

void TestPreferences::loginDataKeepsPasswordOutOfFile()
{
    const QString secret = QStringLiteral("S3cret-Passw0rd!");
    {
        PreferencesStore store(path());
        MemoryCredentialStore credentials;
        Session session;
        AppPreferences preferences(store, credentials, session);
        QVERIFY(preferences.saveLanguage(QStringLiteral("ar")));
        // saveLanguage also sets the session's current language.
        QCOMPARE(session.currentLanguage, QStringLiteral("ar"));
        const LoginSaveResult saved
            = runTask(preferences.saveLoginData(QStringLiteral("ali@shop.test"), secret, true));
        QVERIFY(saved.passwordRemembered);
        // The password is kept only in the credential store, under "password".
        QCOMPARE(credentials.secrets().value(QStringLiteral("password")), secret);

        const LoginData login = runTask(preferences.getLoginData());
        QCOMPARE(login.email, QStringLiteral("ali@shop.test"));
        QCOMPARE(login.password, secret);
        QVERIFY(login.remember);

        // Neither the password nor even the word "password" may appear in the preferences file.
        QVERIFY(!readFile(path()).contains(secret.toUtf8()));
        QVERIFY(!readFile(path()).contains("password"));

        QVERIFY(runTask(preferences.clearLoginData()));
        // Clearing the login also removes the secret from the credential store.
        QVERIFY(credentials.secrets().isEmpty());
        const LoginData cleared = runTask(preferences.getLoginData());
        QCOMPARE(cleared.email, QString());
        QVERIFY(!cleared.remember);
    }
    // Nothing left behind in the folder either (no temporary copies).
    for (const QString &name : QDir(m_dir->path()).entryList(QDir::Files))
        QVERIFY(!readFile(m_dir->filePath(name)).contains(secret.toUtf8()));
}

void TestPreferences::loginDataWithoutKeyring()
{
    PreferencesStore store(path());
    MemoryCredentialStore credentials;
    // Makes the credential store report itself unavailable, as when no keyring is running.
    credentials.setAvailable(false);
    Session session;
    AppPreferences preferences(store, credentials, session);
    const LoginSaveResult saved = runTask(
        preferences.saveLoginData(QStringLiteral("ali@shop.test"), QStringLiteral("pw"), true));
    // The email is still saved; only the password is dropped, and a message explains why.
    QVERIFY(!saved.passwordRemembered);
    QVERIFY(!saved.message.isEmpty()); // the caller can tell the user
    const LoginData login = runTask(preferences.getLoginData());
    QCOMPARE(login.email, QStringLiteral("ali@shop.test"));
    QCOMPARE(login.password, QString());
    // The password must not fall back into the file.
    QVERIFY(!readFile(path()).contains("\"pw\""));
}

// Waking the keyring is slow (and loads its libraries): it is asked only when a login is
// remembered, and a password left there by a failed clear is not shown.
void TestPreferences::keyringAskedOnlyForARememberedLogin()
{
    PreferencesStore store(path());
    MemoryCredentialStore credentials;
    Session session;
    AppPreferences preferences(store, credentials, session);
    // A stale secret sits in the credential store while the remember flag is unset.
    runTask(credentials.writeSecret(QStringLiteral("password"), QStringLiteral("stale")));
    store.setString(PreferenceKeys::username, QStringLiteral("ali@shop.test"));

    LoginData login = runTask(preferences.getLoginData());
    QCOMPARE(login.email, QStringLiteral("ali@shop.test"));
    QCOMPARE(login.password, QString());
    // reads() counts credential-store reads; none happens while the login is not remembered.
    QCOMPARE(credentials.reads(), 0);

    // Setting the remember flag is what makes getLoginData ask the credential store.
    store.setBool(PreferenceKeys::isChecked, true);
    login = runTask(preferences.getLoginData());
    QCOMPARE(login.password, QStringLiteral("stale"));
    QCOMPARE(credentials.reads(), 1);
}

// The file is rewritten and synced for a change only; a value set again as it was costs nothing.
void TestPreferences::sameValueWritesNothing()
{
    PreferencesStore store(path());
    QVERIFY(store.setString(QStringLiteral("cashier"), QStringLiteral("Ali")));
    QVERIFY(QFile::remove(path()));
    // The value equals the one in memory, so nothing is written and the deleted file is not
    // recreated.
    QVERIFY(store.setString(QStringLiteral("cashier"), QStringLiteral("Ali")));
    QVERIFY(!QFile::exists(path()));
    QVERIFY(store.setString(QStringLiteral("cashier"), QStringLiteral("Sara")));
    QVERIFY(QFile::exists(path()));
    QCOMPARE(PreferencesStore(path()).getString(QStringLiteral("cashier")), u"Sara"_qs);

    // A value whose write failed is written by the next setting of it, even unchanged.
    const QString folder = m_dir->filePath(QStringLiteral("moved"));
    QVERIFY(QDir().mkpath(folder));
    // The store is opened while the folder exists; the folder is then replaced by a file so that
    // the next write fails.
    PreferencesStore lost(folder + u"/preferences.json");
    QVERIFY(QDir(folder).removeRecursively());
    QFile blocker(folder); // a file where the folder was
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The write fails because a file stands where the folder should be.
    QVERIFY(!lost.setString(QStringLiteral("cashier"), QStringLiteral("Ali")));
    QVERIFY(blocker.remove());
    QVERIFY(QDir().mkpath(folder));
    // Same value as the failed write, yet it is written now, because the last write of it did not
    // reach the disk.
    QVERIFY(lost.setString(QStringLiteral("cashier"), QStringLiteral("Ali")));
    QCOMPARE(PreferencesStore(folder + u"/preferences.json").getString(QStringLiteral("cashier")),
             u"Ali"_qs);
}

void TestPreferences::brokenFileMovedAside()
{
    // Truncated JSON: the file ends in the middle of a value.
    const QByteArray garbage = "{\"language\": \"fr\", \"theme\": tru";
    {
        QFile file(path());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(garbage);
    }
    // Opening the store must log a warning saying the file is not valid JSON and was moved.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not valid JSON.*moved")));
    PreferencesStore store(path());
    QVERIFY(!store.getString(PreferenceKeys::language));
    QVERIFY(!store.movedAsidePath().isEmpty());
    // The moved copy holds the original bytes unchanged.
    QCOMPARE(readFile(store.movedAsidePath()), garbage); // kept, not deleted
    // The bad file is gone from its path, so the next save starts a new file there.
    QVERIFY(!QFile::exists(path()));

    QVERIFY(store.setString(PreferenceKeys::language, QStringLiteral("es")));
    QCOMPARE(PreferencesStore(path()).getString(PreferenceKeys::language), QStringLiteral("es"));
}

void TestPreferences::writeFailureReported()
{
    // A plain file used as the parent folder makes every write below it fail.
    QFile blocker(m_dir->filePath(QStringLiteral("not-a-folder")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    PreferencesStore store(blocker.fileName() + QStringLiteral("/preferences.json"));
    QVERIFY(!store.setBool(PreferenceKeys::theme, false));
    QVERIFY(!store.lastError().isEmpty());
    // A failed write still keeps the value in memory, and lastError() says what went wrong.
    QCOMPARE(store.getBool(PreferenceKeys::theme), false); // memory still has it
}

void TestPreferences::unreadableFileNeverWritten_data()
{
    // The preferences path is a link, so that the failure comes from the file layer itself
    // (tests may run as root, whom file modes do not stop) and a write would replace the link.
    QTest::addColumn<QString>("target");
    // Reading a process's memory at offset 0 fails with an I/O error.
    QTest::newRow("read fails") << QStringLiteral("/proc/self/mem");
    // A relative target is made into a folder inside the temporary folder; opening a folder as a
    // file fails.
    QTest::newRow("cannot be opened") << QStringLiteral("folder");
}

void TestPreferences::unreadableFileNeverWritten()
{
    QFETCH(QString, target);
    // The test needs /proc and symbolic links, so it is skipped where /proc/self/mem does not
    // exist.
    if (!QFileInfo::exists(QStringLiteral("/proc/self/mem")))
        QSKIP("needs symbolic links and /proc");
    if (!target.startsWith(QLatin1Char('/'))) {
        QVERIFY(QDir(m_dir->path()).mkdir(target));
        target = m_dir->filePath(target);
    }
    // The preferences path becomes a link to the target, so the store reads through the link.
    QVERIFY(QFile::link(target, path()));
    // Lists every entry in the folder, hidden ones included, to show the store creates no file
    // beside the link.
    const auto entries = [this] {
        return QDir(m_dir->path())
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    };
    const QStringList entriesBefore = entries();

    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("cannot read the preferences file")));
    PreferencesStore store(path());
    // A file that exists but cannot be read is marked as failed instead of being treated as empty.
    QVERIFY(store.readFailed());
    QVERIFY(!store.readError().isEmpty());
    // It is not moved aside, unlike a file that was read but held invalid JSON.
    QVERIFY(store.movedAsidePath().isEmpty());

    // Every kind of write is refused and says why; the values live on in memory.
    QVERIFY(!store.setString(PreferenceKeys::language, QStringLiteral("fr")));
    // The refusal names the earlier failed read as the reason.
    QVERIFY2(store.lastError().contains(QStringLiteral("could not be read")),
             qPrintable(store.lastError()));
    QCOMPARE(store.getString(PreferenceKeys::language), QStringLiteral("fr"));
    {
        PreferencesStore::Batch batch(store);
        // Inside a batch the setter only updates memory and reports success; the refusal comes at
        // commit().
        QVERIFY(store.setBool(PreferenceKeys::theme, false));
        QVERIFY(!batch.commit());
    }
    QCOMPARE(store.getBool(PreferenceKeys::theme), false);
    Session session;
    MemoryCredentialStore credentials;
    AppPreferences preferences(store, credentials, session);
    // AppPreferences writes fail the same way, and the list still holds the new id in memory.
    QVERIFY(!preferences.addFailedTicket(QStringLiteral("box"), QStringLiteral("T-1")));
    QCOMPARE(preferences.failedTicketIds(QStringLiteral("box")),
             QStringList {QStringLiteral("T-1")});

    // The file is exactly as it was: still the link, to the same place, and nothing beside it.
    const QFileInfo file(path());
    QVERIFY(file.isSymLink());
    // Writing through the link would have replaced it or changed its target; both are checked.
    QCOMPARE(file.symLinkTarget(), target);
    QCOMPARE(entries(), entriesBefore);
}

void TestPreferences::crashWhileSavingLeavesWholeFile()
{
    // Each of the 25 attempts kills the writer at a random moment, to catch a save in progress.
    for (int attempt = 0; attempt < 25; ++attempt) {
        QProcess writer;
        // PREFERENCES_WRITER is the path of the writer program, given by the build; it rewrites
        // the file in a loop.
        writer.start(QStringLiteral(PREFERENCES_WRITER), {path()});
        QVERIFY(writer.waitForStarted());
        // The writer prints "ready" after its first commit, so a whole file exists before the
        // kill.
        QVERIFY(writer.waitForReadyRead(10000));
        // Sleeps 1 to 39 milliseconds, since bounded() excludes the upper limit, so the kill lands
        // at different points of a save.
        QTest::qSleep(QRandomGenerator::global()->bounded(1, 40));
        writer.kill(); // SIGKILL: no chance to finish the write
        QVERIFY(writer.waitForFinished());

        QJsonParseError parseError;
        // The file must parse completely; a half-written file would give a parse error.
        const QJsonObject object = QJsonDocument::fromJson(readFile(path()), &parseError).object();
        QVERIFY2(parseError.error == QJsonParseError::NoError,
                 qPrintable(parseError.errorString()));
        const qint64 round = object.value(QStringLiteral("round")).toInteger();
        QVERIFY(round >= 1);
        const QJsonArray payload = object.value(QStringLiteral("payload")).toArray();
        // All 2000 entries must be present, and the first and last must hold the same round as the
        // "round" field. Together these show the file comes from one round and is not a mix of
        // two.
        QCOMPARE(payload.size(), 2000);
        QCOMPARE(payload.first().toString(), QString::number(round));
        QCOMPARE(payload.last().toString(), QString::number(round));
        // The store opens it without complaint and continues from there.
        QCOMPARE(PreferencesStore(path()).getInt(QStringLiteral("round")), round);
    }
}

QTEST_GUILESS_MAIN(TestPreferences)
#include "tst_preferences.moc"
