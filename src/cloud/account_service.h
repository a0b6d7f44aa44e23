#pragma once

#include "records/account.h"
#include "records/expected.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace Tillbook {

// What an operation that hands back no data answers when it succeeds. Its own type, not
// std::monostate: a coroutine task keeps its result in a variant whose empty state is
// std::monostate, so returning one would look like no result at all.
struct Done
{
};

// The accounts of the cloud: e-mail and password sign-in, with one account signed in at a time.
// A failure's message is the provider's own explanation, in words a user can read ("The
// password is invalid..."); it is shown as it is.
class AccountService
{
public:
    virtual ~AccountService() = default;

    // Brings back the account signed in during an earlier run, if any (its remembered
    // credential lives in the CredentialStore). Called once at start-up, before currentAccount.
    virtual QCoro::Task<void> restoreSignIn() = 0;
    // The account signed in now, as last known; nothing when signed out.
    virtual std::optional<Account> currentAccount() const = 0;

    // Signs in; the account stays signed in (and remembered) until signOut.
    virtual QCoro::Task<Expected<Account>> signIn(QString email, QString password) = 0;
    // Creates an account, which leaves it signed in.
    virtual QCoro::Task<Expected<Account>> createAccount(QString email, QString password) = 0;
    // Sends the verification e-mail to the signed-in account.
    virtual QCoro::Task<Expected<Done>> sendEmailVerification() = 0;
    virtual QCoro::Task<Expected<Done>> sendPasswordReset(QString email) = 0;
    // Signs out and forgets the remembered credential. Never fails from the caller's view.
    virtual QCoro::Task<void> signOut() = 0;
};

} // namespace Tillbook
