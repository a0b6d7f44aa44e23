#pragma once

#include "enum_names.h"

#include <QDateTime>
#include <QHashFunctions>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace Tillbook {

enum class UnitType { kg, liter, piece, meter, box };

template<>
struct EnumTraits<UnitType>
{
    static constexpr std::string_view typeName = "UnitType";
    static constexpr std::array<std::string_view, 5> names
        = {"kg", "liter", "piece", "meter", "box"};
};

// The unit names in declaration order, as the unit choice offers them.
QStringList castUnitType();

// One article a shop buys and sells. Equality and hashing look at the id only, so a basket
// (a set of products) holds one entry per product even after the product was edited.
struct Product
{
    std::optional<QString> id;
    QString title;
    UnitType unit = UnitType::piece;
    double buyPrice = 0.0;
    double sellPrice = 0.0;
    QString barcode;
    QString imageUrl;
    std::optional<double> stock;
    std::optional<QString> description;
    std::optional<QString> category;
    QDateTime dateTime;
    bool isActive = true;
    bool hasExpiration = false;
    QDateTime updatedAt;

    // Builds a product from a cloud document's data. On failure returns nothing and, when
    // `error` is given, says which key was wrong; no partial product is ever returned.
    static std::optional<Product> fromMap(const QVariantMap &map, QString *error = nullptr);
    // The cloud document's data; "updatedAt" holds the server timestamp marker.
    QVariantMap toMap() const;

    friend bool operator==(const Product &left, const Product &right)
    {
        return left.id == right.id;
    }
};

size_t qHash(const Product &product, size_t seed = 0) noexcept;

} // namespace Tillbook
