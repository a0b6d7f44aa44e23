/*
 * Checks Basket through the session-level helpers. addProductToSellBuyList puts a new product at
 * the front, or raises the quantity of the line that has the same id. removeProductFromSellBuyList
 * drops a whole line, and videTableAfterSellOrBuyDone empties one basket. The bool argument picks
 * the sale basket when true and the purchase basket when false.
 */
#include "selling/basket.h"
#include "session/session.h"

#include <QTest>

using namespace Tillbook;

namespace {

Product product(const QString &id, double buy, double sell)
{
    Product made;
    made.id = id;
    made.title = id;
    made.buyPrice = buy;
    made.sellPrice = sell;
    return made;
}

// "B:1 A:2" — the basket's lines in order with their quantities.
QString lines(const Basket &basket)
{
    QStringList shown;
    for (const Product &item : basket.products())
        shown.append(item.title + u':' + QString::number(basket.quantity(*item.id)));
    return shown.join(u' ');
}

} // namespace

class TestBasket : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void addKeepsPlace();
    void sameIdIsOneLine();
    void basketsAreSeparate();
    void totals();
};

void TestBasket::addKeepsPlace()
{
    Session session;
    const Product a = product(QStringLiteral("A"), 1, 2);
    const Product b = product(QStringLiteral("B"), 1, 2);
    addProductToSellBuyList(session, a, true);
    QCOMPARE(lines(session.saleBasket), QStringLiteral("A:1"));
    addProductToSellBuyList(session, b, true);
    // A new id goes in front of the lines already there.
    QCOMPARE(lines(session.saleBasket), QStringLiteral("B:1 A:1"));
    addProductToSellBuyList(session, a, true);
    // Adding an id that is already present raises its quantity by one without moving its line.
    QCOMPARE(lines(session.saleBasket), QStringLiteral("B:1 A:2"));
    removeProductFromSellBuyList(session, a, true);
    // Removal drops the whole line, quantity 2 included, so adding A again makes a new line of 1
    // at the front.
    addProductToSellBuyList(session, a, true);
    QCOMPARE(lines(session.saleBasket), QStringLiteral("A:1 B:1"));
    removeProductFromSellBuyList(session, product(QStringLiteral("C"), 0, 0), true); // not there
    QCOMPARE(lines(session.saleBasket), QStringLiteral("A:1 B:1"));
}

void TestBasket::sameIdIsOneLine()
{
    Session session;
    const Product original = product(QStringLiteral("A"), 3, 5);
    Product edited = original;
    edited.sellPrice = 50;
    addProductToSellBuyList(session, original, true);
    // Lines are matched by id alone, so the edited copy only raises A's quantity to 2.
    addProductToSellBuyList(session, edited, true);
    QCOMPARE(session.saleBasket.productCount(), 1);
    QCOMPARE(session.saleBasket.quantity(QStringLiteral("A")), 2.0);
    // The first object stays: the sale uses the price the product had when it entered.
    QCOMPARE(session.saleBasket.products().first().sellPrice, 5.0);
    // 2 × 5 at the first object's sell price gives 10, not 2 × 50.
    QCOMPARE(session.saleBasket.total(true), 10.0);
}

void TestBasket::basketsAreSeparate()
{
    Session session;
    addProductToSellBuyList(session, product(QStringLiteral("A"), 1, 2), true);
    addProductToSellBuyList(session, product(QStringLiteral("B"), 1, 2), false);
    // Only the sale basket is emptied; B stays in the purchase basket.
    videTableAfterSellOrBuyDone(session, true);
    QVERIFY(session.saleBasket.isEmpty());
    QCOMPARE(lines(session.purchaseBasket), QStringLiteral("B:1"));
    addProductToSellBuyList(session, product(QStringLiteral("A"), 1, 2), true);
    videTableAfterSellOrBuyDone(session, false);
    QCOMPARE(lines(session.saleBasket), QStringLiteral("A:1"));
    QVERIFY(!session.purchaseBasket.contains(QStringLiteral("B")));
}

void TestBasket::totals()
{
    Session session;
    addProductToSellBuyList(session, product(QStringLiteral("A"), 3.0, 4.0), true);
    addProductToSellBuyList(session, product(QStringLiteral("B"), 1.0, 1.25), true);
    session.saleBasket.setQuantity(QStringLiteral("A"), 0.5);
    session.saleBasket.setQuantity(QStringLiteral("B"), 2);
    session.saleBasket.setQuantity(QStringLiteral("Z"), 9); // not in the basket: ignored
    QCOMPARE(session.saleBasket.productCount(), 2);
    // total(true) uses sell prices: 0.5 × 4 + 2 × 1.25 = 4.5. total(false) uses buy prices: 0.5 ×
    // 3 + 2 × 1 = 3.5.
    QCOMPARE(session.saleBasket.total(true), 4.5);
    QCOMPARE(session.saleBasket.total(false), 3.5);
    session.saleBasket.setQuantity(QStringLiteral("A"), 0);
    QCOMPARE(session.saleBasket.productCount(), 2); // a zero quantity stays a line
}

QTEST_GUILESS_MAIN(TestBasket)
#include "tst_basket.moc"
