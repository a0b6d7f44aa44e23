#pragma once

#include "i18n/app_strings.h"
#include "records/product.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace Tillbook {

class Clock;

// What the product editor holds when its save button is pressed: the entries as typed and the
// picture waiting for upload.
struct ProductDraft
{
    QString title;
    QString unitName = QStringLiteral("All"); // "All": no unit chosen yet
    QString buyPrice;
    QString sellPrice;
    QString barcode;
    QString imageUrl;
    QByteArray pickedBytes; // a picture file picked from the machine, not yet uploaded
    QString pickedMimeType;
    bool isActive = true;

    // The entries of a product being edited, as the editor shows them when it opens.
    static ProductDraft of(const Product &product);
};

// A price as the editor takes it: a finite decimal number, not negative; nothing for a lone
// "." or a text so long it overflows.
std::optional<double> priceOf(const QString &text);

// The checks made before anything is sent: the error-line text, or nothing when the entries
// may be saved. A price must be a finite decimal number (a lone "." is none), and the sell
// price may not be below the buy price.
std::optional<AppStrings> checkProductDraft(const ProductDraft &draft);

// A new product id: "P-" and the milliseconds since 1970 UTC.
QString newProductId(const Clock &clock);

// The product the draft describes, under `id`. An edited product keeps its stock and creation
// time; any product is stamped as changed now.
Product productOfDraft(const ProductDraft &draft, const QString &id,
                       const std::optional<Product> &edited, const Clock &clock);

} // namespace Tillbook
