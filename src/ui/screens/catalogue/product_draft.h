#pragma once

#include "i18n/app_strings.h"
#include "records/product.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <optional>

namespace Tillbook {

class AppContext;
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

// How a save ended. The editor keeps its entries unless `saved`; `imageUrl` is the address
// to show from now on (the uploaded picture's once the upload worked, even when a later step
// failed), and `uploaded` says the picked bytes went up and need not be sent again.
struct ProductSaveOutcome
{
    bool saved = false;
    bool uploaded = false;
    QString imageUrl;
};

// Saves a checked draft: uploads a picked picture, refuses a barcode another active product
// has, writes the cloud copy and, only once the cloud took it, the local store and the
// program-wide product lists. Each failure and the success are told by a notice. Runs to its
// end whether or not the editor that started it still exists, so a product the cloud took is
// always stored here too.
QCoro::Task<ProductSaveOutcome> saveProduct(AppContext &till, ProductDraft draft, QString id,
                                            std::optional<Product> edited);

} // namespace Tillbook
