#pragma once

#include "account_service.h"
#include "records/result.h"

#include <QCoroTask>

namespace Tillbook {

class ConnectionTest;
class Session;
class Translator;

// The account operations as the screens use them: each one tests the connection first and
// ends with a Result (code 0 and a fixed English message, or -1 and the reason). No time
// limit applies; the account provider's own failures pass through in its words.
class AuthenticationService
{
public:
    AuthenticationService(AccountService &accounts, ConnectionTest &connection, Session &session,
                          const Translator &translator);

    // Success makes the account the session's currentAccount.
    QCoro::Task<Result> signIn(QString email, QString password);
    // Creates the account, sends it the verification e-mail and signs it out again.
    QCoro::Task<Result> signUp(QString email, QString password);
    QCoro::Task<Result> resetPassword(QString email);
    // Takes the account the provider reports signed in (perhaps from an earlier run) as the
    // session's currentAccount; true when there is one.
    bool signInCheck();
    QCoro::Task<void> logOut();
    // The verification notice's "send" action: asks for the e-mail again, then signs out.
    QCoro::Task<void> resendVerification();

private:
    // Nothing when connected, else the failure to answer.
    QCoro::Task<std::optional<Result>> offline();

    AccountService &m_accounts;
    ConnectionTest &m_connection;
    Session &m_session;
    const Translator &m_translator;
};

} // namespace Tillbook
