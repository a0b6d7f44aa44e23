#pragma once

#include "document_store.h"
#include "records/product.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>

namespace Tillbook {

class ProductService;
class ProductStore;

// How an import ended. The accepted products are written in order, so the first `saved` of
// them are stored in the cloud and here, and the others are not.
struct ProductImportOutcome
{
    qsizetype saved = 0;
    qsizetype total = 0;
    bool cancelled = false;
    QString failure; // why the batch after the saved ones was refused; empty otherwise
};

// Writes the products batch by batch: each batch to the cloud first, then, once the cloud
// took it, to the local store in one durable write that refreshes the program-wide lists.
// Stops at the first refused batch, or before the next batch when `cancelled` answers true;
// `progress` hears the products saved so far after each batch.
QCoro::Task<ProductImportOutcome>
importProducts(ProductService &cloud, ProductStore &store, QList<Product> products,
               std::function<void(qsizetype saved, qsizetype total)> progress = {},
               std::function<bool()> cancelled = {},
               qsizetype batchSize = DocumentStore::maxBatchWrites);

} // namespace Tillbook
