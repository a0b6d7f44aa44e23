#pragma once

#include "records/product.h"

#include <QHash>
#include <QList>

namespace Tillbook {

// The products a cashier is putting together before they become a ticket, with a quantity
// for each. Most recently added first; a product is in it exactly when it has a quantity.
// The product object stored is the one first added, so the ticket uses the prices the product
// had then.
class Basket
{
public:
    const QList<Product> &products() const { return m_products; }
    bool contains(const QString &productId) const { return m_quantities.contains(productId); }
    double quantity(const QString &productId) const { return m_quantities.value(productId, 0.0); }
    // Replaces the quantity of a product already in the basket (the keypad's entry).
    void setQuantity(const QString &productId, double quantity);
    bool isEmpty() const { return m_products.isEmpty(); }

    // Number of products (not the sum of quantities).
    qsizetype productCount() const { return m_products.size(); }
    // Sum of quantity x price, the price being the sell price for a sale, else the buy price.
    double total(bool isSale) const;

    void add(const Product &product);
    void remove(const Product &product);
    void clear();

private:
    static QString keyOf(const Product &product) { return product.id.value_or(QString()); }

    QList<Product> m_products;
    QHash<QString, double> m_quantities;
};

class Session;

// The basket of a sale (isSale) or of a purchase; the two never share anything.
Basket &basketOf(Session &session, bool isSale);

// One more unit of the product: a new product enters on top with quantity 1, a product
// already there keeps its place and gains 1.
void addProductToSellBuyList(Session &session, const Product &product, bool isSale);
// Takes the product out, whatever its quantity.
void removeProductFromSellBuyList(Session &session, const Product &product, bool isSale);
// Empties the basket once a ticket was started from it.
void videTableAfterSellOrBuyDone(Session &session, bool isSale);

} // namespace Tillbook
