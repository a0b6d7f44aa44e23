/*
 * Runs the product and ticket stores against real boxes in a fresh temporary directory for each
 * test function. It checks stock derived from tickets, list order by date and by rank, low-stock
 * lists and notices, ticket date ranges, filtering by seller, and failure once the boxes are
 * closed. init builds a session, a preferences file and a box store, then the product store over
 * them and the ticket store over the product store, and opens the session's boxes; cleanup tears
 * the stores down in reverse. Helpers build products and tickets at fixed offsets from one
 * reference time, and ids() reduces results to id lists so order compares directly.
 */
#include "i18n/app_localizations.h"
#include "i18n/translator.h"
#include "prefs/preference_keys.h"
#include "prefs/preferences_store.h"
#include "session/session.h"
#include "store/box_store.h"
#include "store/product_store.h"
#include "store/ticket_store.h"
#include "store/user_boxes.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Tillbook;

namespace {

// Every helper-built product and ticket time is an offset from this fixed local noon, so orderings
// and range checks do not depend on the clock when the test runs.
const QDateTime base(QDate(2024, 5, 1), QTime(12, 0), Qt::LocalTime);

// Builds a product dated ageDays before base, with buy price 3 and sell price 5, and updatedAt set
// to the same instant in UTC. A larger ageDays means an older product, which the newest-first
// lists put later.
Product product(const QString &id, int ageDays, bool active = true)
{
    Product made;
    made.id = id;
    made.title = QStringLiteral("Product ") + id;
    made.unit = UnitType::piece;
    made.buyPrice = 3;
    made.sellPrice = 5;
    made.dateTime = base.addDays(-ageDays);
    made.updatedAt = made.dateTime.toUTC();
    made.isActive = active;
    return made;
}

// Each (product id, quantity) pair becomes one line with unit "piece", the product id as title and
// price 5. Passing the same product twice gives two lines, which the "sold more than bought" row
// uses to check that lines are summed.
Ticket ticket(const QString &id, OperationType type, QList<std::pair<QString, double>> lines,
              const QDateTime &when = base, const QString &seller = QStringLiteral("ali"),
              bool deleted = false)
{
    Ticket made;
    made.id = id;
    made.dateTime = when;
    made.operationType = type;
    for (const auto &[productId, quantity] : lines)
        made.items.append(TicketItem {productId, QStringLiteral("piece"), productId, 5, quantity});
    made.userId = seller;
    made.updatedAt = when.toUTC();
    made.isDeleted = deleted;
    return made;
}

// A product without an id shows up as "?", so it still takes a slot in the compared list instead
// of vanishing.
QStringList ids(const QList<Product> &products)
{
    QStringList result;
    for (const Product &item : products)
        result.append(item.id.value_or(QStringLiteral("?")));
    return result;
}

QStringList ids(const QList<Ticket> &tickets)
{
    QStringList result;
    for (const Ticket &item : tickets)
        result.append(item.id);
    return result;
}

} // namespace

class TestStores : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void derivedStock_data();
    void derivedStock();
    void listsAndRankOrder();
    void lowStockLists();
    void unreadableRanksFailLists();
    void sessionRefreshed();
    void ticketRanges();
    void preparedTimeIndex_data();
    void preparedTimeIndex();
    void ticketsBySeller();
    void lowStockNotice();
    void closedBoxesFail();

private:
    // A failing QVERIFY here returns only from the helper: the test is marked failed, but the
    // calling test function keeps running.
    void addProducts(const QList<Product> &products)
    {
        QVERIFY(QCoro::waitFor(m_products->addOrUpdateProducts(products)).isSuccess());
    }
    void addTickets(const QList<Ticket> &tickets)
    {
        QVERIFY(QCoro::waitFor(m_tickets->addOrUpdateTickets(tickets)).isSuccess());
    }

    // The stores are built from the objects declared above them, so cleanup destroys the stores
    // before the box store.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Session> m_session;
    std::unique_ptr<PreferencesStore> m_preferences;
    std::unique_ptr<BoxStore> m_boxes;
    std::unique_ptr<ProductStore> m_products;
    std::unique_ptr<TicketStore> m_tickets;
};

void TestStores::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_session = std::make_unique<Session>();
    // This prefix picks the user boxes that openUserBoxes opens here and that closeUserBoxes
    // closes in later tests.
    m_session->boxPrefix = QStringLiteral("uid1_12345678");
    UserProject owner;
    owner.userEmail = QStringLiteral("owner@shop.test");
    // Administrator membership lets getAllActiveTickets return every seller's tickets until
    // ticketsBySeller swaps the membership.
    owner.isAdmin = true;
    m_session->currentMembership = owner;
    m_preferences
        = std::make_unique<PreferencesStore>(m_dir->filePath(QStringLiteral("prefs.json")));
    m_boxes = std::make_unique<BoxStore>(m_dir->filePath(QStringLiteral("boxes")));
    m_products = std::make_unique<ProductStore>(*m_boxes, *m_preferences, *m_session);
    m_tickets = std::make_unique<TicketStore>(*m_boxes, *m_products, *m_session);
    // The boxes are opened only after both stores exist, so each test starts with open boxes in a
    // new directory.
    QVERIFY(QCoro::waitFor(openUserBoxes(*m_boxes, m_session->boxPrefix)).isSuccess());
}

void TestStores::cleanup()
{
    // The ticket store goes first, then the product store it was given, then the box store both
    // were given; the session, preferences and directory are replaced by the next init.
    m_tickets.reset();
    m_products.reset();
    m_boxes.reset();
}

void TestStores::derivedStock_data()
{
    QTest::addColumn<QList<Ticket>>("tickets");
    QTest::addColumn<double>("stock");
    QTest::addColumn<bool>("low");
    // With no tickets the map has no entry for P-a, so the 0.0 fallback is used and that stock
    // counts as low.
    QTest::newRow("no tickets") << QList<Ticket>() << 0.0 << true;
    // Buys of 6 and 4 give 10 and the sale of 7.5 leaves 2.5; the 9 of P-b bought in T-1 must not
    // count toward P-a.
    QTest::newRow("10 bought, 7.5 sold")
        << QList<Ticket> {ticket(QStringLiteral("T-1"), OperationType::buy,
                                 {{QStringLiteral("P-a"), 6}, {QStringLiteral("P-b"), 9}}),
                          ticket(QStringLiteral("T-2"), OperationType::buy,
                                 {{QStringLiteral("P-a"), 4}}),
                          ticket(QStringLiteral("T-3"), OperationType::sell,
                                 {{QStringLiteral("P-a"), 7.5}})}
        << 2.5 << true;
    // Together with the 2.5 row, this puts the low line below 5: a stock of exactly 5 is not
    // listed.
    QTest::newRow("exactly 5 is not low") << QList<Ticket> {ticket(
        QStringLiteral("T-1"), OperationType::buy, {{QStringLiteral("P-a"), 5}})}
                                          << 5.0 << false;
    // Both sale lines for P-a in one ticket count, 2 + 1, so the stock goes negative to -3 and
    // stays low.
    QTest::newRow("sold more than bought")
        << QList<Ticket> {ticket(QStringLiteral("T-1"), OperationType::sell,
                                 {{QStringLiteral("P-a"), 2}, {QStringLiteral("P-a"), 1}})}
        << -3.0 << true;
}

// The same stock is checked three ways: per product, through the map covering all products, and
// through the active low-stock list, which must hold P-a exactly when the row says low.
void TestStores::derivedStock()
{
    QFETCH(QList<Ticket>, tickets);
    QFETCH(double, stock);
    QFETCH(bool, low);
    const Product item = product(QStringLiteral("P-a"), 0);
    QCOMPARE(getAvailableStock(item, tickets), stock);
    QCOMPARE(derivedStocks(tickets).value(QStringLiteral("P-a"), 0.0), stock);
    addProducts({item});
    const auto lowList = m_products->getActiveLowStockProductsForStock(tickets);
    QVERIFY(lowList);
    QCOMPARE(lowList->size(), low ? 1 : 0);
}

void TestStores::listsAndRankOrder()
{
    // Ages are 30, 1, 10, 5 and 2 days; the last two products are inactive.
    addProducts({product(QStringLiteral("P-old"), 30), product(QStringLiteral("P-new"), 1),
                 product(QStringLiteral("P-mid"), 10), product(QStringLiteral("P-off"), 5, false),
                 product(QStringLiteral("P-off2"), 2, false)});
    // The full list is newest first and mixes active and inactive products.
    QCOMPARE(
        ids(*m_products->getAllProducts()),
        QStringList({QStringLiteral("P-new"), QStringLiteral("P-off2"), QStringLiteral("P-off"),
                     QStringLiteral("P-mid"), QStringLiteral("P-old")}));
    // Unranked: newest first.
    QCOMPARE(
        ids(*m_products->getAllActiveProducts()),
        QStringList({QStringLiteral("P-new"), QStringLiteral("P-mid"), QStringLiteral("P-old")}));
    // Three tickets with P-old, one with P-mid: most sold first, the unranked one last.
    for (int round = 0; round < 3; ++round)
        QVERIFY(m_products->upRankProduct(QStringLiteral("P-old")).isSuccess());
    QVERIFY(m_products->upRankProduct(QStringLiteral("P-mid")).isSuccess());
    // An inactive product can be ranked too, which decides the not-active order checked last.
    QVERIFY(m_products->upRankProduct(QStringLiteral("P-off")).isSuccess());
    QCOMPARE(
        ids(*m_products->getAllActiveProducts()),
        QStringList({QStringLiteral("P-old"), QStringLiteral("P-mid"), QStringLiteral("P-new")}));
    // P-off, ranked once, comes before P-off2 although P-off2 is three days newer, so the inactive
    // list also follows rank.
    QCOMPARE(ids(*m_products->getAllNotActiveProducts()),
             QStringList({QStringLiteral("P-off"), QStringLiteral("P-off2")}));
}

void TestStores::lowStockLists()
{
    addProducts({product(QStringLiteral("P-a"), 3), product(QStringLiteral("P-b"), 2),
                 product(QStringLiteral("P-c"), 1), product(QStringLiteral("P-off"), 0, false)});
    const QList<Ticket> tickets = {
        ticket(QStringLiteral("T-1"), OperationType::buy,
               {{QStringLiteral("P-c"), 20}, {QStringLiteral("P-a"), 2}}),
        // A cancelled sale is not passed by callers: only active tickets count.
    };
    // This single rank is what separates the two lists below.
    QVERIFY(m_products->upRankProduct(QStringLiteral("P-a")).isSuccess());
    // Low: P-a (2) and P-b (0); P-c has 20; inactive products never appear.
    QCOMPARE(ids(*m_products->getActiveLowStockProductsForStock(tickets)),
             QStringList({QStringLiteral("P-b"), QStringLiteral("P-a")}));
    // The ForStock variant keeps newest first, so P-b (two days old) leads P-a (three days). This
    // variant puts the ranked P-a first.
    QCOMPARE(ids(*m_products->getActiveLowStockProducts(tickets)),
             QStringList({QStringLiteral("P-a"), QStringLiteral("P-b")}));
}

void TestStores::unreadableRanksFailLists()
{
    addProducts({product(QStringLiteral("P-a"), 1)});
    // The entry is written after the products were stored, so the failure comes from reading the
    // rank while the list is built. The ranked list must report an error with a message rather
    // than return any list.
    m_preferences->setStringList(PreferenceKeys::productsRank, {QStringLiteral("{\"id\": 3}")});
    const auto active = m_products->getAllActiveProducts();
    QVERIFY(!active);
    QVERIFY(!active.error().isEmpty());
    QVERIFY(m_products->getAllProducts()); // the plain list needs no rank
}

void TestStores::sessionRefreshed()
{
    // Spying before any write counts one changed signal per addOrUpdateProducts call.
    QSignalSpy searchChanged(&m_session->searchQuery, &NotifierSignals::changed);
    addProducts({product(QStringLiteral("P-a"), 2), product(QStringLiteral("P-off"), 1, false)});
    // The session's sale list holds only the active product; the full list holds both.
    QCOMPARE(ids(m_session->products), QStringList({QStringLiteral("P-a")}));
    QCOMPARE(m_session->allProducts.size(), 2);
    QCOMPARE(searchChanged.size(), 1);

    // The same ids with a new title still reach the product page.
    Product renamed = product(QStringLiteral("P-a"), 2);
    renamed.title = QStringLiteral("Renamed");
    addProducts({renamed, product(QStringLiteral("P-off"), 1, false)});
    // The second call stores the same two ids, yet the signal fires again and the query value
    // carries the new title, so an unchanged id set does not hold back the refresh.
    QCOMPARE(searchChanged.size(), 2);
    QCOMPARE(m_session->searchQuery.value().last().title, QStringLiteral("Renamed"));

    Product added = product(QStringLiteral("P-b"), 0);
    QVERIFY(QCoro::waitFor(m_products->addProduct(added)).isSuccess());
    // P-b leads because it is the newer product; the inactive P-off stays out.
    QCOMPARE(ids(m_session->products), QStringList({QStringLiteral("P-b"), QStringLiteral("P-a")}));
    QCOMPARE(m_session->allProducts.size(), 2); // addProduct refreshes the sale list only
}

void TestStores::ticketRanges()
{
    // A whole local day, with the end at its last millisecond.
    const QDateTime start(QDate(2024, 5, 1), QTime(0, 0), Qt::LocalTime);
    const QDateTime end(QDate(2024, 5, 1), QTime(23, 59, 59, 999), Qt::LocalTime);
    // T-2 is 1.5 s before start, beyond the one-second widening, so it is outside. T-5 is 0.9 s
    // after end, within the widening, so it is inside. T-4 is cancelled but falls inside the
    // range.
    addTickets({ticket(QStringLiteral("T-3"), OperationType::sell, {}, start),
                ticket(QStringLiteral("T-1"), OperationType::sell, {}, end),
                ticket(QStringLiteral("T-2"), OperationType::sell, {}, start.addMSecs(-1500)),
                ticket(QStringLiteral("T-4"), OperationType::sell, {}, start.addSecs(3600),
                       QStringLiteral("ali"), true),
                ticket(QStringLiteral("T-5"), OperationType::buy, {}, end.addMSecs(900))});
    // Both bounds count, widened by a second; newest first.
    QCOMPARE(ids(*m_tickets->getTicketsBetween(start, end)),
             QStringList({QStringLiteral("T-5"), QStringLiteral("T-1"), QStringLiteral("T-4"),
                          QStringLiteral("T-3")}));
    // The active variant drops the cancelled T-4 and keeps the same order.
    QCOMPARE(ids(*m_tickets->getActiveTicketsBetween(start, end)),
             QStringList({QStringLiteral("T-5"), QStringLiteral("T-1"), QStringLiteral("T-3")}));
    // Box order: ids ascending as texts, cancelled ones left out.
    QCOMPARE(ids(*m_tickets->getAllActiveTickets()),
             QStringList({QStringLiteral("T-1"), QStringLiteral("T-2"), QStringLiteral("T-3"),
                          QStringLiteral("T-5")}));

    // Storing a ticket again under its id leaves one ticket, the later one.
    Ticket again = ticket(QStringLiteral("T-3"), OperationType::sell, {}, start);
    again.isDeleted = true;
    // This cancelled copy replaces the stored T-3, so the range holds T-3 once and the active list
    // loses it.
    QVERIFY(QCoro::waitFor(m_tickets->addTicket(again)).isSuccess());
    QCOMPARE(ids(*m_tickets->getTicketsBetween(start, end)).count(QStringLiteral("T-3")), 1);
    QVERIFY(!ids(*m_tickets->getAllActiveTickets()).contains(QStringLiteral("T-3")));
}

void TestStores::preparedTimeIndex_data()
{
    // Each row names the step run between prepareTimeIndex and the final range queries; every path
    // must still end with exactly the expected ids.
    QTest::addColumn<QString>("next");
    // What comes after the index was asked for, before the first range query.
    QTest::newRow("query") << QStringLiteral("query");
    QTest::newRow("sale stored") << QStringLiteral("sale");
    QTest::newRow("sale started, not awaited") << QStringLiteral("started sale");
    QTest::newRow("boxes closed and opened") << QStringLiteral("reopen");
    QTest::newRow("asked again while a write is under way") << QStringLiteral("pending write");
}

void TestStores::preparedTimeIndex()
{
    QFETCH(QString, next);
    // Enough tickets that the build is still running when the next step comes.
    QList<Ticket> stored;
    // 20000 tickets a minute apart going back from base span 20000 min = 333 h 20 min, about 13.9
    // days, all inside the 30-day window checked at the end. Ids are padded to five digits so text
    // order follows the loop index.
    for (int index = 0; index < 20000; ++index)
        stored.append(ticket(QStringLiteral("T-%1").arg(index, 5, 10, QLatin1Char('0')),
                             OperationType::sell, {}, base.addSecs(-60 * index)));
    addTickets(stored);
    const Ticket sale = ticket(QStringLiteral("T-new"), OperationType::sell, {}, base.addSecs(30));
    // Only T-00000 (at base) and T-00001 (60 s earlier) fall in the window base-61 s to base+60 s.
    // T-00002, 120 s before base, stays outside even after the one-second widening.
    QStringList expected {QStringLiteral("T-00000"), QStringLiteral("T-00001")};

    m_tickets->prepareTimeIndex();
    if (next == u"sale") {
        QVERIFY(QCoro::waitFor(m_tickets->addTicket(sale)).isSuccess());
        // The sale, 30 s after base, lands inside the window as the newest ticket, so it leads the
        // expected list.
        expected.prepend(sale.id);
    } else if (next == u"started sale") {
        auto storing = m_tickets->addTicket(sale);
        // Not stored yet: the query sees the box as it is.
        QCOMPARE(ids(*m_tickets->getActiveTicketsBetween(base.addSecs(-61), base.addSecs(60))),
                 expected);
        QVERIFY(QCoro::waitFor(storing).isSuccess());
        expected.prepend(sale.id);
    } else if (next == u"reopen") {
        // The close result is not checked; only the reopen must succeed, and this branch adds no
        // sale.
        QCoro::waitFor(closeUserBoxes(*m_boxes, m_session->boxPrefix));
        QVERIFY(QCoro::waitFor(openUserBoxes(*m_boxes, m_session->boxPrefix)).isSuccess());
    } else if (next == u"pending write") {
        auto storing = m_tickets->addTicket(sale);
        // A second prepare request while the sale write is still pending; the awaited sale must
        // still appear in the range query.
        m_tickets->prepareTimeIndex();
        QVERIFY(QCoro::waitFor(storing).isSuccess());
        expected.prepend(sale.id);
    }
    QCOMPARE(ids(*m_tickets->getActiveTicketsBetween(base.addSecs(-61), base.addSecs(60))),
             expected);
    // expected.size() - 2 is 1 when the sale was stored and 0 otherwise, so the wide range must
    // hold all 20000 tickets plus the sale if there was one.
    QCOMPARE(m_tickets->getTicketsBetween(base.addDays(-30), base.addDays(1))->size(),
             stored.size() + (expected.size() - 2));
}

void TestStores::ticketsBySeller()
{
    // T-2's seller differs from T-1's only in letter case, T-3 is cancelled, and T-4 is a buy by
    // another seller.
    addTickets(
        {ticket(QStringLiteral("T-1"), OperationType::sell, {}, base, QStringLiteral("ann")),
         ticket(QStringLiteral("T-2"), OperationType::sell, {}, base, QStringLiteral("Ann")),
         ticket(QStringLiteral("T-3"), OperationType::sell, {}, base, QStringLiteral("ann"), true),
         ticket(QStringLiteral("T-4"), OperationType::buy, {}, base, QStringLiteral("owner"))});
    UserProject ann;
    ann.userEmail = QStringLiteral("ann@shop.test");
    // The membership's id and e-mail both differ from the tickets' seller field, yet T-1 is
    // matched; T-2 is not, so the match is case-sensitive.
    ann.userId = QStringLiteral("uid-of-ann");
    const auto all = m_tickets->getAllActiveTickets();
    QCOMPARE(all->size(), 3); // the administrator sees everyone's
    QCOMPARE(ids(getActiveTicketsForUser(ann, *all)), QStringList({QStringLiteral("T-1")}));

    // A cashier sees only their own active tickets.
    m_session->currentMembership = ann;
    // getAllActiveTickets uses the membership current at call time, so swapping it changes the
    // result without rebuilding the store.
    QCOMPARE(ids(*m_tickets->getAllActiveTickets()), QStringList({QStringLiteral("T-1")}));
}

void TestStores::lowStockNotice()
{
    // The translator's texts are compared with the English localization below, so after loading it
    // must give those same strings.
    Translator translator(*m_session);
    QVERIFY(translator.loadLoginTrans());
    const auto english = AppLocalizations::load(QStringLiteral("en"));

    addProducts({product(QStringLiteral("P-a"), 1)});
    addTickets({ticket(QStringLiteral("T-1"), OperationType::buy, {{QStringLiteral("P-a"), 9}})});
    // 9 bought puts P-a above the low line, so the call succeeds and carries no notice.
    auto notice = m_tickets->checkLowStock(translator);
    QVERIFY(notice);
    QVERIFY(!notice->has_value());

    // The three new active products have no tickets and so are low at 0; the inactive P-e is not
    // counted, which gives the 3 in the message.
    addProducts({product(QStringLiteral("P-b"), 1), product(QStringLiteral("P-c"), 1),
                 product(QStringLiteral("P-d"), 1), product(QStringLiteral("P-e"), 1, false)});
    notice = m_tickets->checkLowStock(translator);
    QVERIFY(notice && notice->has_value());
    const Notice &shown = **notice;
    QCOMPARE(shown.title, english->t(AppStrings::Low_stock, std::nullopt) + QStringLiteral(" : "));
    QCOMPARE(shown.message,
             QStringLiteral("3 ") + english->t(AppStrings::Products_low_stock, std::nullopt));
    QCOMPARE(shown.durationMs, 4000);
    // The background holds one colour for each value of the pick flag.
    QCOMPARE(shown.background.pick(true), QColor(0x93, 0x64, 0x0D));
    QCOMPARE(shown.background.pick(false), QColor(0xF4, 0x8F, 0x50));
}

void TestStores::closedBoxesFail()
{
    // The close result is ignored; after it, each read below must return an error and each write
    // must report failure.
    QCoro::waitFor(closeUserBoxes(*m_boxes, m_session->boxPrefix));
    QVERIFY(!m_products->getAllProducts());
    QVERIFY(!m_tickets->getAllActiveTickets());
    QVERIFY(!QCoro::waitFor(
                 m_tickets->addTicket(ticket(QStringLiteral("T-1"), OperationType::sell, {})))
                 .isSuccess());
    QVERIFY(!QCoro::waitFor(m_products->addProduct(product(QStringLiteral("P-1"), 0))).isSuccess());
}

QTEST_GUILESS_MAIN(TestStores)
#include "tst_stores.moc"
