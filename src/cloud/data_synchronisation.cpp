/*
 * Carries out the queued-ticket upload and the five-step synchronisation. Each step is a coroutine
 * answering true to go on. run awaits the steps one by one and stops at the first false, which
 * fail has already turned into a red notice, an error status text and the failed state. The steps
 * share the session: refreshMembers writes otherUserData, and downloadTickets then walks it, so
 * the member refresh must come before the ticket download.
 */
#include "data_synchronisation.h"

#include "i18n/translator.h"
#include "prefs/app_preferences.h"
#include "prefs/preferences_store.h"
#include "product_service.h"
#include "selling/ticket_creation.h"
#include "selling/ticket_creation_services.h"
#include "session/session.h"
#include "store/product_store.h"
#include "store/ticket_store.h"
#include "theme/app_colors.h"
#include "ticket_cancellation.h"
#include "ticket_service.h"
#include "user_project_services.h"

#include <QCoroTimer>

namespace Tillbook {

QCoro::Task<Result> upSaveTicketDuplicate(SynchronisationParts parts)
{
    // An empty queue succeeds before the account check, so it never fails for want of a signed-in
    // user.
    const QStringList queued = parts.queue.getList();
    if (queued.isEmpty())
        co_return Result::success(QStringLiteral("There is no Ticket saved locally"));
    if (!parts.session.currentLocalUser)
        co_return Result::error(QStringLiteral("No account is signed in"));
    const QString memberUserId = parts.session.currentLocalUser->uid;
    for (const QString &ticketId : queued) {
        const auto ticket = parts.tickets.getTicket(ticketId);
        // A failed read of the box answers at once, before the removal, so this ticket and every
        // later one stay queued.
        if (!ticket)
            co_return Result::error(ticket.error());
        // An empty answer means the ticket is gone from the box. Nothing is sent, and the id falls
        // through to the removal below.
        if (*ticket) {
            // Another member's ticket, cancelled or restored here, goes back to its own
            // document: a copy under this account would disagree with it.
            const auto maker = ticketMakerUserId(parts.session, **ticket);
            // When the maker is unknown or is this account, the ticket is added under this
            // account's id. Only a known, different maker gets an update of that maker's document.
            auto sending = maker && *maker != memberUserId
                ? parts.ticketService.updateTicketCloud(*maker, **ticket)
                : parts.ticketService.addTicketCloud(memberUserId, **ticket);
            const Result sent = co_await sending;
            if (sent.code != 0)
                co_return sent;
        }
        // A failed removal also stops the upload, and then the ticket just sent stays queued as
        // well.
        const Result removed = parts.queue.remove(ticketId);
        if (removed.code != 0)
            co_return removed;
    }
    co_return Result::success(QStringLiteral("Operation Done"));
}

DataSynchronisation::DataSynchronisation(SynchronisationParts parts,
                                         std::chrono::milliseconds memberPause)
    : m_parts(parts)
    , m_memberPause(memberPause)
{ }

// Always answers false, so a step can end with co_return fail(...). The status text becomes the
// translated Error word, and the message itself appears only in the notice.
bool DataSynchronisation::fail(AppStrings title, const QString &message)
{
    m_parts.notices.showNotice(
        {m_parts.translator.trans(title), message, 4000, AppColors::redColor()});
    statusText.setValue(m_parts.translator.trans(AppStrings::Error));
    status.setValue(SyncStatus::failed);
    return false;
}

QCoro::Task<bool> DataSynchronisation::run()
{
    status.setValue(SyncStatus::loading);
    auto uploading = uploadQueue();
    if (!co_await uploading)
        co_return false;
    auto refreshing = refreshMembers();
    if (!co_await refreshing)
        co_return false;
    auto downloadingTickets = downloadTickets();
    if (!co_await downloadingTickets)
        co_return false;
    auto downloadingProducts = downloadProducts();
    if (!co_await downloadingProducts)
        co_return false;
    tellScreens();
    co_return true;
}

QCoro::Task<bool> DataSynchronisation::uploadQueue()
{
    statusText.setValue(m_parts.translator.trans(AppStrings::UpLoad_Tickets));
    auto uploading = upSaveTicketDuplicate(m_parts);
    const Result uploaded = co_await uploading;
    if (uploaded.code != 0)
        co_return fail(AppStrings::Add_Filed, uploaded.message);
    co_return true;
}

QCoro::Task<bool> DataSynchronisation::refreshMembers()
{
    statusText.setValue(m_parts.translator.trans(AppStrings::Syncing_Cashiers));
    const Session &session = m_parts.session;
    if (!session.currentMembership)
        co_return fail(AppStrings::Download_User_Filed, QStringLiteral("No project is open"));
    QList<UserProject> received;
    auto downloading = m_parts.memberships.getProjectUsers(
        session.currentMembership->projectId,
        [&received](QList<UserProject> members) { received = std::move(members); });
    const Result downloaded = co_await downloading;
    if (downloaded.code != 0)
        co_return fail(AppStrings::Download_User_Filed, downloaded.message);

    // Administrators are dropped before saving, so neither the stored list nor otherUserData holds
    // them. Step 3 therefore downloads, besides the account's own tickets, only those of
    // non-administrators.
    received.removeIf([](const UserProject &member) { return member.isAdmin; });
    QString error;
    if (!m_parts.preferences.saveUsersToLocal(received))
        co_return fail(AppStrings::Download_User_Filed, m_parts.preferences.store().lastError());
    // The session is filled from what the preferences read back, not from received, so it holds
    // exactly what was stored.
    const auto reloaded = m_parts.preferences.getUsersFromLocal(&error);
    if (!reloaded)
        co_return fail(AppStrings::Download_User_Filed, error);
    m_parts.session.otherUserData = *reloaded;
    co_return true;
}

QCoro::Task<Result> DataSynchronisation::downloadTicketsOf(QString memberUserId, QString label,
                                                           std::optional<QDateTime> cutOff)
{
    statusText.setValue(m_parts.translator.trans(AppStrings::DownLoad_Tickets_of) + u' ' + label);
    TicketStore &tickets = m_parts.tickets;
    TicketService::Receiver store = [&tickets](QList<Ticket> received) {
        // A downloaded ticket never replaces a stored ticket of another seller: ids are unique
        // per till only, and a member must not write over someone else's sale.
        received.removeIf([&tickets](const Ticket &ticket) {
            const auto stored = tickets.getTicket(ticket.id);
            // For example, a received T7 of user B that meets a stored T7 of user A is dropped,
            // while a stored T7 of user B is replaced. A failed or empty lookup keeps the received
            // ticket.
            return stored && *stored && (*stored)->userId != ticket.userId;
        });
        return tickets.addOrUpdateTickets(std::move(received));
    };
    auto downloading = cutOff
        ? m_parts.ticketService.getNewTicketsCloud(memberUserId, *cutOff, store)
        : m_parts.ticketService.getAllTicketsCloud(memberUserId, store);
    co_return co_await downloading;
}

QCoro::Task<bool> DataSynchronisation::downloadTickets()
{
    statusText.setValue(m_parts.translator.trans(AppStrings::Download_Tickets));
    const Session &session = m_parts.session;
    // A missing membership or a non-administrator ends this step as a success, so the run goes on
    // to the products.
    if (!session.currentMembership || !session.currentMembership->isAdmin)
        co_return true; // only administrators keep everyone's tickets
    if (!session.currentLocalUser)
        co_return fail(AppStrings::Download_Tickets_Filed,
                       QStringLiteral("No account is signed in"));
    // One cut-off for every member: the time saved by the first download must not move the
    // others' start.
    const auto cutOff = m_parts.preferences.getLastDownloadTimeTickets(session.boxPrefix);

    // The account's own tickets come first. The label "my" only changes the status text.
    auto downloadingOwn
        = downloadTicketsOf(session.currentLocalUser->uid, QStringLiteral("my"), cutOff);
    const Result own = co_await downloadingOwn;
    if (own.code != 0)
        co_return fail(AppStrings::Download_Tickets_Filed, own.message);

    const QList<UserProject> members = session.otherUserData;
    for (const UserProject &member : members) {
        if (member.userId.isEmpty())
            continue; // never opened the project: has no tickets yet
        auto downloading = downloadTicketsOf(member.userId, member.userEmail, cutOff);
        const Result downloaded = co_await downloading;
        if (downloaded.code != 0)
            co_return fail(AppStrings::Download_Tickets_Filed, downloaded.message);
        // The pause follows every member downloaded, the last one included. With the 300 ms
        // default and four members, the step waits 1.2 s in all.
        const auto pause = m_memberPause;
        co_await QCoro::sleepFor(pause);
    }
    co_return true;
}

QCoro::Task<bool> DataSynchronisation::downloadProducts()
{
    // The product cut-off is kept apart from the tickets' one, under the same box prefix. Without
    // a cut-off, every product is downloaded.
    const auto cutOff = m_parts.preferences.getLastDownloadTimeProduct(m_parts.session.boxPrefix);
    statusText.setValue(m_parts.translator.trans(AppStrings::DownLoad_Products));
    ProductStore &products = m_parts.products;
    ProductService::Receiver store = [&products](QList<Product> received) {
        return products.addOrUpdateProducts(std::move(received));
    };
    auto downloading = cutOff ? m_parts.productService.getNewProductsCloud(*cutOff, store)
                              : m_parts.productService.getAllProductsCloud(store);
    const Result downloaded = co_await downloading;
    if (downloaded.code != 0)
        co_return fail(AppStrings::Download_Product_Filed, downloaded.message);
    co_return true;
}

void DataSynchronisation::tellScreens()
{
    // Asks the ticket table, the cashier table and the dashboard to reload. The pending-upload
    // flag is cleared only here, after every step has succeeded.
    m_parts.session.refreshTableTicket.pulse();
    m_parts.session.refreshTableCashier.pulse();
    m_parts.session.refreshDashboard.pulse();
    m_parts.session.isNewTicketAvailable.setValue(false);
    statusText.setValue(m_parts.translator.trans(AppStrings::Data_Syncing_Successfully));
    status.setValue(SyncStatus::success);
}

} // namespace Tillbook
