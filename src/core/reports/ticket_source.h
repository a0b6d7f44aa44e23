#pragma once

#include "records/expected.h"
#include "records/ticket.h"

#include <QDateTime>
#include <QList>

#include <vector>

namespace Tillbook {

class TicketStore;

// Where the sales series take their tickets from: the open ticket box in the program, the
// tickets of a box file in the command-line tool. Both keep the store's range rule: a ticket
// counts when its dateTime is strictly after start minus one second and strictly before end
// plus one second; results come newest first.
class TicketSource
{
public:
    virtual ~TicketSource() = default;

    // Cancelled tickets included.
    virtual Expected<QList<Ticket>> getTicketsBetween(const QDateTime &start,
                                                      const QDateTime &end) const = 0;
    virtual Expected<QList<Ticket>> getActiveTicketsBetween(const QDateTime &start,
                                                            const QDateTime &end) const = 0;
};

// The open project's ticket box, through the ticket store.
class StoreTicketSource final : public TicketSource
{
public:
    explicit StoreTicketSource(const TicketStore &store)
        : m_store(store)
    { }

    Expected<QList<Ticket>> getTicketsBetween(const QDateTime &start,
                                              const QDateTime &end) const override;
    Expected<QList<Ticket>> getActiveTicketsBetween(const QDateTime &start,
                                                    const QDateTime &end) const override;

private:
    const TicketStore &m_store;
};

// A list of tickets held in memory, such as those read from a box file. The tickets are
// ordered once, so each query is a search rather than a scan.
class ListTicketSource final : public TicketSource
{
public:
    explicit ListTicketSource(QList<Ticket> tickets);

    Expected<QList<Ticket>> getTicketsBetween(const QDateTime &start,
                                              const QDateTime &end) const override;
    Expected<QList<Ticket>> getActiveTicketsBetween(const QDateTime &start,
                                                    const QDateTime &end) const override;

private:
    QList<Ticket> between(const QDateTime &start, const QDateTime &end, bool activeOnly) const;

    QList<Ticket> m_tickets; // newest first
    std::vector<qint64> m_stamps; // their instants, in milliseconds since 1970, decreasing
};

} // namespace Tillbook
