/*
 * Imports a product list in batches, writing each batch to the cloud and then to the local store,
 * and suspends at every write so the caller's event loop keeps running. A batch reaches the store
 * only after the cloud accepted it. The loop ends when all products are saved, when one write
 * fails, or when `cancelled` answers true.
 */
#include "product_import.h"

#include "product_service.h"
#include "store/product_store.h"

namespace Tillbook {

QCoro::Task<ProductImportOutcome> importProducts(ProductService &cloud, ProductStore &store,
                                                 QList<Product> products,
                                                 std::function<void(qsizetype, qsizetype)> progress,
                                                 std::function<bool()> cancelled,
                                                 qsizetype batchSize)
{
    ProductImportOutcome outcome;
    outcome.total = products.size();
    // A size of 0 or less would never advance `saved`, so it becomes 1; anything above the store's
    // batch maximum is cut down to it.
    batchSize = std::clamp<qsizetype>(batchSize, 1, DocumentStore::maxBatchWrites);
    while (outcome.saved < outcome.total) {
        if (cancelled && cancelled()) {
            outcome.cancelled = true;
            break;
        }
        // With 1,200 products and batches of 500, the batches start at 0, 500 and 1000, and the
        // last one holds 200.
        const QList<Product> batch = products.mid(outcome.saved, batchSize);
        auto sending = cloud.addProductsCloud(batch);
        const Result sent = co_await sending;
        if (sent.code != 0) {
            outcome.failure = sent.message;
            break;
        }
        // Only what the cloud took is stored here.
        auto storing = store.addOrUpdateProducts(batch);
        const Result stored = co_await storing;
        if (stored.code != 0) {
            // The cloud has this batch: the next synchronisation brings it here.
            outcome.failure = stored.message;
            break;
        }
        outcome.saved += batch.size();
        if (progress)
            progress(outcome.saved, outcome.total);
    }
    co_return outcome;
}

} // namespace Tillbook
