/*
 * Reads and writes the product records of the session's product box, and derives stock levels from
 * tickets. Every list starts from newestFirst, which filters the box's values with a predicate and
 * sorts them by date through largestKeyFirst. The lists the cashier picks from are then reordered
 * by saved rank through the same helper, whose stable sort keeps newest first among equal ranks.
 * Writes go through the box, and refreshSession then copies fresh lists into the shared Session,
 * so a failed write leaves the session as it was.
 */
#include "product_store.h"

#include "box_store.h"
#include "prefs/product_rank_prefs.h"
#include "records/local_instants.h"
#include "session/session.h"
#include "user_boxes.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace Tillbook {

namespace {

// `products` ordered by a key worked out once per product, largest first; equal keys keep
// their order. Products are moved, not copied, into place.
template<typename Key>
QList<Product> largestKeyFirst(QList<Product> products, Key key)
{
    // Key and original index pairs: each key is computed once, and the sort moves small pairs
    // instead of products.
    std::vector<std::pair<qint64, qsizetype>> order;
    order.reserve(std::size_t(products.size()));
    for (qsizetype index = 0; index < products.size(); ++index)
        order.emplace_back(key(products.at(index)), index);
    // Descending and stable: keys 5, 9, 5 at indices 0, 1, 2 give the order 1, 0, 2.
    std::stable_sort(order.begin(), order.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    QList<Product> sorted;
    sorted.reserve(products.size());
    // Each index occurs once, so each product is moved out of `products` exactly once.
    for (const auto &[value, index] : order)
        sorted.append(std::move(products[index]));
    return sorted;
}

void sortNewestFirst(QList<Product> &products)
{
    // Comparing local date-times would convert them at every comparison.
    LocalInstants instants;
    products = largestKeyFirst(std::move(products), [&instants](const Product &product) {
        // A product without a date goes last, as QDateTime orders an invalid one.
        return product.dateTime.isValid() ? instants.msecsSinceEpoch(product.dateTime)
                                          : std::numeric_limits<qint64>::min();
    });
}

bool isActive(const Product &product)
{
    return product.isActive;
}

bool isNotActive(const Product &product)
{
    return !product.isActive;
}

bool any(const Product &)
{
    return true;
}

} // namespace

double getAvailableStock(const Product &product, const QList<Ticket> &tickets)
{
    // Any operation type other than buy subtracts: a buy of 10 and a sale of 3 give 7. A product
    // without an id matches no line and gets 0.
    double stock = 0.0;
    for (const Ticket &ticket : tickets) {
        for (const TicketItem &line : ticket.items) {
            if (line.productId == product.id)
                stock
                    += ticket.operationType == OperationType::buy ? line.quantity : -line.quantity;
        }
    }
    return stock;
}

QHash<QString, double> derivedStocks(const QList<Ticket> &tickets)
{
    // Lines read from a box share the text of their product id, so most lines find their
    // product by the address of that text in a small table; only a new address costs a lookup
    // by value. Every product still sums its lines in ticket order, as one pass by value would.
    struct Slot
    {
        const QChar *text = nullptr;
        qsizetype product = -1;
    };
    // The size stays a power of two (1024, then doubled), so masking with size minus one wraps the
    // probe.
    std::vector<Slot> slots(1024);
    qsizetype used = 0;
    QHash<QString, qsizetype> productIndex;
    std::vector<QString> productIds;
    std::vector<double> sums;
    const auto slotOf = [&slots](const QChar *text) {
        const size_t mask = slots.size() - 1;
        // Multiplicative hash of the text's address; the shifted bits of the product are masked to
        // the table size.
        size_t slot = (quintptr(text) * 0x9e3779b97f4a7c15ull >> 20) & mask;
        // Linear probing stops at this address's slot or at the first empty one, and one always
        // exists because the table is kept at most half full.
        while (slots[slot].text && slots[slot].text != text)
            slot = (slot + 1) & mask;
        return slot;
    };
    for (const Ticket &ticket : tickets) {
        const double sign = ticket.operationType == OperationType::buy ? 1.0 : -1.0;
        for (const TicketItem &line : ticket.items) {
            const QChar *text = line.productId.constData();
            size_t slot = slotOf(text);
            // A new address: the id is looked up by value, so a different string with the same
            // text still adds to that product's sum.
            if (!slots[slot].text) {
                const auto found = productIndex.constFind(line.productId);
                qsizetype product;
                if (found == productIndex.constEnd()) {
                    product = qsizetype(productIds.size());
                    productIndex.insert(line.productId, product);
                    productIds.push_back(line.productId);
                    sums.push_back(0.0);
                } else {
                    product = *found;
                }
                // Grows before it is more than half full: with 1024 slots, the 513th address
                // doubles the table to 2048 and rehashes every entry. The slot is searched again
                // because it depends on the size.
                if ((used + 1) * 2 > qsizetype(slots.size())) {
                    std::vector<Slot> old
                        = std::exchange(slots, std::vector<Slot>(slots.size() * 2));
                    for (const Slot &entry : old) {
                        if (entry.text)
                            slots[slotOf(entry.text)] = entry;
                    }
                    slot = slotOf(text);
                }
                slots[slot] = {text, product};
                ++used;
            }
            // sign is +1 for buy and -1 for any other operation type.
            sums[std::size_t(slots[slot].product)] += sign * line.quantity;
        }
    }
    QHash<QString, double> stocks;
    stocks.reserve(qsizetype(productIds.size()));
    // Sums are kept in first-seen order in the vectors; the returned hash has no order of its own.
    for (std::size_t product = 0; product < productIds.size(); ++product)
        stocks.insert(productIds[product], sums[product]);
    return stocks;
}

ProductStore::ProductStore(BoxStore &boxes, PreferencesStore &preferences, Session &session)
    : m_boxes(boxes)
    , m_preferences(preferences)
    , m_session(session)
{ }

Box<Product> *ProductStore::box() const
{
    return m_boxes.box<Product>(productBoxName(m_session.boxPrefix));
}

QCoro::Task<Result> ProductStore::addProduct(Product product)
{
    // A closed box is reported as an error.
    Box<Product> *products = box();
    if (!products)
        co_return Result::error(QStringLiteral("The product box is not open"));
    // A product without an id is stored under an empty key.
    const BoxKey key = product.id.value_or(QString());
    auto storing = products->put(key, std::move(product));
    // The session is refreshed only after the put succeeds, and only its active list
    // (refreshSession(false)).
    const Result stored = co_await storing;
    if (!stored.isSuccess())
        co_return stored;
    co_return refreshSession(false);
}

QCoro::Task<Result> ProductStore::addOrUpdateProducts(QList<Product> products)
{
    Box<Product> *box = this->box();
    if (!box)
        co_return Result::error(QStringLiteral("The product box is not open"));
    QList<std::pair<BoxKey, Product>> entries;
    entries.reserve(products.size());
    for (Product &product : products)
        entries.append({product.id.value_or(QString()), std::move(product)});
    // One putAll for every entry; after it succeeds, the refresh rebuilds all three session lists.
    auto storing = box->putAll(std::move(entries));
    const Result stored = co_await storing;
    if (!stored.isSuccess())
        co_return stored;
    co_return refreshSession(true);
}

Result ProductStore::refreshSession(bool everything)
{
    // The active list is read back from the box rather than patched, so it also carries the rank
    // order.
    const auto active = getAllActiveProducts();
    if (!active)
        return Result::error(active.error());
    m_session.products = *active;
    // searchQuery gets the full list, inactive products included, with no rank order.
    if (everything) {
        const auto all = getAllProducts();
        if (!all)
            return Result::error(all.error());
        m_session.allProducts = *all;
        m_session.searchQuery.setValue(*all);
    }
    return Result::success({});
}

Expected<QList<Product>> ProductStore::newestFirst(bool (*keep)(const Product &)) const
{
    const Box<Product> *products = box();
    if (!products)
        return Expected<QList<Product>>::failure(QStringLiteral("The product box is not open"));
    QList<Product> result;
    result.reserve(products->size());
    // Filtering before sorting means discarded products are never sorted.
    for (const auto &[key, product] : products->values()) {
        if (keep(product))
            result.append(product);
    }
    sortNewestFirst(result);
    return result;
}

Expected<QList<Product>> ProductStore::getAllProducts() const
{
    // Every product, newest first, with no rank order.
    return newestFirst(any);
}

Expected<QList<Product>> ProductStore::getAllActiveProducts() const
{
    // Rank order on top of newest first: the stable sort keeps products with equal ranks newest
    // first.
    auto products = newestFirst(isActive);
    if (!products)
        return products;
    return orderProductsBySavedRank(std::move(*products));
}

Expected<QList<Product>> ProductStore::getAllNotActiveProducts() const
{
    auto products = newestFirst(isNotActive);
    if (!products)
        return products;
    return orderProductsBySavedRank(std::move(*products));
}

Expected<QList<Product>>
ProductStore::getActiveLowStockProducts(const QList<Ticket> &activeTickets) const
{
    auto products = getActiveLowStockProductsForStock(activeTickets);
    if (!products)
        return products;
    return orderProductsBySavedRank(std::move(*products));
}

Expected<QList<Product>>
ProductStore::getActiveLowStockProductsForStock(const QList<Ticket> &activeTickets) const
{
    auto products = newestFirst(isActive);
    if (!products)
        return products;
    // One pass over the tickets gives every stock; a product that appears on no ticket has stock 0
    // and so counts as low.
    const QHash<QString, double> stocks = derivedStocks(activeTickets);
    products->removeIf([&stocks](const Product &product) {
        const double stock = product.id ? stocks.value(*product.id, 0.0) : 0.0;
        // Only stocks strictly below lowStockLimit stay: 4.5 stays, 5.0 is removed.
        return stock >= lowStockLimit;
    });
    return products;
}

Result ProductStore::upRankProduct(const QString &productId)
{
    return upRankProducts({productId});
}

Result ProductStore::upRankProducts(const QStringList &productIds)
{
    QString error;
    // The qualified name calls the namespace function, not this member of the same name.
    if (!Tillbook::upRankProducts(m_preferences, productIds, &error))
        return Result::error(error);
    return Result::success({});
}

Expected<QList<Product>> ProductStore::orderProductsBySavedRank(QList<Product> products) const
{
    QString error;
    // If the saved ranks cannot be read, the whole list fails, so callers never get an unranked
    // list.
    const auto ranks = savedProductRanks(m_preferences, &error);
    if (!ranks)
        return Expected<QList<Product>>::failure(error);
    return largestKeyFirst(std::move(products), [&ranks](const Product &product) {
        // Products with no saved rank, or with no id, get rank 0 and fall below any product with a
        // positive rank.
        return ranks->value(product.id.value_or(QString()), 0);
    });
}

} // namespace Tillbook
