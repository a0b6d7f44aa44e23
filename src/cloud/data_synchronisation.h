#pragma once

#include "i18n/app_strings.h"
#include "records/result.h"
#include "records/ticket.h"
#include "session/notifier.h"

#include <QCoroTask>

#include <chrono>

namespace Tillbook {

class AppPreferences;
class FailedTicketsService;
class NoticePresenter;
class ProductService;
class ProductStore;
class Session;
class TicketService;
class TicketStore;
class Translator;
class UserProjectServices;

// What a synchronisation run talks to: the open project's boxes and queue, the cloud services
// and the screens' notices.
struct SynchronisationParts
{
    Session &session;
    AppPreferences &preferences;
    const Translator &translator;
    NoticePresenter &notices;
    FailedTicketsService &queue;
    TicketStore &tickets;
    ProductStore &products;
    TicketService &ticketService;
    ProductService &productService;
    UserProjectServices &memberships;
};

// Sends the queued tickets, in queue order, under the signed-in account's user id, except
// another member's ticket, whose own document is updated; each one sent leaves the queue. Stops at
// the first failure, which it answers: that ticket and the ones after it stay queued. A queued id
// whose ticket is no longer in the box cannot be sent by anyone: it leaves the queue rather than
// block every later upload and the logout.
QCoro::Task<Result> upSaveTicketDuplicate(SynchronisationParts parts);

// One synchronisation of the open project with the cloud, in five steps that run strictly in
// order; the first failure ends it with a notice saying which step failed:
//   1. send the queued tickets;
//   2. refresh the project's other members (kept in the preferences, then in the session);
//   3. for an administrator only: download the tickets of the account and of every member
//      with a user id, from one cut-off read at the start, pausing between members;
//   4. download the products;
//   5. ask the screens to reload and clear the pending-upload indicator.
// The status text and state follow the run for its dialog.
class DataSynchronisation
{
public:
    explicit DataSynchronisation(SynchronisationParts parts,
                                 std::chrono::milliseconds memberPause
                                 = std::chrono::milliseconds(300));

    // Runs the five steps; true when all of them succeeded.
    QCoro::Task<bool> run();

    // Initially a single blank and `loading`.
    Notifier<QString> statusText {QStringLiteral(" ")};
    Notifier<SyncStatus> status {SyncStatus::loading};

private:
    QCoro::Task<bool> uploadQueue();
    QCoro::Task<bool> refreshMembers();
    QCoro::Task<bool> downloadTickets();
    QCoro::Task<Result> downloadTicketsOf(QString memberUserId, QString label,
                                          std::optional<QDateTime> cutOff);
    QCoro::Task<bool> downloadProducts();
    void tellScreens();
    bool fail(AppStrings title, const QString &message);

    SynchronisationParts m_parts;
    std::chrono::milliseconds m_memberPause;
};

} // namespace Tillbook
