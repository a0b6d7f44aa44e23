/*
 * Implements the two ticket sources: StoreTicketSource hands each query straight to the ticket
 * store, and ListTicketSource answers from tickets held in memory. The list source sorts its
 * tickets newest first once, keeping their instants in a parallel vector. Each query finds its run
 * of tickets by binary search and copies it, dropping cancelled tickets for the active query.
 * m_tickets and m_stamps must keep the same length and order, because between maps a stamp's
 * position to its ticket.
 */
#include "ticket_source.h"

#include "records/local_instants.h"
#include "store/ticket_store.h"

#include <algorithm>
#include <numeric>

namespace Tillbook {

Expected<QList<Ticket>> StoreTicketSource::getTicketsBetween(const QDateTime &start,
                                                             const QDateTime &end) const
{
    return m_store.getTicketsBetween(start, end);
}

Expected<QList<Ticket>> StoreTicketSource::getActiveTicketsBetween(const QDateTime &start,
                                                                   const QDateTime &end) const
{
    return m_store.getActiveTicketsBetween(start, end);
}

ListTicketSource::ListTicketSource(QList<Ticket> tickets)
{
    // Each instant is worked out once: converting a local date-time costs a time-zone lookup.
    std::vector<qint64> stamps(size_t(tickets.size()));
    LocalInstants instants;
    for (qsizetype index = 0; index < tickets.size(); ++index)
        stamps[size_t(index)] = instants.msecsSinceEpoch(tickets.at(index).dateTime);
    std::vector<qsizetype> order(size_t(tickets.size()));
    std::iota(order.begin(), order.end(), qsizetype(0));
    // Stable, as the store's sort is: tickets of the same instant keep their list order.
    std::stable_sort(order.begin(), order.end(), [&stamps](qsizetype a, qsizetype b) {
        // Greater-than sorts the newest instant first.
        return stamps[size_t(a)] > stamps[size_t(b)];
    });
    m_tickets.reserve(tickets.size());
    m_stamps.reserve(order.size());
    for (const qsizetype index : order) {
        // Tickets are moved out of the by-value argument instead of being copied.
        m_tickets.append(std::move(tickets[index]));
        m_stamps.push_back(stamps[size_t(index)]);
    }
}

QList<Ticket> ListTicketSource::between(const QDateTime &start, const QDateTime &end,
                                        bool activeOnly) const
{
    // Both bounds are exclusive after widening: a ticket exactly one second past end is left out,
    // one 999 ms past is kept.
    const qint64 after = start.toMSecsSinceEpoch() - 1000;
    const qint64 before = end.toMSecsSinceEpoch() + 1000;
    // m_stamps decreases: the first stamp below `before`, then the first at or below `after`.
    const auto first = std::upper_bound(m_stamps.begin(), m_stamps.end(), before,
                                        [](qint64 bound, qint64 stamp) { return stamp < bound; });
    // Searching from first means last can never come before first, so a start more than two
    // seconds after end gives an empty result rather than a broken range.
    const auto last = std::upper_bound(first, m_stamps.end(), after,
                                       [](qint64 bound, qint64 stamp) { return stamp <= bound; });
    QList<Ticket> result;
    // The reserve also counts cancelled tickets, so it can exceed the size of an active-only
    // result.
    result.reserve(last - first);
    for (auto stamp = first; stamp != last; ++stamp) {
        // A stamp's offset in m_stamps is its ticket's index in m_tickets.
        const Ticket &ticket = m_tickets.at(stamp - m_stamps.begin());
        if (!activeOnly || !ticket.isDeleted)
            result.append(ticket);
    }
    return result;
}

Expected<QList<Ticket>> ListTicketSource::getTicketsBetween(const QDateTime &start,
                                                            const QDateTime &end) const
{
    // This source always returns a value; it has no failure path.
    return between(start, end, false);
}

Expected<QList<Ticket>> ListTicketSource::getActiveTicketsBetween(const QDateTime &start,
                                                                  const QDateTime &end) const
{
    return between(start, end, true);
}

} // namespace Tillbook
