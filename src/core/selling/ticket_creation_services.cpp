/*
 * Adapts the product store, the ticket store and the preferences to the ticket-creation
 * interfaces. Ranking and archive calls go straight to their stores. The upload queue keeps ids in
 * the preferences under the session's box prefix, and each failed preference write becomes an
 * error carrying the store's last error.
 */
#include "ticket_creation_services.h"

#include "prefs/app_preferences.h"
#include "prefs/preferences_store.h"
#include "session/session.h"
#include "store/product_store.h"
#include "store/ticket_store.h"

namespace Tillbook {

void StoreProductRanking::upRankProducts(const QStringList &productIds)
{
    m_products.upRankProducts(productIds);
}

QCoro::Task<Result> StoreTicketArchive::addTicket(Ticket ticket)
{
    auto storing = m_tickets.addTicket(std::move(ticket));
    co_return co_await storing;
}

std::optional<Notice> StoreTicketArchive::lowStockNotice()
{
    const auto notice = m_tickets.checkLowStock(m_translator);
    return notice ? *notice : std::nullopt;
}

Result FailedTicketsService::add(const QString &ticketId, bool showPending)
{
    if (!m_preferences.addFailedTicket(m_session.boxPrefix, ticketId))
        return Result::error(m_preferences.store().lastError());
    // Ticket creation passes false here and turns the indicator on only after a failed upload.
    if (showPending)
        this->showPending();
    return Result::success({});
}

Result FailedTicketsService::remove(const QString &ticketId)
{
    if (!m_preferences.removeFailedTicket(m_session.boxPrefix, ticketId))
        return Result::error(m_preferences.store().lastError());
    return Result::success({});
}

QStringList FailedTicketsService::getList() const
{
    return m_preferences.failedTicketIds(m_session.boxPrefix);
}

void FailedTicketsService::showPending()
{
    // Setting true while it is already true emits nothing, since Notifier ignores equal values.
    m_session.isNewTicketAvailable.setValue(true);
}

} // namespace Tillbook
