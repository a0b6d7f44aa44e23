#pragma once

#include "account_service.h"

#include <QThreadPool>

#include <memory>

namespace Tillbook {

class CredentialStore;

// The accounts of a shop without a cloud account, in the embedded backend's database file.
// Passwords are kept only as argon2id hashes. A sign-in makes a random session token: the
// database keeps its hash, the CredentialStore keeps the token itself, so the next run finds
// the account still signed in and the token is never stored in plain text.
//
// There is no mail server on one computer: a new account is verified at once, and a password
// reset is refused with a message saying it needs a cloud account.
class EmbeddedAccounts final : public AccountService
{
public:
    // How hard a password hash is to compute: the interactive level for the till, the
    // library's minimum for tests.
    enum class HashStrength { Interactive, Minimum };

    static Expected<std::unique_ptr<EmbeddedAccounts>>
    open(const QString &databasePath, CredentialStore &credentials,
         HashStrength strength = HashStrength::Interactive);
    ~EmbeddedAccounts() override;

    QCoro::Task<void> restoreSignIn() override;
    std::optional<Account> currentAccount() const override { return m_current; }
    QCoro::Task<Expected<Account>> signIn(QString email, QString password) override;
    QCoro::Task<Expected<Account>> createAccount(QString email, QString password) override;
    QCoro::Task<Expected<Done>> sendEmailVerification() override;
    QCoro::Task<Expected<Done>> sendPasswordReset(QString email) override;
    QCoro::Task<void> signOut() override;

    class Database;

private:
    EmbeddedAccounts(std::unique_ptr<Database> database, CredentialStore &credentials);
    // Makes a session for the account and remembers its token.
    QCoro::Task<Expected<Account>> startSession(Account account);

    std::unique_ptr<Database> m_database;
    CredentialStore &m_credentials;
    QThreadPool m_pool;
    std::optional<Account> m_current;
    QString m_token;
};

} // namespace Tillbook
