#pragma once

#include "enum_names.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace Tillbook {

enum class OperationType { buy, sell };

template<>
struct EnumTraits<OperationType>
{
    static constexpr std::string_view typeName = "OperationType";
    static constexpr std::array<std::string_view, 2> names = {"buy", "sell"};
};

// The series a dashboard graph shows.
enum class TicketType { sell, buy, profit, ticket };

template<>
struct EnumTraits<TicketType>
{
    static constexpr std::string_view typeName = "TicketType";
    static constexpr std::array<std::string_view, 4> names = {"sell", "buy", "profit", "ticket"};
};

// State of a synchronisation run as its dialog shows it.
enum class SyncStatus { loading, success, failed };

template<>
struct EnumTraits<SyncStatus>
{
    static constexpr std::string_view typeName = "SyncStatus";
    static constexpr std::array<std::string_view, 3> names = {"loading", "success", "failed"};
};

// One line of a ticket. Title, unit and price are copies taken when the ticket was made, so
// the ticket keeps showing what was sold after the product changes.
struct TicketItem
{
    QString productId;
    QString unite;
    QString title;
    double unitPrice = 0.0;
    double quantity = 0.0;

    static std::optional<TicketItem> fromMap(const QVariantMap &map, QString *error = nullptr);
    QVariantMap toMap() const;

    bool operator==(const TicketItem &) const = default;
};

// One sale or purchase. Tickets are never removed: cancelling sets isDeleted.
struct Ticket
{
    QString id;
    QDateTime dateTime;
    OperationType operationType = OperationType::sell;
    QList<TicketItem> items;
    double totalPrice = 0.0;
    std::optional<QString> userId;
    std::optional<QString> notes;
    std::optional<QString> paymentMethod;
    double totalProfit = 0.0;
    QDateTime updatedAt;
    bool isDeleted = false;

    // Fails for the whole ticket when any key or any line is wrong; never a partial ticket.
    static std::optional<Ticket> fromMap(const QVariantMap &map, QString *error = nullptr);
    // The cloud document's data; "updatedAt" holds the server timestamp marker.
    QVariantMap toMap() const;

    bool operator==(const Ticket &) const = default;
};

} // namespace Tillbook
