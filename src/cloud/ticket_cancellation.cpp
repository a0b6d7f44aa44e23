/*
 * Flips a ticket between cancelled and live, tries to send the change to the cloud document of the
 * member who sold it, and then stores it locally. The maker lookup matches the ticket's seller
 * name against the signed-in account and every other project member. The cancel path falls back to
 * the signed-in member's id when that lookup answers nothing.
 */
#include "ticket_cancellation.h"

#include "selling/ticket_creation_services.h"
#include "session/clock.h"
#include "session/session.h"
#include "store/ticket_store.h"
#include "ticket_service.h"

namespace Tillbook {

std::optional<QString> ticketMakerUserId(const Session &session, const Ticket &ticket)
{
    if (!ticket.userId || !session.currentMembership)
        return std::nullopt;
    QStringList makers;
    if (session.currentAccount && sellerName(session.currentAccount->email) == *ticket.userId)
        makers.append(session.currentMembership->userId);
    for (const UserProject &member : session.otherUserData) {
        if (sellerName(member.userEmail) == *ticket.userId)
            makers.append(member.userId);
    }
    // Two members with the same name before the at sign: which folder is meant is unknown.
    if (makers.size() != 1 || makers.constFirst().isEmpty())
        return std::nullopt;
    return makers.constFirst();
}

QCoro::Task<Expected<Ticket>> cancelOrRestoreTicket(TicketCancellationParts parts, Ticket ticket)
{
    // The toggle and the new update time are set before any cloud call, so the cloud copy and the
    // stored copy carry the same state and time.
    ticket.isDeleted = !ticket.isDeleted;
    const QStringList queued = parts.queue.getList();
    ticket.updatedAt = parts.clock.currentDateTimeUtc();
    Result queuing = Result::success({});
    if (!queued.contains(ticket.id)) {
        const QString ownUserId
            = parts.session.currentMembership ? parts.session.currentMembership->userId : QString();
        const QString memberUserId = ticketMakerUserId(parts.session, ticket).value_or(ownUserId);
        auto updating = parts.service.updateTicketCloud(memberUserId, ticket);
        const Result updated = co_await updating;
        // A failed queue add is held back until the local store has run, so the ticket is stored
        // even when queuing fails; a store failure is reported ahead of it.
        if (updated.code != 0)
            queuing = parts.queue.add(ticket.id, true);
    }
    auto storing = parts.tickets.addTicket(ticket);
    const Result stored = co_await storing;
    if (stored.code != 0)
        co_return Expected<Ticket>::failure(stored.message);
    if (queuing.code != 0)
        co_return Expected<Ticket>::failure(queuing.message);
    co_return ticket;
}

} // namespace Tillbook
