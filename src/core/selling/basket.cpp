/*
 * Keeps a basket's product list and its quantity map in step, keyed by product id. The free
 * functions choose the sale or purchase basket of a Session and pass add, remove and clear on to
 * it.
 */
#include "basket.h"

#include "session/session.h"

namespace Tillbook {

// Only changes a product already present: an unknown id is ignored, so this never adds a product.
void Basket::setQuantity(const QString &productId, double quantity)
{
    const auto found = m_quantities.find(productId);
    if (found != m_quantities.end())
        *found = quantity;
}

double Basket::total(bool isSale) const
{
    double total = 0.0;
    // Walks the list, not the map. For example, a quantity of 2 at a sell price of 3.5 adds 7.0 to
    // a sale.
    for (const Product &product : m_products)
        total += quantity(keyOf(product)) * (isSale ? product.sellPrice : product.buyPrice);
    return total;
}

void Basket::add(const Product &product)
{
    const QString key = keyOf(product);
    const auto found = m_quantities.find(key);
    // A repeated add keeps the product's place and first-stored copy and only raises its quantity.
    if (found != m_quantities.end()) {
        *found += 1.0;
        return;
    }
    m_products.prepend(product);
    m_quantities.insert(key, 1.0);
}

void Basket::remove(const Product &product)
{
    m_products.removeAll(product);
    m_quantities.remove(keyOf(product));
}

void Basket::clear()
{
    m_products.clear();
    m_quantities.clear();
}

Basket &basketOf(Session &session, bool isSale)
{
    return isSale ? session.saleBasket : session.purchaseBasket;
}

void addProductToSellBuyList(Session &session, const Product &product, bool isSale)
{
    basketOf(session, isSale).add(product);
}

void removeProductFromSellBuyList(Session &session, const Product &product, bool isSale)
{
    basketOf(session, isSale).remove(product);
}

void videTableAfterSellOrBuyDone(Session &session, bool isSale)
{
    basketOf(session, isSale).clear();
}

} // namespace Tillbook
