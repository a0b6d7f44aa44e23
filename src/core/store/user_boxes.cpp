/*
 * Derives a user's ticket and product box names from one prefix, then opens or closes both boxes
 * in the store, ticket box first. If the ticket box fails to open, that failure is returned.
 * Otherwise the product box's result is returned, with the ticket box's success message placed in
 * front of its own.
 */
#include "user_boxes.h"

namespace Tillbook {

QString ticketBoxName(const QString &boxPrefix)
{
    // The suffix is added before normalizing, so prefix "shop1" asks for the normalized form of
    // "shop1_tickets".
    return BoxStore::normalizedName(boxPrefix + QStringLiteral("_tickets"));
}

QString productBoxName(const QString &boxPrefix)
{
    return BoxStore::normalizedName(boxPrefix + QStringLiteral("_products"));
}

QCoro::Task<Result> openUserBoxes(BoxStore &store, QString boxPrefix)
{
    const QString ticketBox = ticketBoxName(boxPrefix);
    const QString productBox = productBoxName(boxPrefix);
    auto openingTickets = store.openBox<Ticket>(ticketBox);
    const Result tickets = co_await openingTickets;
    // A failed ticket box leaves the product box unopened.
    if (!tickets.isSuccess())
        co_return tickets;
    auto openingProducts = store.openBox<Product>(productBox);
    Result products = co_await openingProducts;
    // Success messages tell of damage dropped: keep both boxes' word.
    if (products.isSuccess() && !tickets.message.isEmpty())
        products.message = QStringList({tickets.message, products.message}).join(u' ').trimmed();
    co_return products;
}

QCoro::Task<void> closeUserBoxes(BoxStore &store, QString boxPrefix)
{
    const QString ticketBox = ticketBoxName(boxPrefix);
    const QString productBox = productBoxName(boxPrefix);
    // The closes run one after the other, and their outcomes are not looked at.
    auto closingTickets = store.closeBox(ticketBox);
    co_await closingTickets;
    auto closingProducts = store.closeBox(productBox);
    co_await closingProducts;
}

} // namespace Tillbook
