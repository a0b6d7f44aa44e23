#pragma once

#include "records/expected.h"
#include "records/project.h"
#include "records/result.h"
#include "records/ticket.h"
#include "session/notice.h"

#include <QCoroTask>
#include <QDateTime>
#include <QFuture>
#include <QList>

#include <optional>
#include <vector>

namespace Tillbook {

class BoxStore;
class ProductStore;
class Session;
class Translator;
template<typename Record>
class Box;

// The tickets of the open project's ticket box. Tickets are never removed: a cancelled ticket
// stays stored with isDeleted set and is left out of every "active" list.
class TicketStore
{
public:
    TicketStore(BoxStore &boxes, ProductStore &products, Session &session);

    // Stores the ticket under its id, replacing a ticket of the same id; returns once it is on
    // disk.
    QCoro::Task<Result> addTicket(Ticket ticket);
    // Stores the tickets in list order with one durable write; a later duplicate id wins.
    QCoro::Task<Result> addOrUpdateTickets(QList<Ticket> tickets);

    // The ticket stored under `id`, active or not; nothing when there is none.
    Expected<std::optional<Ticket>> getTicket(const QString &id) const;

    // Active tickets in box order (ticket ids ascending). An administrator gets every one; any
    // other member only the tickets they sold themselves.
    Expected<QList<Ticket>> getAllActiveTickets() const;
    // Tickets stamped within [start, end], widened by one second on each side, newest first.
    Expected<QList<Ticket>> getTicketsBetween(const QDateTime &start, const QDateTime &end) const;
    Expected<QList<Ticket>> getActiveTicketsBetween(const QDateTime &start,
                                                    const QDateTime &end) const;

    // The warning to show an administrator when active products are below the low-stock
    // limit, or nothing when none is.
    Expected<std::optional<Notice>> checkLowStock(const Translator &translator) const;

    // Builds the index of the range queries on the box's I/O thread, while the interface's
    // thread goes on (a store being opened synchronises meanwhile), rather than at the first
    // query. Only an open box that no write is changing; a later write waits its turn on
    // that thread, and a query that comes first waits for the index.
    void prepareTimeIndex();

private:
    // The tickets of the box by instant, newest first (box order among equal instants),
    // rebuilt only when the box changed: a range query is then two binary searches.
    struct TimeIndex
    {
        const void *box = nullptr;
        quint64 revision = 0;
        std::vector<std::pair<qint64, const Ticket *>> newestFirst;
    };
    const TimeIndex &timeIndex(const Box<Ticket> &box) const;
    static TimeIndex buildTimeIndex(const Box<Ticket> &box);

    Box<Ticket> *box() const;
    Expected<QList<Ticket>> between(const QDateTime &start, const QDateTime &end,
                                    bool activeOnly) const;

    BoxStore &m_boxes;
    ProductStore &m_products;
    Session &m_session;
    mutable TimeIndex m_timeIndex;
    mutable QFuture<TimeIndex> m_preparedIndex;
};

// The seller name written on tickets: the part of an e-mail address before its first at sign.
QString sellerName(const QString &email);

// The active tickets of `tickets` sold by `member` (exact, case-sensitive match), in order.
QList<Ticket> getActiveTicketsForUser(const UserProject &member, const QList<Ticket> &tickets);

} // namespace Tillbook
