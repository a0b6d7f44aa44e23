#pragma once

#include "records/result.h"

#include <QCoroTask>

namespace Tillbook {

class AppPreferences;
class AuthenticationService;
class BoxStore;
class Session;

// Leaves the account and its project: signs out, closes the project's two boxes, forgets the
// project's member list and clears who is signed in and what is open. The queued tickets
// must have been sent before (upSaveTicketDuplicate): this does not look at them. What stays
// on the computer: the remembered login, the project's preference entries and the box files.
QCoro::Task<Result> logout(AuthenticationService &authentication, BoxStore &boxes,
                           AppPreferences &preferences, Session &session);

} // namespace Tillbook
