/*
 * Converts a Product to and from the map form of a cloud document, and hashes it by id. fromMap
 * drives one MapReader through every key in turn and checks it once at the end, so a product is
 * built whole or not at all. toMap writes the same keys, with dates as ISO 8601 text and the unit
 * as its value name.
 */
#include "product.h"

#include "iso8601.h"
#include "map_values.h"

namespace Tillbook {

// The texts are the value names listed in EnumTraits<UnitType>, from kg first to box last.
QStringList castUnitType()
{
    return enumNames<UnitType>();
}

std::optional<Product> Product::fromMap(const QVariantMap &map, QString *error)
{
    MapReader reader(map, QStringLiteral("Product"));
    Product product;
    product.id = reader.optionalText(QStringLiteral("id"));
    product.title = reader.requiredText(QStringLiteral("title"));
    product.unit = reader.requiredEnum<UnitType>(QStringLiteral("unit"));
    product.buyPrice = reader.number(QStringLiteral("buyPrice"));
    product.sellPrice = reader.number(QStringLiteral("sellPrice"));
    product.barcode = reader.requiredText(QStringLiteral("barcode"));
    product.imageUrl = reader.requiredText(QStringLiteral("imageUrl"));
    // An absent stock reads as 0, never as absent.
    product.stock = reader.number(QStringLiteral("stock"));
    product.description = reader.optionalText(QStringLiteral("description"));
    product.category = reader.optionalText(QStringLiteral("category"));
    product.dateTime = reader.requiredIsoDateTime(QStringLiteral("dateTime"));
    product.isActive = reader.requiredBool(QStringLiteral("isActive"));
    product.hasExpiration = reader.requiredBool(QStringLiteral("hasExpiration"));
    product.updatedAt = reader.requiredTimestamp(QStringLiteral("updatedAt"));
    // Every key has been read even after a failure, and the error still names the first wrong key.
    if (!reader.ok()) {
        reportError(error, reader.error());
        return std::nullopt;
    }
    return product;
}

QVariantMap Product::toMap() const
{
    return {
        {QStringLiteral("id"), nullable(id)},
        {QStringLiteral("title"), title},
        {QStringLiteral("unit"), enumName(unit)},
        {QStringLiteral("buyPrice"), buyPrice},
        {QStringLiteral("sellPrice"), sellPrice},
        {QStringLiteral("barcode"), barcode},
        {QStringLiteral("imageUrl"), imageUrl},
        {QStringLiteral("stock"), nullable(stock)},
        {QStringLiteral("description"), nullable(description)},
        {QStringLiteral("category"), nullable(category)},
        {QStringLiteral("dateTime"), toIso8601(dateTime)},
        {QStringLiteral("isActive"), isActive},
        {QStringLiteral("hasExpiration"), hasExpiration},
        {QStringLiteral("updatedAt"), serverTimestampMarker()},
    };
}

size_t qHash(const Product &product, size_t seed) noexcept
{
    // All products without an id hash alike, which matches operator== since two absent ids compare
    // equal.
    return product.id ? ::qHash(*product.id, seed) : ::qHash(0, seed);
}

} // namespace Tillbook
