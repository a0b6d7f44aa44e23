#pragma once

#include "records/ticket.h"

#include <QString>

namespace Tillbook {

// The ticket the crash writer stores for `id` at its `version`-th store: the checker rebuilds
// the same ticket from the two numbers the writer printed, so a mix of two writes shows.
inline Ticket sampleTicket(const QString &id, int version)
{
    const QDateTime day(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC);
    const int lineCount = 1 + int(id.size() + id.back().unicode()) % 3;
    Ticket ticket;
    ticket.id = id;
    ticket.dateTime = day.addSecs(id.size() * 60 + id.back().unicode()).toLocalTime();
    ticket.operationType = lineCount == 2 ? OperationType::buy : OperationType::sell;
    for (int line = 0; line < lineCount; ++line) {
        const double unitPrice = 1.25 * (line + 1) + version;
        const double quantity = line + 1;
        ticket.items.append(TicketItem {QStringLiteral("P-%1").arg(line), QStringLiteral("kg"),
                                        QStringLiteral("Line %1 of %2").arg(line).arg(id),
                                        unitPrice, quantity});
        ticket.totalPrice += unitPrice * quantity;
    }
    ticket.totalProfit = ticket.totalPrice / 4;
    ticket.userId = QStringLiteral("cashier");
    if (version > 0)
        ticket.notes = QStringLiteral("changed %1 times").arg(version);
    if (version % 2 == 1)
        ticket.paymentMethod = QStringLiteral("card");
    ticket.updatedAt = day.addSecs(version);
    ticket.isDeleted = version % 5 == 4;
    return ticket;
}

} // namespace Tillbook
