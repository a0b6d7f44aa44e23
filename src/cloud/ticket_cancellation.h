#pragma once

#include "records/expected.h"
#include "records/ticket.h"

#include <QCoroTask>

#include <optional>

namespace Tillbook {

class Clock;
class FailedTicketsService;
class Session;
class TicketService;
class TicketStore;

// The member user id whose cloud folder holds `ticket`: the signed-in member's own for the
// tickets they sold, otherwise the one member of the project whose seller name the ticket
// carries. Nothing when no member, or more than one, fits.
std::optional<QString> ticketMakerUserId(const Session &session, const Ticket &ticket);

// What cancelling or restoring a ticket talks to.
struct TicketCancellationParts
{
    Session &session;
    const Clock &clock;
    FailedTicketsService &queue;
    TicketStore &tickets;
    TicketService &service;
};

// Cancels `ticket` when it is not cancelled, restores it when it is, and stores it. The
// change goes to the ticket's own cloud document, under the member who made it (under the
// signed-in member when the maker cannot be told), unless its id waits in the upload queue:
// the queued upload then sends the latest stored state. A failed cloud update queues the id.
// Answers the changed ticket; fails only when the local store or the queue does.
QCoro::Task<Expected<Ticket>> cancelOrRestoreTicket(TicketCancellationParts parts, Ticket ticket);

} // namespace Tillbook
