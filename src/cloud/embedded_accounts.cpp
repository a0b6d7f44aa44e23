/*
 * Keeps shop accounts in a local SQLite file and answers the AccountService calls from it. Each
 * call checks its input on the calling side, then hands the database work to a one-thread pool
 * through runInBackground and awaits the answer. signIn and createAccount both end in
 * startSession, which signs out first, stores the digest of a fresh token, and writes the token
 * itself to the CredentialStore. restoreSignIn later reads that token back and looks up its
 * account. m_current and m_token hold the signed-in state on the calling side.
 */
#include "embedded_accounts.h"

#include "document_store.h"
#include "io/background.h"
#include "prefs/credential_store.h"
#include "sqlite_database.h"
#include "text/credential_rules.h"

#include <QCoroFuture>
#include <QRegularExpression>

#include <sodium.h>
#include <sqlite3.h>

namespace Tillbook {

namespace {

// The CredentialStore key for the plain session token kept between runs; restoreSignIn,
// startSession and signOut all use it.
const QString sessionKey = QStringLiteral("embedded-session");

// One message for both an unknown address and a wrong password, so a failed sign-in does not say
// which of the two was wrong.
const QString wrongCredentials = QStringLiteral("The e-mail address or the password is wrong.");

const QString badlyFormatted = QStringLiteral("The e-mail address is badly formatted.");

// Addresses are compared in lower case, in normal form C; look-alikes are refused.
std::optional<QString> normalisedEmail(const QString &email)
{
    const auto accepted = accountEmail(email);
    return accepted ? std::optional<QString>(accepted->toLower()) : std::nullopt;
}

bool isWellFormedEmail(const QString &email)
{
    static const QRegularExpression form(QStringLiteral(R"(^[^@\s]+@[^@\s]+\.[^@\s]+$)"));
    return form.match(email).hasMatch();
}

QString hexOf(const unsigned char *bytes, size_t size)
{
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char *>(bytes), qsizetype(size)).toHex());
}

QString newSessionToken()
{
    // 32 random bytes from libsodium, so the token is 64 hex characters.
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    return hexOf(bytes, sizeof bytes);
}

// Only this digest of a session token is stored: the database alone cannot sign anyone in.
QString tokenDigest(const QString &token)
{
    const QByteArray utf8 = token.toUtf8();
    unsigned char digest[32];
    // Unkeyed BLAKE2b with a 32-byte output: the same token always gives the same digest, which is
    // how accountOfSession and endSession find the row.
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char *>(utf8.data()),
                       size_t(utf8.size()), nullptr, 0);
    return hexOf(digest, sizeof digest);
}

} // namespace

// Owns the accounts file's connection, its two tables and five prepared statements; every method
// runs on the pool's one thread.
class EmbeddedAccounts::Database : public SqliteDatabase
{
public:
    explicit Database(HashStrength strength)
        : m_strength(strength)
    { }

    // Indexes into the statement texts given to open below, so the enum keeps their order.
    enum StatementId {
        SelectByEmail,
        InsertAccount,
        SelectBySession,
        InsertSession,
        DeleteSession
    };

    bool open(const QString &path, QString *error)
    {
        // email is UNIQUE, so two accounts cannot share an address. A session row points at its
        // account by uid, and InsertAccount writes verified as the literal 1.
        return SqliteDatabase::open(
            path,
            {"CREATE TABLE IF NOT EXISTS accounts(uid TEXT PRIMARY KEY, "
             "email TEXT NOT NULL UNIQUE, password_hash TEXT NOT NULL, "
             "verified INTEGER NOT NULL) WITHOUT ROWID",
             "CREATE TABLE IF NOT EXISTS account_sessions(token_digest TEXT PRIMARY KEY, "
             "uid TEXT NOT NULL REFERENCES accounts(uid)) WITHOUT ROWID"},
            {
                "SELECT uid, email, password_hash, verified FROM accounts WHERE email = ?1",
                "INSERT INTO accounts(uid, email, password_hash, verified) "
                "VALUES(?1, ?2, ?3, 1)",
                "SELECT a.uid, a.email, a.verified FROM account_sessions s "
                "JOIN accounts a ON a.uid = s.uid WHERE s.token_digest = ?1",
                "INSERT INTO account_sessions(token_digest, uid) VALUES(?1, ?2)",
                "DELETE FROM account_sessions WHERE token_digest = ?1",
            },
            error);
    }

    QString hashPassword(const QString &password) const
    {
        const QByteArray utf8 = password.toUtf8();
        char hash[crypto_pwhash_STRBYTES];
        const bool minimum = m_strength == HashStrength::Minimum;
        // A nonzero return, which libsodium gives when it cannot get the memory, becomes an empty
        // string that create turns into an error. Otherwise the text carries the algorithm,
        // parameters, salt and hash.
        if (crypto_pwhash_str_alg(
                hash, utf8.constData(), quint64(utf8.size()),
                minimum ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE,
                minimum ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE,
                crypto_pwhash_ALG_ARGON2ID13)
            != 0)
            return {};
        return QString::fromLatin1(hash);
    }

    static bool passwordMatches(const QString &hash, const QString &password)
    {
        const QByteArray utf8 = password.toUtf8();
        // The parameters and salt are read back from the stored text, so hashes made at either
        // strength verify.
        return crypto_pwhash_str_verify(hash.toLatin1().constData(), utf8.constData(),
                                        quint64(utf8.size()))
            == 0;
    }

    Expected<Account> create(const QString &email, const QString &password)
    {
        // Hashed before the transaction opens, so the slow Argon2id work is not done while the
        // transaction is held.
        const QString hash = hashPassword(password);
        if (hash.isEmpty())
            return Expected<Account>::failure(
                QStringLiteral("The password could not be protected (out of memory)."));
        // The lookup and the insert share one transaction, so no account with the address can be
        // added between them.
        return transaction<Account>([&]() -> Expected<Account> {
            QString error;
            sqlite3_stmt *found = bind(SelectByEmail, {email});
            // A row found means the address is taken; the statement is reset for its next use. No
            // row and no error means the address is free.
            if (step(found, &error)) {
                sqlite3_reset(found);
                return Expected<Account>::failure(
                    QStringLiteral("An account already uses this e-mail address."));
            }
            if (!error.isEmpty())
                return Expected<Account>::failure(error);
            // The uid is 28 characters: a 20-character random id plus the first 8 of another.
            Account account {randomDocumentId() + randomDocumentId().left(8), email, true};
            if (!run(InsertAccount, {account.uid, email, hash}, &error))
                return Expected<Account>::failure(error);
            return account;
        });
    }

    Expected<Account> verify(const QString &email, const QString &password)
    {
        QString error;
        sqlite3_stmt *found = bind(SelectByEmail, {email});
        // An unknown address gets the same message as a wrong password; a database error is passed
        // on as it is.
        if (!step(found, &error))
            return Expected<Account>::failure(error.isEmpty() ? wrongCredentials : error);
        const Account account {columnText(found, 0), columnText(found, 1),
                               columnInteger(found, 3) != 0};
        const QString hash = columnText(found, 2);
        sqlite3_reset(found);
        if (!passwordMatches(hash, password))
            return Expected<Account>::failure(wrongCredentials);
        return account;
    }

    Expected<Done> addSession(const QString &token, const QString &uid)
    {
        QString error;
        if (!run(InsertSession, {tokenDigest(token), uid}, &error))
            return Expected<Done>::failure(error);
        return Done {};
    }

    // Any failure, no row or a database error alike, reads as no session, so restoreSignIn stays
    // signed out.
    std::optional<Account> accountOfSession(const QString &token)
    {
        QString error;
        sqlite3_stmt *found = bind(SelectBySession, {tokenDigest(token)});
        if (!step(found, &error))
            return std::nullopt;
        Account account {columnText(found, 0), columnText(found, 1), columnInteger(found, 2) != 0};
        sqlite3_reset(found);
        return account;
    }

    bool endSession(const QString &token)
    {
        QString ignored;
        return run(DeleteSession, {tokenDigest(token)}, &ignored);
    }

private:
    HashStrength m_strength;
};

Expected<std::unique_ptr<EmbeddedAccounts>> EmbeddedAccounts::open(const QString &databasePath,
                                                                   CredentialStore &credentials,
                                                                   HashStrength strength)
{
    using Opened = Expected<std::unique_ptr<EmbeddedAccounts>>;
    // The library must start before any random bytes or hashing. It returns 1 when it has already
    // started, which passes this check.
    if (sodium_init() < 0)
        return Opened::failure(QStringLiteral("the password library cannot start"));
    auto database = std::make_unique<Database>(strength);
    QString error;
    if (!database->open(databasePath, &error))
        return Opened::failure(databasePath + u": " + error);
    return std::unique_ptr<EmbeddedAccounts>(
        new EmbeddedAccounts(std::move(database), credentials));
}

EmbeddedAccounts::EmbeddedAccounts(std::unique_ptr<Database> database, CredentialStore &credentials)
    : m_database(std::move(database))
    , m_credentials(credentials)
{
    m_pool.setMaxThreadCount(1);
    m_pool.setExpiryTimeout(-1);
}

EmbeddedAccounts::~EmbeddedAccounts()
{
    // Queued work holds a raw pointer to the database, so it must finish before m_database is
    // destroyed after this body.
    m_pool.waitForDone();
}

QCoro::Task<void> EmbeddedAccounts::restoreSignIn()
{
    auto reading = m_credentials.readSecret(sessionKey);
    const CredentialStore::Reply reply = co_await reading;
    if (!reply.ok() || reply.secret.isEmpty())
        co_return;
    Database *database = m_database.get();
    const QString token = reply.secret;
    auto looking
        = runInBackground(m_pool, [database, token] { return database->accountOfSession(token); });
    const std::optional<Account> account = co_await looking;
    // The token is kept only while its digest still has a session row, so a token from an ended
    // session is ignored.
    if (account) {
        m_current = account;
        m_token = token;
    }
}

QCoro::Task<Expected<Account>> EmbeddedAccounts::signIn(QString email, QString password)
{
    const auto accepted = normalisedEmail(email);
    if (!accepted)
        co_return Expected<Account>::failure(badlyFormatted);
    Database *database = m_database.get();
    const QString normalised = *accepted;
    auto verifying = runInBackground(m_pool, [database, normalised, password] {
        return database->verify(normalised, password);
    });
    Expected<Account> account = co_await verifying;
    if (!account)
        co_return account;
    auto starting = startSession(*account);
    co_return co_await starting;
}

QCoro::Task<Expected<Account>> EmbeddedAccounts::createAccount(QString email, QString password)
{
    const auto accepted = normalisedEmail(email);
    // The address is lower-cased, so addresses that differ only in case name one account.
    if (!accepted || !isWellFormedEmail(*accepted))
        co_return Expected<Account>::failure(badlyFormatted);
    const QString normalised = *accepted;
    // Counted in QChars: a password of exactly 6 passes.
    if (password.size() < 6)
        co_return Expected<Account>::failure(
            QStringLiteral("The password must be at least 6 characters long."));
    Database *database = m_database.get();
    auto creating = runInBackground(m_pool, [database, normalised, password] {
        return database->create(normalised, password);
    });
    Expected<Account> account = co_await creating;
    if (!account)
        co_return account;
    auto starting = startSession(*account);
    co_return co_await starting;
}

QCoro::Task<Expected<Account>> EmbeddedAccounts::startSession(Account account)
{
    // Any current session is ended first, so an earlier token is deleted and forgotten before a
    // new one exists.
    auto ending = signOut();
    co_await ending;
    const QString token = newSessionToken();
    Database *database = m_database.get();
    const QString uid = account.uid;
    auto adding = runInBackground(
        m_pool, [database, token, uid] { return database->addSession(token, uid); });
    const Expected<Done> added = co_await adding;
    // If the row cannot be stored, the service stays signed out, because signOut has already
    // cleared m_current.
    if (!added)
        co_return Expected<Account>::failure(added.error());
    m_current = account;
    m_token = token;
    // Without a keyring the account is signed in for this run only.
    auto remembering = m_credentials.writeSecret(sessionKey, token);
    co_await remembering;
    co_return account;
}

QCoro::Task<Expected<Done>> EmbeddedAccounts::sendEmailVerification()
{
    if (!m_current)
        co_return Expected<Done>::failure(QStringLiteral("No account is signed in."));
    // Accounts on this computer are verified when they are made.
    co_return Done {};
}

QCoro::Task<Expected<Done>> EmbeddedAccounts::sendPasswordReset(QString email)
{
    Q_UNUSED(email)
    co_return Expected<Done>::failure(
        QStringLiteral("Password reset e-mails need a cloud account: this till keeps its "
                       "accounts on this computer only."));
}

QCoro::Task<void> EmbeddedAccounts::signOut()
{
    // The state is cleared before any await, so currentAccount reads empty while the row and the
    // stored secret are still being removed.
    const QString token = std::exchange(m_token, {});
    m_current.reset();
    // With no token there is no row or secret to remove, so a second signOut does nothing.
    if (token.isEmpty())
        co_return;
    Database *database = m_database.get();
    auto ending
        = runInBackground(m_pool, [database, token] { return database->endSession(token); });
    co_await ending;
    auto forgetting = m_credentials.removeSecret(sessionKey);
    co_await forgetting;
}

} // namespace Tillbook
