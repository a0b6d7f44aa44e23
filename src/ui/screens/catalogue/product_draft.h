#pragma once

#include "catalogue/product_rules.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace Tillbook {

class AppContext;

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
