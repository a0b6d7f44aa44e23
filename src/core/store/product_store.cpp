#include "product_store.h"

#include "box_store.h"
#include "prefs/product_rank_prefs.h"
#include "session/session.h"
#include "user_boxes.h"

#include <algorithm>

namespace Tillbook {

namespace {

void sortNewestFirst(QList<Product> &products)
{
    std::stable_sort(products.begin(), products.end(),
                     [](const Product &a, const Product &b) { return a.dateTime > b.dateTime; });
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
    QHash<QString, double> stocks;
    for (const Ticket &ticket : tickets) {
        const double sign = ticket.operationType == OperationType::buy ? 1.0 : -1.0;
        for (const TicketItem &line : ticket.items)
            stocks[line.productId] += sign * line.quantity;
    }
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
    Box<Product> *products = box();
    if (!products)
        co_return Result::error(QStringLiteral("The product box is not open"));
    const BoxKey key = product.id.value_or(QString());
    auto storing = products->put(key, std::move(product));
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
    auto storing = box->putAll(std::move(entries));
    const Result stored = co_await storing;
    if (!stored.isSuccess())
        co_return stored;
    co_return refreshSession(true);
}

Result ProductStore::refreshSession(bool everything)
{
    const auto active = getAllActiveProducts();
    if (!active)
        return Result::error(active.error());
    m_session.products = *active;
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
    for (const auto &[key, product] : products->values()) {
        if (keep(product))
            result.append(product);
    }
    sortNewestFirst(result);
    return result;
}

Expected<QList<Product>> ProductStore::getAllProducts() const
{
    return newestFirst(any);
}

Expected<QList<Product>> ProductStore::getAllActiveProducts() const
{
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
    const QHash<QString, double> stocks = derivedStocks(activeTickets);
    products->removeIf([&stocks](const Product &product) {
        const double stock = product.id ? stocks.value(*product.id, 0.0) : 0.0;
        return stock >= lowStockLimit;
    });
    return products;
}

Result ProductStore::upRankProduct(const QString &productId)
{
    QString error;
    if (!Tillbook::upRankProduct(m_preferences, productId, &error))
        return Result::error(error);
    return Result::success({});
}

Expected<QList<Product>> ProductStore::orderProductsBySavedRank(QList<Product> products) const
{
    QString error;
    const auto ranks = savedProductRanks(m_preferences, &error);
    if (!ranks)
        return Expected<QList<Product>>::failure(error);
    std::stable_sort(products.begin(), products.end(),
                     [&ranks](const Product &a, const Product &b) {
                         return ranks->value(a.id.value_or(QString()), 0)
                             > ranks->value(b.id.value_or(QString()), 0);
                     });
    return products;
}

} // namespace Tillbook
