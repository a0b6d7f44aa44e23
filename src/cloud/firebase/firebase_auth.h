#pragma once

#include "account_service.h"
#include "firebase_endpoints.h"

#include <QDeadlineTimer>
#include <QJsonObject>

class QNetworkAccessManager;

namespace Tillbook {

class CredentialStore;
struct RestAnswer;

// Hands out the ID token the other Firebase services send as bearer.
class IdTokenSource
{
public:
    virtual ~IdTokenSource() = default;
    // A valid ID token of the signed-in account, renewed when it is close to its end; empty
    // text when nobody is signed in.
    virtual QCoro::Task<Expected<QString>> idToken() = 0;
};

// Accounts on Firebase Authentication: Identity Toolkit v1 for the account operations and
// Secure Token for renewing the one-hour ID token. The renewal (refresh) token, with the
// account's id and e-mail, is kept in the CredentialStore, never the password; restoreSignIn
// brings the account back from it. Without a connection at start the remembered account is
// still reported, and its token is renewed on first use.
class FirebaseAuth final : public AccountService, public IdTokenSource
{
public:
    FirebaseAuth(QNetworkAccessManager &network, FirebaseEndpoints endpoints,
                 CredentialStore &credentials);

    QCoro::Task<void> restoreSignIn() override;
    std::optional<Account> currentAccount() const override;
    QCoro::Task<Expected<Account>> signIn(QString email, QString password) override;
    QCoro::Task<Expected<Account>> createAccount(QString email, QString password) override;
    QCoro::Task<Expected<Done>> sendEmailVerification() override;
    QCoro::Task<Expected<Done>> sendPasswordReset(QString email) override;
    QCoro::Task<void> signOut() override;

    QCoro::Task<Expected<QString>> idToken() override;

    // The key of the remembered sign-in in the CredentialStore (one per Firebase project).
    QString credentialKey() const;
    // The sentence shown for an error of Identity Toolkit or Secure Token ("EMAIL_EXISTS",
    // "WEAK_PASSWORD : Password should be..."); an unknown one is given back as it is.
    static QString messageForError(const QString &serverMessage);

private:
    struct Answer
    {
        int status = 0; // 0: no HTTP answer
        QJsonObject body;
        QString code; // the server's error code ("INVALID_REFRESH_TOKEN"), for a failure
        QString message; // for a failure, in words for the user

        bool ok() const { return message.isEmpty(); }
    };
    struct SignedIn
    {
        Account account;
        QString idToken;
        QString refreshToken;
        QDeadlineTimer tokenEnd;
    };

    QCoro::Task<Answer> post(QString method, QJsonObject body);
    QCoro::Task<Answer> renewToken(QString refreshToken);
    QCoro::Task<Expected<Account>> signInWith(QString method, QString email, QString password);
    // Reads whether the account's e-mail address is verified.
    QCoro::Task<Answer> lookUp(QString idToken);
    QCoro::Task<void> remember();
    static Answer answerOf(const Expected<RestAnswer> &sent);

    QNetworkAccessManager &m_network;
    FirebaseEndpoints m_endpoints;
    CredentialStore &m_credentials;
    std::optional<SignedIn> m_signedIn;
    // Changes on every sign-in and sign-out, so an answer that arrives afterwards is dropped.
    quint64 m_generation = 0;
};

} // namespace Tillbook
