/*
 * Wraps the account provider for the login screens. Sign-in, sign-up and password reset first ask
 * the connection test for internet and, when offline, return a translated error without contacting
 * the provider. Otherwise they turn the provider's Expected into a Result whose failure message is
 * the provider's own. A successful sign-in, and signInCheck, copy the account into the shared
 * Session. A sign-up whose verification e-mail went out, and resendVerification, end by signing
 * the account out.
 */
#include "authentication_service.h"

#include "document_store.h"
#include "i18n/translator.h"
#include "session/session.h"

namespace Tillbook {

AuthenticationService::AuthenticationService(AccountService &accounts, ConnectionTest &connection,
                                             Session &session, const Translator &translator)
    : m_accounts(accounts)
    , m_connection(connection)
    , m_session(session)
    , m_translator(translator)
{ }

// Answers nothing when connected, so the caller goes on; answers an error Result only when the
// check reports no internet.
QCoro::Task<std::optional<Result>> AuthenticationService::offline()
{
    auto checking = m_connection.hasInternet();
    const bool connected = co_await checking;
    if (connected)
        co_return std::nullopt;
    co_return Result::error(m_translator.trans(AppStrings::Checking_network));
}

QCoro::Task<Result> AuthenticationService::signIn(QString email, QString password)
{
    auto checking = offline();
    const std::optional<Result> failure = co_await checking;
    if (failure)
        co_return *failure;
    auto signingIn = m_accounts.signIn(email, password);
    const Expected<Account> account = co_await signingIn;
    if (!account)
        co_return Result::error(account.error());
    // The session takes the account only on success; a failed sign-in leaves the session's account
    // as it was.
    m_session.currentAccount = *account;
    co_return Result::success(QStringLiteral("Login Success"));
}

QCoro::Task<Result> AuthenticationService::signUp(QString email, QString password)
{
    auto checking = offline();
    const std::optional<Result> failure = co_await checking;
    if (failure)
        co_return *failure;
    auto creating = m_accounts.createAccount(email, password);
    const Expected<Account> account = co_await creating;
    if (!account)
        co_return Result::error(account.error());
    // A verification e-mail that cannot be sent leaves the new account signed in, so the
    // user can ask for it again from the login form.
    auto sending = m_accounts.sendEmailVerification();
    const Expected<Done> sent = co_await sending;
    if (!sent)
        co_return Result::error(sent.error());
    // The new account is not kept signed in, so the user has to sign in again from the login form.
    auto signingOut = m_accounts.signOut();
    co_await signingOut;
    co_return Result::success(QStringLiteral("Account Created"));
}

QCoro::Task<Result> AuthenticationService::resetPassword(QString email)
{
    auto checking = offline();
    const std::optional<Result> failure = co_await checking;
    if (failure)
        co_return *failure;
    auto sending = m_accounts.sendPasswordReset(email);
    const Expected<Done> sent = co_await sending;
    if (!sent)
        co_return Result::error(sent.error());
    co_return Result::success(QStringLiteral("Password reset email sent to ") + email);
}

// Refreshes the session from the provider's last-known account; when signed out the session's
// account becomes empty and the answer is false.
bool AuthenticationService::signInCheck()
{
    m_session.currentAccount = m_accounts.currentAccount();
    return m_session.currentAccount.has_value();
}

QCoro::Task<void> AuthenticationService::logOut()
{
    auto signingOut = m_accounts.signOut();
    co_await signingOut;
}

// The sending result is ignored and nothing checks the connection first; the account is signed out
// either way.
QCoro::Task<void> AuthenticationService::resendVerification()
{
    auto sending = m_accounts.sendEmailVerification();
    co_await sending;
    auto signingOut = m_accounts.signOut();
    co_await signingOut;
}

} // namespace Tillbook
