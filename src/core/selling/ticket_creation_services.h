#pragma once

#include "ticket_creation.h"

namespace Tillbook {

class AppPreferences;
class ProductStore;
class TicketStore;

// The local halves of ticket creation: sales ranks, the ticket box and the upload queue.

class StoreProductRanking final : public ProductRanking
{
public:
    explicit StoreProductRanking(ProductStore &products)
        : m_products(products)
    { }
    void upRankProducts(const QStringList &productIds) override;

private:
    ProductStore &m_products;
};

class StoreTicketArchive final : public TicketArchive
{
public:
    StoreTicketArchive(TicketStore &tickets, const Translator &translator)
        : m_tickets(tickets)
        , m_translator(translator)
    { }
    QCoro::Task<Result> addTicket(Ticket ticket) override;
    std::optional<Notice> lowStockNotice() override;

private:
    TicketStore &m_tickets;
    const Translator &m_translator;
};

// The queue of tickets waiting for upload of the open project, kept in the preferences, and
// the pending-upload indicator of the session.
class FailedTicketsService final : public UploadQueue
{
public:
    FailedTicketsService(AppPreferences &preferences, Session &session)
        : m_preferences(preferences)
        , m_session(session)
    { }
    Result add(const QString &ticketId, bool showPending) override;
    Result remove(const QString &ticketId) override;
    void showPending() override;
    // The queued ids in the order they were queued; empty when none.
    QStringList getList() const;

private:
    AppPreferences &m_preferences;
    Session &m_session;
};

} // namespace Tillbook
