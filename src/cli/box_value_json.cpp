/*
 * Turns the store's values and keys into the JSON that box dumps print. boxValueToJson picks a
 * JSON shape from the variant's held type. Lists recurse through typedBoxValueToJson, so each
 * element carries the type name boxValueTypeName gives it. Records and ticket items go through
 * their map form and variantToJson, and a real at any depth ends in realToJson.
 */
#include "box_value_json.h"

#include "records/iso8601.h"

#include <QJsonArray>
#include <QVariant>

#include <cmath>

namespace Tillbook::Cli {

namespace {

// Finite reals stay JSON numbers. NaN is tested before the sign because it compares false with 0
// and would otherwise come out as "-Infinity".
QJsonValue realToJson(double value)
{
    if (std::isfinite(value))
        return value;
    if (std::isnan(value))
        return QStringLiteral("NaN");
    return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
}

// The map forms hold texts, reals, booleans, nulls, lists and maps; reals go through
// realToJson, which QJsonValue::fromVariant would turn into null when not finite.
QJsonValue variantToJson(const QVariant &value)
{
    // An invalid, default-constructed QVariant reports UnknownType, so it prints as null just like
    // an explicit null.
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return QJsonValue::Null;
    case QMetaType::Double:
        return realToJson(value.toDouble());
    // Lists and maps are walked here rather than handed whole to fromVariant, so the reals nested
    // inside them still take this path.
    case QMetaType::QVariantList: {
        QJsonArray array;
        for (const QVariant &element : value.toList())
            array.append(variantToJson(element));
        return array;
    }
    case QMetaType::QVariantMap: {
        QJsonObject object;
        const QVariantMap map = value.toMap();
        for (auto field = map.cbegin(); field != map.cend(); ++field)
            object.insert(field.key(), variantToJson(field.value()));
        return object;
    }
    default:
        return QJsonValue::fromVariant(value);
    }
}

// toMap leaves "updatedAt" to the cloud's server time; a dump shows the stored time instead.
template<typename Record>
QJsonValue recordToJson(const Record &record)
{
    // insert replaces any updatedAt the map already holds, so the dump always shows
    // record.updatedAt.
    QVariantMap map = record.toMap();
    map.insert(QStringLiteral("updatedAt"), toIso8601(record.updatedAt));
    return variantToJson(map);
}

} // namespace

QString boxValueTypeName(const BoxValue &value)
{
    return std::visit(
        [](const auto &held) -> QString {
            using Held = std::decay_t<decltype(held)>;
            // The branches are resolved at compile time. Any alternative that no test matches
            // falls to the last branch and is named "Product".
            if constexpr (std::is_same_v<Held, std::monostate>)
                return QStringLiteral("null");
            else if constexpr (std::is_same_v<Held, qint64>)
                return QStringLiteral("int");
            else if constexpr (std::is_same_v<Held, double>)
                return QStringLiteral("double");
            else if constexpr (std::is_same_v<Held, bool>)
                return QStringLiteral("bool");
            else if constexpr (std::is_same_v<Held, QString>)
                return QStringLiteral("string");
            else if constexpr (std::is_same_v<Held, BoxValue::List>)
                return QStringLiteral("list");
            else if constexpr (std::is_same_v<Held, QDateTime>)
                return QStringLiteral("datetime");
            else if constexpr (std::is_same_v<Held, OperationType>)
                return QStringLiteral("OperationType");
            else if constexpr (std::is_same_v<Held, UnitType>)
                return QStringLiteral("UnitType");
            else if constexpr (std::is_same_v<Held, TicketItem>)
                return QStringLiteral("TicketItem");
            else if constexpr (std::is_same_v<Held, Ticket>)
                return QStringLiteral("Ticket");
            else
                return QStringLiteral("Product");
        },
        value.data);
}

QJsonValue boxValueToJson(const BoxValue &value)
{
    return std::visit(
        [](const auto &held) -> QJsonValue {
            using Held = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<Held, std::monostate>) {
                return QJsonValue::Null;
            } else if constexpr (
                std::is_same_v<
                    Held, qint64> || std::is_same_v<Held, bool> || std::is_same_v<Held, QString>) {
                return held;
            } else if constexpr (std::is_same_v<Held, double>) {
                return realToJson(held);
            } else if constexpr (std::is_same_v<Held, BoxValue::List>) {
                QJsonArray array;
                // Elements go through typedBoxValueToJson, which calls back into this function, so
                // nested lists give nested typed objects. For example, a list holding 1 and 1.0
                // gives [{"type":"int","value":1},{"type":"double","value":1}], where only the
                // type tells the two apart.
                for (const BoxValue &element : held)
                    array.append(typedBoxValueToJson(element));
                return array;
            } else if constexpr (std::is_same_v<Held, QDateTime>) {
                return toIso8601(held);
            } else if constexpr (std::is_same_v<Held,
                                                OperationType> || std::is_same_v<Held, UnitType>) {
                // Enumerations print as their value name from enumName, never as their number.
                return enumName(held);
            } else if constexpr (std::is_same_v<Held, TicketItem>) {
                // A ticket item is converted straight from its map, without the updatedAt step
                // that records take.
                return variantToJson(held.toMap());
            } else {
                // Ticket and any other remaining alternative must have toMap and an updatedAt
                // member, which recordToJson needs to compile.
                return recordToJson(held);
            }
        },
        value.data);
}

QJsonObject typedBoxValueToJson(const BoxValue &value)
{
    // The type name and the value both come from the same variant: a BoxValue holding qint64 5
    // gives {"type":"int","value":5}.
    return {{QStringLiteral("type"), boxValueTypeName(value)},
            {QStringLiteral("value"), boxValueToJson(value)}};
}

QJsonValue boxKeyToJson(const BoxKey &key)
{
    // A text key prints as a JSON string, and any other key as a JSON number through qint64.
    if (key.isText())
        return key.text();
    return qint64(key.integer());
}

} // namespace Tillbook::Cli
