/*
 * Converts tickets and their lines to and from cloud document maps. Ticket::fromMap reads the
 * header keys through a MapReader and hands each entry of "items" to TicketItem::fromMap. Any
 * line's error is folded into the ticket's own reader, so a ticket with one bad line is rejected
 * whole. toMap nests each line's map in a list, in the same order.
 */
#include "ticket.h"

#include "iso8601.h"
#include "map_values.h"

namespace Tillbook {

std::optional<TicketItem> TicketItem::fromMap(const QVariantMap &map, QString *error)
{
    MapReader reader(map, QStringLiteral("TicketItem"));
    TicketItem item;
    // Every key of a line is required, and unitPrice and quantity must be finite numbers or text
    // holding one, so a NaN price rejects the line.
    item.productId = reader.requiredText(QStringLiteral("productId"));
    item.unite = reader.requiredText(QStringLiteral("unite"));
    item.title = reader.requiredText(QStringLiteral("title"));
    item.unitPrice = reader.number(QStringLiteral("unitPrice"));
    item.quantity = reader.number(QStringLiteral("quantity"));
    if (!reader.ok()) {
        reportError(error, reader.error());
        return std::nullopt;
    }
    return item;
}

QVariantMap TicketItem::toMap() const
{
    return {
        {QStringLiteral("productId"), productId}, {QStringLiteral("unite"), unite},
        {QStringLiteral("title"), title},         {QStringLiteral("unitPrice"), unitPrice},
        {QStringLiteral("quantity"), quantity},
    };
}

std::optional<Ticket> Ticket::fromMap(const QVariantMap &map, QString *error)
{
    MapReader reader(map, QStringLiteral("Ticket"));
    Ticket ticket;
    ticket.id = reader.requiredText(QStringLiteral("id"));
    ticket.dateTime = reader.requiredIsoDateTime(QStringLiteral("dateTime"));
    ticket.operationType = reader.requiredEnum<OperationType>(QStringLiteral("operationType"));
    // If reading "items" or any earlier key failed, reader.ok() is false and the loop below runs
    // no pass.
    const QVariantList lines = reader.requiredList(QStringLiteral("items"));
    for (qsizetype index = 0; reader.ok() && index < lines.size(); ++index) {
        const QVariant &line = lines.at(index);
        // A hash is accepted too; line.toMap() below turns it into a map before the line is read.
        if (line.typeId() != QMetaType::QVariantMap && line.typeId() != QMetaType::QVariantHash) {
            reader.fail(QStringLiteral("Ticket: line %1 of \"items\" is not a map").arg(index));
            break;
        }
        QString lineError;
        const auto item = TicketItem::fromMap(line.toMap(), &lineError);
        if (!item) {
            reader.fail(
                QStringLiteral("Ticket: line %1 of \"items\": %2").arg(index).arg(lineError));
            break;
        }
        ticket.items.append(*item);
    }
    // Later keys are still read after a line failed, but the first error is the one reported.
    ticket.totalPrice = reader.number(QStringLiteral("totalPrice"));
    ticket.userId = reader.optionalText(QStringLiteral("userId"));
    ticket.notes = reader.optionalText(QStringLiteral("notes"));
    ticket.paymentMethod = reader.optionalText(QStringLiteral("paymentMethod"));
    ticket.totalProfit = reader.number(QStringLiteral("totalProfit"));
    ticket.updatedAt = reader.requiredTimestamp(QStringLiteral("updatedAt"));
    // An absent isDeleted reads as false, so the ticket counts as not cancelled.
    ticket.isDeleted = reader.boolOr(QStringLiteral("isDeleted"), false);
    if (!reader.ok()) {
        reportError(error, reader.error());
        return std::nullopt;
    }
    return ticket;
}

QVariantMap Ticket::toMap() const
{
    QVariantList lines;
    lines.reserve(items.size());
    for (const TicketItem &item : items)
        lines.append(item.toMap());
    return {
        {QStringLiteral("id"), id},
        {QStringLiteral("dateTime"), toIso8601(dateTime)},
        {QStringLiteral("operationType"), enumName(operationType)},
        {QStringLiteral("items"), lines},
        {QStringLiteral("totalPrice"), totalPrice},
        {QStringLiteral("userId"), nullable(userId)},
        {QStringLiteral("notes"), nullable(notes)},
        {QStringLiteral("paymentMethod"), nullable(paymentMethod)},
        {QStringLiteral("totalProfit"), totalProfit},
        {QStringLiteral("updatedAt"), serverTimestampMarker()},
        {QStringLiteral("isDeleted"), isDeleted},
    };
}

} // namespace Tillbook
