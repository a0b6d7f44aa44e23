#pragma once

#include "records/ticket.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace Tillbook {

// The tickets whose id, or seller name, holds the trimmed text in any letter case, in their
// order; every ticket for an empty text.
QList<Ticket> searchTickets(const QString &text, const QList<Ticket> &tickets);

// The tickets of one operation, in their order; every ticket without a filter.
QList<Ticket> filterTickets(const QList<Ticket> &tickets, std::optional<OperationType> filter);

// A ticket's total as the lists show it: rounded to cents (halves away from zero), in its
// shortest form with at least one decimal, a space and the currency label ("12.5 DH").
QString ticketTotalText(double totalPrice, const QString &currencyLabel);

// The lines of the tickets as CSV (RFC 4180: every field quoted, lines ending in CRLF, UTF-8),
// one row per ticket line under a header row: ticket id, date-time in ISO 8601 with the local
// offset, cashier, operation ("sell" or "buy"), cancelled ("true" or "false"), product id,
// title, unit, quantity, unit price and line total. A ticket without lines gives no row.
QByteArray ticketLinesCsv(const QList<Ticket> &tickets);

// Writes ticketLinesCsv to `filePath` atomically: a crash leaves the old file or the new one.
bool writeTicketLinesCsv(const QString &filePath, const QList<Ticket> &tickets,
                         QString *error = nullptr);

} // namespace Tillbook
