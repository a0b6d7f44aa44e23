/*
 * Signs out, then closes the boxes under the session's box prefix, then clears the saved users,
 * each awaited before the next starts. Only a failure to clear the saved users ends the call
 * early, with the preference store's last error, and then the session keeps its current records.
 */
#include "login_and_logout.h"

#include "authentication_service.h"
#include "prefs/app_preferences.h"
#include "prefs/preferences_store.h"
#include "session/session.h"
#include "store/user_boxes.h"

namespace Tillbook {

QCoro::Task<Result> logout(AuthenticationService &authentication, BoxStore &boxes,
                           AppPreferences &preferences, Session &session)
{
    auto signingOut = authentication.logOut();
    co_await signingOut;
    auto closing = closeUserBoxes(boxes, session.boxPrefix);
    co_await closing;
    if (!preferences.clearSavedUsers())
        co_return Result::error(u"Failed to Logout: " + preferences.store().lastError());
    session.currentAccount.reset();
    session.currentLocalUser.reset();
    session.currentMembership.reset();
    session.currentProject.reset();
    co_return Result::success(QStringLiteral("Logout successfully"));
}

} // namespace Tillbook
