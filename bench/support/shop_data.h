#pragma once

#include "records/product.h"
#include "records/ticket.h"

#include <QList>
#include <QRandomGenerator>
#include <QString>

namespace benchmark {
class State;
}

namespace Tillbook {

class BoxStore;

namespace Bench {

// How much data the benchmarks build. TILLBOOK_BENCH_TICKETS and TILLBOOK_BENCH_PRODUCTS
// shrink it for a profiler run; the figures the targets speak of use the defaults.
int ticketCount(); // 100,000
int productCount(); // 5,000

// The products of a shop: ids "P-<ms>", titles of 10 to 20 characters (some French and
// Arabic), mostly active, local creation time and UTC updatedAt. Always the same for a seed.
QList<Product> makeProducts(int count, quint32 seed = 7);

// Makes the tickets of a shop one after the other, as the till would: ids "T-<ms>" growing
// with time (a few minutes apart), three lines of the given products each, mostly sales with
// some purchases, a seller, local dateTime and UTC updatedAt. Always the same for a seed.
class TicketFactory
{
public:
    TicketFactory(QList<Product> products, quint32 seed = 11);

    Ticket next();
    QList<Ticket> take(int count);
    // The id the next ticket will get.
    qint64 nextMilliseconds() const { return m_milliseconds; }

private:
    TicketItem line(OperationType operation);

    QList<Product> m_products;
    QRandomGenerator m_random;
    qint64 m_milliseconds;
};

// The name of the ticket box the benchmarks fill and open.
QString shopTicketBox();

// Writes `tickets` into the box `name` of `store` with a few large durable writes, then closes
// the box. Stops the program when the box cannot be written.
void fillTicketBox(BoxStore &store, const QString &name, const QList<Ticket> &tickets);

// Times, once per iteration of `state`, the box `name` of `store` opened until its `tickets`
// tickets are in memory; it is closed again outside the timing. A box that cannot be opened
// or lost tickets ends the benchmark with an error.
void timeTicketBoxOpening(benchmark::State &state, BoxStore &store, const QString &name,
                          qsizetype tickets);

// The bytes one put of `ticket` appends to a box file: its frame, key and checksum included.
QByteArray ticketFrame(const Ticket &ticket);

} // namespace Bench
} // namespace Tillbook
