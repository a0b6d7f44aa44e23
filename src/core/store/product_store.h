#pragma once

#include "records/expected.h"
#include "records/product.h"
#include "records/result.h"
#include "records/ticket.h"

#include <QCoroTask>
#include <QHash>
#include <QList>

namespace Tillbook {

class BoxStore;
class PreferencesStore;
class Session;
template<typename Record>
class Box;

// Below this derived stock a product is low.
constexpr double lowStockLimit = 5.0;

// Stock on hand derived from tickets: purchases add, sales subtract. The callers pass active
// tickets only, so cancelled tickets do not count.
double getAvailableStock(const Product &product, const QList<Ticket> &tickets);
// The derived stock of every product that appears on the tickets, in one pass over the lines.
QHash<QString, double> derivedStocks(const QList<Ticket> &tickets);

// The products of the open project's product box, listed in the orders the screens use.
// Lists are ordered newest first and, where the cashier picks from them, then by saved
// sales rank (most sold first, newest first among equal ranks).
class ProductStore
{
public:
    ProductStore(BoxStore &boxes, PreferencesStore &preferences, Session &session);

    // Stores the product under its id, then refreshes the session's products.
    QCoro::Task<Result> addProduct(Product product);
    // Stores the products in list order (a later duplicate id wins) with one durable write,
    // then refreshes the session's products, allProducts and searchQuery.
    QCoro::Task<Result> addOrUpdateProducts(QList<Product> products);

    Expected<QList<Product>> getAllProducts() const;
    Expected<QList<Product>> getAllActiveProducts() const;
    Expected<QList<Product>> getAllNotActiveProducts() const;
    Expected<QList<Product>> getActiveLowStockProducts(const QList<Ticket> &activeTickets) const;
    Expected<QList<Product>>
    getActiveLowStockProductsForStock(const QList<Ticket> &activeTickets) const;

    // Adds one sales-rank point to the product; to each of the products, in one write.
    Result upRankProduct(const QString &productId);
    Result upRankProducts(const QStringList &productIds);
    // The same products, most sold first; the given order is kept among equal ranks.
    Expected<QList<Product>> orderProductsBySavedRank(QList<Product> products) const;

private:
    Box<Product> *box() const;
    Expected<QList<Product>> newestFirst(bool (*keep)(const Product &)) const;
    Result refreshSession(bool everything);

    BoxStore &m_boxes;
    PreferencesStore &m_preferences;
    Session &m_session;
};

} // namespace Tillbook
