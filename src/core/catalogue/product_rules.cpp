/*
 * Turns the product editor's typed entries into a stored Product. checkProductDraft decides
 * whether the draft may be saved, and productOfDraft then builds the record. Both read prices
 * through priceOf, so the check and the build take a price the same way. ProductDraft::of works
 * the other way, filling the editor from a stored product.
 */
#include "product_rules.h"

#include "records/enum_names.h"
#include "session/clock.h"
#include "text/number_text.h"

#include <cmath>

namespace Tillbook {

std::optional<double> priceOf(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // A text that parses to infinity or NaN is refused like an unreadable one, and so is any
    // negative price: "-1" gives nothing.
    if (!ok || !std::isfinite(value) || value < 0)
        return std::nullopt;
    return value;
}

ProductDraft ProductDraft::of(const Product &product)
{
    ProductDraft draft;
    draft.title = product.title;
    draft.unitName = enumName(product.unit);
    draft.buyPrice = shortestDecimal(product.buyPrice);
    draft.sellPrice = shortestDecimal(product.sellPrice);
    draft.barcode = product.barcode;
    draft.imageUrl = product.imageUrl;
    draft.isActive = product.isActive;
    return draft;
}

std::optional<AppStrings> checkProductDraft(const ProductDraft &draft)
{
    // "All" is the draft's starting unit, so a draft whose unit was never picked fails here even
    // when every other field is filled.
    if (draft.title.trimmed().isEmpty() || draft.buyPrice.trimmed().isEmpty()
        || draft.sellPrice.trimmed().isEmpty() || draft.unitName == u"All"
        || !enumFromName<UnitType>(draft.unitName))
        return AppStrings::Product_required;
    const std::optional<double> buy = priceOf(draft.buyPrice);
    const std::optional<double> sell = priceOf(draft.sellPrice);
    if (!buy || !sell)
        return AppStrings::Product_required;
    // Equal prices pass, but buy "10" with sell "9.99" gives Sell_C.
    if (*sell < *buy)
        return AppStrings::Sell_C;
    return std::nullopt;
}

QString newProductId(const Clock &clock)
{
    return u"P-" + QString::number(clock.currentMSecsSinceEpoch());
}

Product productOfDraft(const ProductDraft &draft, const QString &id,
                       const std::optional<Product> &edited, const Clock &clock)
{
    const QDateTime now = clock.currentDateTimeUtc();
    Product product;
    if (edited) {
        // Fields the editor does not show (description, category...) stay as they were.
        product = *edited;
        if (!product.dateTime.isValid())
            product.dateTime = now;
    } else {
        product.stock = 0.0;
        product.dateTime = now;
    }
    product.id = id;
    product.title = draft.title;
    product.unit = enumFromName<UnitType>(draft.unitName).value_or(UnitType::piece);
    product.buyPrice = priceOf(draft.buyPrice).value_or(0.0);
    product.sellPrice = priceOf(draft.sellPrice).value_or(0.0);
    // An empty or all-blank barcode is stored as the text "none". Any other barcode is kept as
    // typed, untrimmed.
    product.barcode = draft.barcode.trimmed().isEmpty() ? QStringLiteral("none") : draft.barcode;
    product.imageUrl = draft.imageUrl;
    // A new product always starts active; only an edit takes the active switch from the draft.
    product.isActive = edited ? draft.isActive : true;
    product.hasExpiration = false;
    product.updatedAt = now;
    return product;
}

} // namespace Tillbook
