/*
 * Helpers for the ticket lists: text search and operation filtering, both keeping list order, the
 * shown total of a ticket, and the CSV export of ticket lines, which is written through
 * writeFileAtomically.
 */
#include "ticket_list.h"

#include "io/durable_file.h"
#include "text/csv_text.h"
#include "text/number_text.h"

#include <cmath>

namespace Tillbook {

QList<Ticket> searchTickets(const QString &text, const QList<Ticket> &tickets)
{
    // Trimming means spaces around the typed text neither match nor block a match.
    const QString wanted = text.trimmed().toLower();
    if (wanted.isEmpty())
        return tickets;
    QList<Ticket> found;
    for (const Ticket &ticket : tickets) {
        if (ticket.id.contains(wanted, Qt::CaseInsensitive)
            || (ticket.userId && ticket.userId->contains(wanted, Qt::CaseInsensitive)))
            found.append(ticket);
    }
    return found;
}

QList<Ticket> filterTickets(const QList<Ticket> &tickets, std::optional<OperationType> filter)
{
    if (!filter)
        return tickets;
    QList<Ticket> kept;
    for (const Ticket &ticket : tickets) {
        if (ticket.operationType == *filter)
            kept.append(ticket);
    }
    return kept;
}

// Example: 0.125 becomes 12.5 cents, rounds to 13, and shows as 0.13 before the label.
QString ticketTotalText(double totalPrice, const QString &currencyLabel)
{
    // std::round takes halves away from zero.
    return shortestDecimal(std::round(totalPrice * 100) / 100) + u' ' + currencyLabel;
}

namespace {

QString withOffset(const QDateTime &dateTime)
{
    // The offset is read from the local value, so the text carries the offset in force at that
    // instant rather than UTC.
    const QDateTime local = dateTime.toLocalTime();
    return local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODateWithMs);
}

} // namespace

QByteArray ticketLinesCsv(const QList<Ticket> &tickets)
{
    QByteArray csv;
    appendCsvRow(csv,
                 {QStringLiteral("ticket_id"), QStringLiteral("date_time"),
                  QStringLiteral("cashier"), QStringLiteral("type"), QStringLiteral("cancelled"),
                  QStringLiteral("product_id"), QStringLiteral("title"), QStringLiteral("unit"),
                  QStringLiteral("quantity"), QStringLiteral("unit_price"),
                  QStringLiteral("line_total")});
    for (const Ticket &ticket : tickets) {
        // Ticket-level fields are formatted once and repeated on every line of that ticket.
        const QString when = withOffset(ticket.dateTime);
        const QString type = enumName(ticket.operationType);
        const QString cancelled
            = ticket.isDeleted ? QStringLiteral("true") : QStringLiteral("false");
        for (const TicketItem &item : ticket.items) {
            appendCsvRow(csv,
                         {ticket.id, when, ticket.userId.value_or(QString()), type, cancelled,
                          item.productId, item.title, item.unite, shortestDecimal(item.quantity),
                          twoDecimals(item.unitPrice),
                          twoDecimals(item.quantity * item.unitPrice)});
        }
    }
    return csv;
}

bool writeTicketLinesCsv(const QString &filePath, const QList<Ticket> &tickets, QString *error)
{
    // The error text, when given, is filled by writeFileAtomically.
    return writeFileAtomically(filePath, ticketLinesCsv(tickets), error);
}

} // namespace Tillbook
