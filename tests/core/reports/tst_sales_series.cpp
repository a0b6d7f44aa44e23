/*
 * Tests the sales-report pipeline end to end: ticketsToSpots turns tickets into per-hour or
 * per-day points, generate fills DashboardData from a ticket source for a selection and period and
 * may split it into per-member groups, buildGraph(s) and generateColors turn that into lines,
 * colours and formatted totals, and loadSummary adds up counts. Tickets are built in memory from
 * TicketOutline rows and fed through ListTicketSource, or through a real TicketStore in a
 * temporary directory. initTestCase pins the process zone to Europe/Paris before any data function
 * runs, so local-time buckets and the UTC and autumn rows resolve the same way on every machine.
 * cleanupTestCase restores the zone.
 */
#include "prefs/preferences_store.h"
#include "reports/sales_series.h"
#include "reports/sales_summary.h"
#include "reports/series_colors.h"
#include "reports/ticket_source.h"
#include "session/clock.h"
#include "session/session.h"
#include "store/box_store.h"
#include "store/product_store.h"
#include "store/ticket_store.h"
#include "store/user_boxes.h"

#include <QCoroTask>
#include <QTemporaryDir>
#include <QTest>

#include <ctime>

using namespace Tillbook;
using namespace Qt::StringLiterals;

namespace {

// Unit passed to buildGraph(s); the expected totals show it after the number and a space, as in
// "0.00 DH".
const QString dh = QStringLiteral("DH");

// Local time in 2024, so rows state only month, day and clock time; initTestCase has already set
// TZ, so this is Paris wall-clock time.
QDateTime at(int month, int day, int hour, int minute, int second = 0, int milliseconds = 0)
{
    return QDateTime(QDate(2024, month, day), QTime(hour, minute, second, milliseconds),
                     Qt::LocalTime);
}

// Field order matters for the brace rows below; every field after when has a default, so a row may
// stop at any point: a sale of 0 by "ali" that is not cancelled.
struct TicketOutline
{
    QString id;
    QDateTime when;
    OperationType type = OperationType::sell;
    double price = 0;
    double profit = 0;
    QString seller = QStringLiteral("ali");
    bool cancelled = false;
};

// One item line of quantity 1 at outline.price, so totalPrice equals the item price and
// totalProfit is taken as given, with no link to the item.
Ticket makeTicket(const TicketOutline &outline)
{
    Ticket ticket;
    ticket.id = outline.id;
    ticket.dateTime = outline.when;
    ticket.operationType = outline.type;
    ticket.items = {TicketItem {QStringLiteral("P-1"), QStringLiteral("piece"),
                                QStringLiteral("Tea"), outline.price, 1}};
    ticket.totalPrice = outline.price;
    ticket.totalProfit = outline.profit;
    ticket.userId = outline.seller;
    // updatedAt is stored in UTC while dateTime keeps the local time.
    ticket.updatedAt = outline.when.toUTC();
    // The tests use isDeleted as the cancelled flag: such tickets must count in no point and no
    // total.
    ticket.isDeleted = outline.cancelled;
    return ticket;
}

// Keeps the outline order, which is the order tickets are handed to a source.
QList<Ticket> makeTickets(const QList<TicketOutline> &outlines)
{
    QList<Ticket> tickets;
    for (const TicketOutline &outline : outlines)
        tickets.append(makeTicket(outline));
    return tickets;
}

// Keeps the order, so comparisons of ids also check ordering, which the expectations give as
// newest first.
QStringList ids(const QList<Ticket> &tickets)
{
    QStringList result;
    for (const Ticket &ticket : tickets)
        result.append(ticket.id);
    return result;
}

// Rows list only buckets with a value, so a bucket whose value sums to exactly zero looks the same
// here as an untouched one.
QList<QPointF> nonZero(const QList<QPointF> &spots)
{
    QList<QPointF> result;
    for (const QPointF &spot : spots) {
        if (spot.y() != 0.0)
            result.append(spot);
    }
    return result;
}

// Builds a membership in project "shop" whose id is "M-" followed by the address.
UserProject member(const QString &email, bool isAdmin = false)
{
    UserProject made;
    made.id = QStringLiteral("M-") + email;
    made.userEmail = email;
    made.projectId = QStringLiteral("shop");
    made.isAdmin = isAdmin;
    return made;
}

// ISO day strings in a row, e.g. days(13 May, 3) gives 2024-05-13, 2024-05-14 and 2024-05-15.
QStringList days(const QDate &first, int count)
{
    QStringList list;
    for (int index = 0; index < count; ++index)
        list.append(first.addDays(index).toString(Qt::ISODate));
    return list;
}

// Runs from the start of the first day to one second before the start of the day after the last;
// for (13 May, 3) that is 13 May 00:00:00 to 15 May 23:59:59.
AllDateInRange period(const QDate &first, int count)
{
    return {first.startOfDay(), first.addDays(count).startOfDay().addSecs(-1), days(first, count)};
}

} // namespace

namespace Tillbook {

// Read in a failed comparison.
char *toString(const SalesSummary &summary)
{
    // QTest frees the returned text with delete[], so the string has to be a qstrdup copy rather
    // than a pointer into a temporary.
    return qstrdup(QStringLiteral("%1 sales (%2, profit %3), %4 purchases (%5), %6 cancelled")
                       .arg(summary.saleTickets)
                       .arg(summary.sales)
                       .arg(summary.profit)
                       .arg(summary.purchaseTickets)
                       .arg(summary.purchases)
                       .arg(summary.cancelledTickets)
                       .toUtf8()
                       .constData());
}

} // namespace Tillbook

// Each private slot is one test; a slot ending in _data supplies the rows of the slot with the
// same name.
class TestSalesSeries : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void spots_data();
    void spots();
    void labels();
    void graphsWithoutData();
    void separatedByCashier();
    void separatedWithoutGroups();
    void sameSellerNameInTwoGroups();
    void colours();
    void selection_data();
    void selection();
    void generateOverTheStore();
    void listSourceKeepsTheStoreRule();
    void summary_data();
    void summary();

private:
    // TZ as it was before the test; empty means it was unset.
    QByteArray m_previousZone;
};

void TestSalesSeries::initTestCase()
{
    // Saved before initTestCase changes the zone, so cleanupTestCase can put it back.
    m_previousZone = qgetenv("TZ");
    ManualClock::setProcessTimeZone("Europe/Paris");
}

void TestSalesSeries::cleanupTestCase()
{
    // Unset TZ and call tzset so the C library goes back to the system zone instead of keeping
    // Paris.
    if (m_previousZone.isEmpty()) {
        qunsetenv("TZ");
        ::tzset();
    } else {
        ManualClock::setProcessTimeZone(m_previousZone);
    }
}

// pointCount is the number of buckets plus one leading point at x=0: 25 for a single day (24
// hours), or days plus one for several days.
void TestSalesSeries::spots_data()
{
    QTest::addColumn<QList<Ticket>>("tickets");
    QTest::addColumn<GraphType>("type");
    QTest::addColumn<QStringList>("days");
    QTest::addColumn<int>("pointCount");
    QTest::addColumn<QList<QPointF>>("nonZeroPoints");
    QTest::addColumn<double>("total");

    const QStringList today = {QStringLiteral("2024-05-15")};
    const QStringList threeDays = days(QDate(2024, 5, 13), 3);
    const QList<Ticket> morning
        = makeTickets({{QStringLiteral("T-1"), at(5, 15, 9, 15), OperationType::sell, 20.0, 6.0},
                       {QStringLiteral("T-2"), at(5, 15, 9, 40), OperationType::sell, 5.5, 1.5}});
    // Both sales fall in hour 9, which is point x=10 because x=0 is the leading point; 20 + 5.5 =
    // 25.5.
    QTest::newRow("today, sales at 09:15 and 09:40")
        << morning << GraphType::sell << today << 25 << QList<QPointF> {{10, 25.5}} << 25.5;
    // The ticket graph counts tickets instead of summing prices: two tickets give 2.
    QTest::newRow("today, the ticket count")
        << morning << GraphType::ticket << today << 25 << QList<QPointF> {{10, 2}} << 2.0;

    // T-2 is a cancelled sale and T-3 a cancelled purchase, so only T-1, a sale on 15 May (third
    // day, x=3), may show.
    const QList<Ticket> withCancelled
        = makeTickets({{QStringLiteral("T-1"), at(5, 15, 9, 0), OperationType::sell, 10.0, 2.0},
                       {QStringLiteral("T-2"), at(5, 15, 11, 0), OperationType::sell, 4.0, 1.0,
                        QStringLiteral("ali"), true},
                       {QStringLiteral("T-3"), at(5, 14, 8, 0), OperationType::buy, 30.0, 0.0,
                        QStringLiteral("ali"), true}});
    // weight is what T-1 adds to each graph: its price to sales, its profit to profit, one to
    // tickets, and nothing to purchases, which then expects no points and a total of 0.
    for (const GraphType type :
         {GraphType::sell, GraphType::buy, GraphType::profit, GraphType::ticket}) {
        const double weight = type == GraphType::sell ? 10.0
            : type == GraphType::profit               ? 2.0
            : type == GraphType::ticket               ? 1.0
                                                      : 0.0;
        const QList<QPointF> expected
            = weight == 0.0 ? QList<QPointF>() : QList<QPointF> {{3, weight}};
        QTest::addRow("a cancelled ticket counts nowhere: %s", qPrintable(enumName(type)))
            << withCancelled << type << threeDays << 4 << expected << weight;
    }

    // One sale on 13 May (x=1) with profit 0: sales and tickets get a point, while profit only
    // gets zeros.
    const QList<Ticket> zeroProfit
        = makeTickets({{QStringLiteral("T-1"), at(5, 13, 12, 0), OperationType::sell, 8.0, 0.0}});
    QTest::newRow("a sale without profit: sales")
        << zeroProfit << GraphType::sell << threeDays << 4 << QList<QPointF> {{1, 8}} << 8.0;
    QTest::newRow("a sale without profit: profit")
        << zeroProfit << GraphType::profit << threeDays << 4 << QList<QPointF>() << 0.0;
    QTest::newRow("a sale without profit: tickets")
        << zeroProfit << GraphType::ticket << threeDays << 4 << QList<QPointF> {{1, 1}} << 1.0;

    // The ticket graph counts purchases too: a purchase on 14 May gives x=2 both in purchases and
    // in tickets, and nothing in sales.
    const QList<Ticket> purchase
        = makeTickets({{QStringLiteral("T-1"), at(5, 14, 12, 0), OperationType::buy, 40.0, 0.0}});
    QTest::newRow("a purchase: purchases")
        << purchase << GraphType::buy << threeDays << 4 << QList<QPointF> {{2, 40}} << 40.0;
    QTest::newRow("a purchase: sales")
        << purchase << GraphType::sell << threeDays << 4 << QList<QPointF>() << 0.0;
    QTest::newRow("a purchase: tickets")
        << purchase << GraphType::ticket << threeDays << 4 << QList<QPointF> {{2, 1}} << 1.0;

    const QList<Ticket> loss
        = makeTickets({{QStringLiteral("T-1"), at(5, 15, 12, 0), OperationType::sell, 8.0, -3.0}});
    // Negative profit is kept as is, not clamped: -3 at x=3 and a total of -3.
    QTest::newRow("a sale at a loss goes below zero")
        << loss << GraphType::profit << threeDays << 4 << QList<QPointF> {{3, -3}} << -3.0;

    // The store keeps a ticket stamped less than a second before the first day.
    const QList<Ticket> justBefore = makeTickets(
        {{QStringLiteral("T-1"), at(5, 12, 23, 59, 59, 500), OperationType::sell, 9.0, 1.0}});
    // In the daily view the ticket at 12 May 23:59:59.500 falls in no day bucket, yet its 9 is
    // still in the total.
    QTest::newRow("just before the first day: in the total, on no day")
        << justBefore << GraphType::sell << threeDays << 4 << QList<QPointF>() << 9.0;
    // In the hourly view the same ticket adds neither a point nor to the total, so the two views
    // treat it differently.
    QTest::newRow("just before the only day: counted nowhere per hour")
        << justBefore << GraphType::sell << QStringList {QStringLiteral("2024-05-13")} << 25
        << QList<QPointF>() << 0.0;

    // Read from a cloud document: 22:30 UTC is 00:30 the next day in Paris.
    Ticket utc = makeTicket({QStringLiteral("T-1"), {}, OperationType::sell, 7.0, 1.0});
    // Given in UTC; in May Paris is at +02:00, so 22:30 UTC on 14 May becomes 00:30 on 15 May.
    utc.dateTime = QDateTime(QDate(2024, 5, 14), QTime(22, 30), Qt::UTC);
    // Over 14 and 15 May the sale lands on the second day, x=2.
    QTest::newRow("a UTC date-time falls on its local day")
        << QList<Ticket> {utc} << GraphType::sell << days(QDate(2024, 5, 14), 2) << 3
        << QList<QPointF> {{2, 7}} << 7.0;
    // Viewed hourly on 15 May it lands in hour 0, which is x=1.
    QTest::newRow("a UTC date-time falls in its local hour")
        << QList<Ticket> {utc} << GraphType::sell << today << 25 << QList<QPointF> {{1, 7}} << 7.0;

    // 02:30 happens twice on 27 October 2024 in Paris: once at +02:00, once at +01:00.
    const QDateTime firstPass = QDateTime(QDate(2024, 10, 27), QTime(0, 30), Qt::UTC);
    const QList<Ticket> repeatedHour = makeTickets(
        {{QStringLiteral("T-1"), firstPass.toLocalTime(), OperationType::sell, 3.0, 1.0},
         {QStringLiteral("T-2"), firstPass.addSecs(3600).toLocalTime(), OperationType::sell, 4.0,
          1.0}});
    // Both tickets land in the one hour-2 bucket (x=3), giving 3 + 4 = 7: buckets follow the local
    // clock hour, not elapsed time.
    QTest::newRow("the hour repeated in autumn")
        << repeatedHour << GraphType::sell << QStringList {QStringLiteral("2024-10-27")} << 25
        << QList<QPointF> {{3, 7}} << 7.0;
}

// Besides the values, every row checks the shape: one label per point, a leading (0, 0), and x
// running 0, 1, 2 and so on.
void TestSalesSeries::spots()
{
    QFETCH(QList<Ticket>, tickets);
    QFETCH(GraphType, type);
    QFETCH(QStringList, days);
    QFETCH(int, pointCount);
    QFETCH(QList<QPointF>, nonZeroPoints);
    QFETCH(double, total);

    const SpotsResult result = ticketsToSpots(tickets, type, days);
    QCOMPARE(result.spots.size(), pointCount);
    QCOMPARE(result.labels.size(), pointCount);
    QCOMPARE(result.spots.constFirst(), QPointF(0, 0));
    for (qsizetype x = 0; x < result.spots.size(); ++x)
        QCOMPARE(result.spots.at(x).x(), double(x));
    QCOMPARE(nonZero(result.spots), nonZeroPoints);
    QCOMPARE(result.total, total);
}

// Hourly labels are an empty one followed by "00" to "23"; daily labels are an empty one followed
// by dd/MM, which carries on across the new year.
void TestSalesSeries::labels()
{
    QStringList hours = {QString()};
    for (int hour = 0; hour < 24; ++hour)
        hours.append(QString::number(hour).rightJustified(2, QLatin1Char('0')));
    QCOMPARE(ticketsToSpots({}, GraphType::sell, {QStringLiteral("2024-05-15")}).labels, hours);
    QCOMPARE(ticketsToSpots({}, GraphType::sell, days(QDate(2024, 12, 30), 3)).labels,
             (QStringList {QString(), QStringLiteral("30/12"), QStringLiteral("31/12"),
                           QStringLiteral("01/01")}));
}

// With the clock at 15 May 10:00 the starting data selects everyone over seven days, and with no
// tickets every graph is empty.
void TestSalesSeries::graphsWithoutData()
{
    ManualClock clock(at(5, 15, 10, 0));
    DashboardData data = startingDashboardData(clock);
    QCOMPARE(data.userSelection, QStringLiteral("All"));
    QCOMPARE(data.period.days.size(), 7);
    const QList<SalesGraph> graphs = buildGraphs(data, true, dh);
    QCOMPARE(graphs.size(), 4);
    const QStringList totals = {QStringLiteral("0.00 DH"), QStringLiteral("0.00 DH"),
                                QStringLiteral("0.00 DH"), QStringLiteral("0")};
    for (qsizetype kind = 0; kind < graphs.size(); ++kind) {
        const SalesGraph &graph = graphs.at(kind);
        // Graphs come back in GraphType order; the fourth one is the ticket count, whose total is
        // a plain "0" while the money totals have two decimals and the unit.
        QCOMPARE(graph.type, GraphType(kind));
        QVERIFY(graph.empty);
        QCOMPARE(graph.lines.size(), 1);
        QVERIFY(graph.lines.constFirst().spots.spots.isEmpty());
        QVERIFY(graph.labels.isEmpty());
        QCOMPARE(graph.totals, (QList<ShownTotal> {{totals.at(kind), std::nullopt}}));
    }

    // Purchases only: the sales line is all zeros, so the sales graph still shows no data.
    data.tickets
        = makeTickets({{QStringLiteral("T-1"), at(5, 14, 12, 0), OperationType::buy, 12.345, 0.0}});
    // A purchase alone leaves the sales graph marked empty, even though it now holds 8 points and
    // 8 labels (7 days plus one).
    const SalesGraph sales = buildGraph(data, GraphType::sell, true, dh);
    QVERIFY(sales.empty);
    QCOMPARE(sales.lines.constFirst().spots.spots.size(), 8);
    QCOMPARE(sales.labels.size(), 8);
    const SalesGraph purchases = buildGraph(data, GraphType::buy, true, dh);
    QVERIFY(!purchases.empty);
    // The total is rounded to two decimals: 12.345 shows as 12.35.
    QCOMPARE(purchases.totals.constFirst().text, QStringLiteral("12.35 DH"));
}

// Seller names come from the part of a member address before the at sign; the owner is the current
// member and the other three are listed members.
void TestSalesSeries::separatedByCashier()
{
    Session session;
    session.currentMembership = member(QStringLiteral("owner@shop.test"), true);
    session.otherUserData
        = {member(QStringLiteral("sara@shop.test")), member(QStringLiteral("ali@shop.test")),
           member(QStringLiteral("omar@shop.test"))};
    const ListTicketSource source(
        makeTickets({{QStringLiteral("T-1"), at(5, 13, 9, 0), OperationType::sell, 10.0, 2.0},
                     {QStringLiteral("T-2"), at(5, 14, 9, 0), OperationType::sell, 7.5, 1.25,
                      QStringLiteral("sara")},
                     {QStringLiteral("T-3"), at(5, 15, 9, 0), OperationType::buy, 20.0, 0.0,
                      QStringLiteral("sara")},
                     {QStringLiteral("T-4"), at(5, 15, 10, 0), OperationType::sell, 99.0, 9.0,
                      QStringLiteral("omar"), true},
                     // Seller names match exactly: "Sara" is not sara.
                     {QStringLiteral("T-5"), at(5, 15, 11, 0), OperationType::sell, 5.0, 1.0,
                      QStringLiteral("Sara")}}));
    DashboardData data;
    data.userSelection = DashboardData::allSeparate;
    data.period = period(QDate(2024, 5, 13), 3);
    // generate fills data from the source for the selection and period and reports success or
    // failure.
    QVERIFY(generate(data, source, session).isSuccess());

    // In the order of the member list: the owner and omar (cancelled only) get no group.
    QVERIFY(data.separated);
    QCOMPARE(data.groups.size(), 2);
    QCOMPARE(data.groups.at(0).member.userEmail, QStringLiteral("sara@shop.test"));
    // sara's group holds her purchase and her sale, newest first; T-5 by "Sara" matches no one.
    QCOMPARE(ids(data.groups.at(0).tickets), (QStringList {u"T-3"_s, u"T-2"_s}));
    QCOMPARE(data.groups.at(1).member.userEmail, QStringLiteral("ali@shop.test"));

    // Passing false instead of true changes the palette, as colours() shows, but not the values.
    const QList<SalesGraph> graphs = buildGraphs(data, false, dh);
    for (const SalesGraph &graph : graphs) {
        QCOMPARE(graph.lines.size(), 2);
        // Each line takes the colour of its group index, and each group's total takes that same
        // colour.
        QCOMPARE(graph.lines.at(0).color, QColor::fromRgba(0xFFD84315));
        QCOMPARE(graph.lines.at(1).color, QColor::fromRgba(0xFF00838F));
        QCOMPARE(graph.lines.at(0).member->userEmail, QStringLiteral("sara@shop.test"));
        QCOMPARE(graph.labels.size(), 4);
        QCOMPARE(graph.totals.size(), 2);
        QCOMPARE(graph.totals.at(1).color, graph.lines.at(1).color);
    }
    // Totals follow group order: sara's sale of 7.50 first, ali's 10.00 second; ali has no
    // purchase, so his purchase total is 0.00.
    QCOMPARE(graphs.at(0).totals.at(0).text, QStringLiteral("7.50 DH"));
    QCOMPARE(graphs.at(0).totals.at(1).text, QStringLiteral("10.00 DH"));
    QCOMPARE(graphs.at(1).totals.at(1).text, QStringLiteral("0.00 DH"));
    // sara's ticket count is 2 because the ticket graph counts her purchase as well as her sale.
    QCOMPARE(graphs.at(3).totals.at(0).text, QStringLiteral("2"));
    // sara's profit of 1.25 falls on 14 May, the second day, x=2.
    QCOMPARE(nonZero(graphs.at(2).lines.at(0).spots.spots), (QList<QPointF> {{2, 1.25}}));
    QVERIFY(!graphs.at(1).empty); // sara's purchase
}

// A split view with no groups gives graphs with no lines at all, and a single total without a
// colour.
void TestSalesSeries::separatedWithoutGroups()
{
    DashboardData data;
    data.separated = true;
    data.period = period(QDate(2024, 5, 13), 3);
    const QList<SalesGraph> graphs = buildGraphs(data, true, QStringLiteral("€"));
    // This empty money total is written as "0 €", without the two decimals used in the non-split
    // empty case.
    QCOMPARE(graphs.at(0).totals, (QList<ShownTotal> {{QStringLiteral("0 €"), std::nullopt}}));
    QCOMPARE(graphs.at(3).totals, (QList<ShownTotal> {{QStringLiteral("0"), std::nullopt}}));
    for (const SalesGraph &graph : graphs) {
        QVERIFY(graph.empty);
        QVERIFY(graph.lines.isEmpty());
    }
}

// Tickets record only the part of the address before the at sign.
void TestSalesSeries::sameSellerNameInTwoGroups()
{
    // No current member is set here; both listed members reduce to the seller name "ali".
    Session session;
    session.otherUserData
        = {member(QStringLiteral("ali@shop.test")), member(QStringLiteral("ali@home.test"))};
    const ListTicketSource source(
        makeTickets({{QStringLiteral("T-1"), at(5, 13, 9, 0), OperationType::sell, 10.0, 2.0},
                     {QStringLiteral("T-2"), at(5, 13, 10, 0), OperationType::sell, 4.0, 1.0}}));
    DashboardData data;
    data.userSelection = DashboardData::allSeparate;
    data.period = period(QDate(2024, 5, 13), 1);
    // Every ticket has the default seller "ali", so each of the two groups gets both tickets,
    // newest first.
    QVERIFY(generate(data, source, session).isSuccess());
    QCOMPARE(data.groups.size(), 2);
    for (const UserAndTicket &group : std::as_const(data.groups))
        QCOMPARE(ids(group.tickets), (QStringList {u"T-2"_s, u"T-1"_s}));
}

// Colours are looked up by graph name and a palette flag; an unknown name such as "sales" gives an
// empty list.
void TestSalesSeries::colours()
{
    DashboardData data;
    QCOMPARE(generateColors(u"profit", data, true), QList<QColor> {QColor::fromRgba(0xFFD89F8F)});
    QCOMPARE(generateColors(u"buy", data, false), QList<QColor> {QColor::fromRgba(0xFF00838F)});
    QCOMPARE(generateColors(u"ticket", data, true), QList<QColor> {QColor::fromRgba(0xFF9771FB)});
    QVERIFY(generateColors(u"sales", data, true).isEmpty());

    // Group i has colour i in every graph; past the 19 colours the palette starts over.
    data.separated = true;
    // Only the number of groups matters for the colours, so 21 default groups are enough.
    data.groups.resize(21);
    const QList<QColor> colors = generateColors(u"sell", data, true);
    QCOMPARE(colors, generateColors(u"ticket", data, true));
    QCOMPARE(colors.size(), 21);
    QCOMPARE(colors.at(18), QColor::fromRgba(0xFF646EAA));
    // Index 19 wraps to palette slot 0 and index 20 to slot 1, and sell and ticket give the same
    // list.
    QCOMPARE(colors.at(19), colors.at(0));
    QCOMPARE(colors.at(20), QColor::fromRgba(0xFF48F0FF));
    QCOMPARE(generateColors(u"sell", data, false).at(18), QColor::fromRgba(0xFF303F9F));
}

// "All" keeps every active ticket, newest first, including the purchase T-5 and T-4 by a seller
// who is not a member; T-6 is cancelled and left out.
void TestSalesSeries::selection_data()
{
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("everyone") << QStringLiteral("All")
                              << QStringList {u"T-5"_s, u"T-4"_s, u"T-3"_s, u"T-2"_s, u"T-1"_s};
    // The current member is matched by exact address, so a change of case finds nothing.
    QTest::newRow("the current member")
        << QStringLiteral("owner@shop.test") << QStringList {u"T-1"_s};
    QTest::newRow("the current member, other case")
        << QStringLiteral("OWNER@shop.test") << QStringList();
    // The member list holds "Ali@Shop.test": the seller name is "Ali", not "ali".
    QTest::newRow("another member, case ignored")
        << QStringLiteral("ali@SHOP.test") << QStringList {u"T-3"_s};
    // sara's cancelled T-6 is left out, so only her purchase remains.
    QTest::newRow("another member") << QStringLiteral("sara@shop.test") << QStringList {u"T-5"_s};
    QTest::newRow("no such member") << QStringLiteral("nobody@shop.test") << QStringList();
}

// A single selection never splits the data: there are no groups, and the tickets sit directly in
// data.tickets.
void TestSalesSeries::selection()
{
    QFETCH(QString, selection);
    QFETCH(QStringList, expected);
    Session session;
    session.currentMembership = member(QStringLiteral("owner@shop.test"), true);
    session.otherUserData
        = {member(QStringLiteral("sara@shop.test")), member(QStringLiteral("Ali@Shop.test"))};
    const ListTicketSource source(
        makeTickets({{QStringLiteral("T-1"), at(5, 13, 9, 0), OperationType::sell, 1, 0,
                      QStringLiteral("owner")},
                     {QStringLiteral("T-2"), at(5, 13, 10, 0), OperationType::sell, 1, 0,
                      QStringLiteral("ali")},
                     {QStringLiteral("T-3"), at(5, 13, 11, 0), OperationType::sell, 1, 0,
                      QStringLiteral("Ali")},
                     {QStringLiteral("T-4"), at(5, 13, 12, 0), OperationType::sell, 1, 0,
                      QStringLiteral("nobody")},
                     {QStringLiteral("T-5"), at(5, 13, 13, 0), OperationType::buy, 1, 0,
                      QStringLiteral("sara")},
                     {QStringLiteral("T-6"), at(5, 13, 14, 0), OperationType::sell, 1, 0,
                      QStringLiteral("sara"), true}}));
    DashboardData data;
    data.userSelection = selection;
    data.period = period(QDate(2024, 5, 13), 1);
    QVERIFY(generate(data, source, session).isSuccess());
    QVERIFY(!data.separated);
    QVERIFY(data.groups.isEmpty());
    QCOMPARE(ids(data.tickets), expected);
    // No tickets: every graph shows the no-data text.
    if (expected.isEmpty())
        QVERIFY(buildGraph(data, GraphType::ticket, true, dh).empty);
}

// Runs generate over a real TicketStore in a temporary directory, first with its boxes closed and
// then after opening them and adding tickets.
void TestSalesSeries::generateOverTheStore()
{
    QTemporaryDir directory;
    Session session;
    session.boxPrefix = QStringLiteral("uid_shop");
    session.currentMembership = member(QStringLiteral("ali@shop.test"), true);
    PreferencesStore preferences(directory.filePath(QStringLiteral("preferences.json")));
    BoxStore boxes(directory.filePath(QStringLiteral("boxes")));
    ProductStore products(boxes, preferences, session);
    TicketStore store(boxes, products, session);
    const StoreTicketSource source(store);
    ManualClock clock(at(5, 15, 10, 0));
    // The clock at 15 May 10:00 gives a seven-day period ending today.
    DashboardData data = startingDashboardData(clock);

    // Closed box: the failure reaches the caller and nothing stays loaded.
    data.tickets = makeTickets({{QStringLiteral("T-0"), at(5, 15, 8, 0)}});
    QVERIFY(!generate(data, source, session).isSuccess());
    QVERIFY(data.tickets.isEmpty());

    // QCoro::waitFor runs the coroutine to completion so the test can stay synchronous.
    QVERIFY(QCoro::waitFor(openUserBoxes(boxes, session.boxPrefix)).isSuccess());
    auto storing = store.addOrUpdateTickets(makeTickets({
        {QStringLiteral("T-1"), at(5, 8, 23, 59, 58), OperationType::sell, 1000.0, 1.0},
        {QStringLiteral("T-2"), at(5, 8, 23, 59, 59, 500), OperationType::sell, 100.0, 1.0},
        {QStringLiteral("T-3"), at(5, 9, 8, 0), OperationType::sell, 10.0, 1.0},
        {QStringLiteral("T-4"), at(5, 15, 18, 0), OperationType::sell, 1.0, 1.0},
        {QStringLiteral("T-5"), at(5, 15, 9, 0), OperationType::sell, 50.0, 1.0,
         QStringLiteral("ali"), true},
    }));
    QVERIFY(QCoro::waitFor(storing).isSuccess());

    // The period starts at 10:00 six days ago, but whole days are taken: 08:00 that day and
    // 18:00 today count, and so does the ticket half a second before the first day.
    QVERIFY(generate(data, source, session).isSuccess());
    // T-1, two seconds before the first day, is out; T-2, half a second before, is in; T-5 is
    // cancelled.
    QCOMPARE(ids(data.tickets), (QStringList {u"T-4"_s, u"T-3"_s, u"T-2"_s}));
    const SalesGraph sales = buildGraph(data, GraphType::sell, true, dh);
    // T-3 is on the first day (x=1) and T-4 on the seventh (x=7); T-2 is on no day but adds to the
    // total: 100 + 10 + 1 = 111.
    QCOMPARE(nonZero(sales.lines.constFirst().spots.spots), (QList<QPointF> {{1, 10}, {7, 1}}));
    QCOMPARE(sales.totals.constFirst().text, QStringLiteral("111.00 DH"));
}

// The tool's in-memory source answers as the store does, bound for bound.
void TestSalesSeries::listSourceKeepsTheStoreRule()
{
    // Builds the same tickets in both a real store and a ListTicketSource and checks that both
    // return the same ids in the same order.
    QTemporaryDir directory;
    Session session;
    session.boxPrefix = QStringLiteral("uid_shop");
    PreferencesStore preferences(directory.filePath(QStringLiteral("preferences.json")));
    BoxStore boxes(directory.filePath(QStringLiteral("boxes")));
    ProductStore products(boxes, preferences, session);
    TicketStore store(boxes, products, session);
    QVERIFY(QCoro::waitFor(openUserBoxes(boxes, session.boxPrefix)).isSuccess());

    const QDateTime start = at(5, 13, 0, 0);
    const QDateTime end = at(5, 13, 23, 59, 59, 999);
    QList<TicketOutline> outlines;
    // Millisecond offsets around both bounds: T-s rows sit this far after the start, T-e rows this
    // far before the end, so negative offsets land outside the day.
    const QList<qint64> offsets = {-1500, -1000, -999, 0, 1, 3600000};
    for (const qint64 offset : offsets) {
        outlines.append({QStringLiteral("T-s%1").arg(offset), start.addMSecs(offset)});
        outlines.append({QStringLiteral("T-e%1").arg(offset), end.addMSecs(-offset)});
    }
    // T-c is cancelled and T-same shares its timestamp, so the active queries must drop exactly
    // one of two tickets with the same time.
    outlines.append({QStringLiteral("T-c"), start.addSecs(60), OperationType::sell, 1, 0,
                     QStringLiteral("ali"), true});
    outlines.append({QStringLiteral("T-same"), start.addSecs(60)});
    Ticket utc = makeTicket({QStringLiteral("T-utc"), start});
    // T-utc holds its date-time in UTC, so both sources must compare instants rather than local
    // clock fields.
    utc.dateTime = start.addSecs(120).toUTC();
    QList<Ticket> tickets = makeTickets(outlines);
    tickets.append(utc);
    QVERIFY(QCoro::waitFor(store.addOrUpdateTickets(tickets)).isSuccess());
    const ListTicketSource list(tickets);

    const QList<std::pair<QDateTime, QDateTime>> ranges
        = {{start, end}, {start.addSecs(30), start.addSecs(90)}, {end, start}};
    for (const auto &[from, to] : ranges) {
        QCOMPARE(ids(*list.getTicketsBetween(from, to)), ids(*store.getTicketsBetween(from, to)));
        QCOMPARE(ids(*list.getActiveTicketsBetween(from, to)),
                 ids(*store.getActiveTicketsBetween(from, to)));
    }
    const QStringList inDay = ids(*list.getActiveTicketsBetween(start, end));
    // The lower bound lets in a ticket stamped up to 999 ms early but not a full second early,
    // which is why T-2 counted in generateOverTheStore.
    QVERIFY(inDay.contains(QStringLiteral("T-s-999")));
    QVERIFY(!inDay.contains(QStringLiteral("T-s-1000")));
    QVERIFY(!inDay.contains(QStringLiteral("T-c")));
}

// Expected totals for 13 to 15 May: T-7 falls on 16 May and is left out, and T-4 and T-6 are
// cancelled, so they count only as cancelled tickets.
void TestSalesSeries::summary_data()
{
    QTest::addColumn<QString>("selection");
    QTest::addColumn<SalesSummary>("expected");
    QTest::addColumn<QStringList>("members");
    // saleTickets, purchaseTickets, sales, purchases, profit, cancelledTickets
    QTest::newRow("everyone") << QStringLiteral("All") << SalesSummary {3, 1, 37.5, 20, 5.5, 2}
                              << QStringList();
    // Only members with tickets are listed, so ali is not; T-1 by "gone" belongs to no member and
    // drops out: 27.5 in sales and 3.5 in profit.
    QTest::newRow("per cashier, only listed members")
        << QStringLiteral("All_separate") << SalesSummary {2, 1, 27.5, 20, 3.5, 2}
        << QStringList {u"sara@shop.test"_s, u"owner@shop.test"_s};
    // sara alone: her sale, her purchase and her one cancelled ticket, with no member list.
    QTest::newRow("one member") << QStringLiteral("sara@shop.test")
                                << SalesSummary {1, 1, 7.5, 20, 1.5, 1} << QStringList();
    // An unknown address gives an all-zero summary and no members, and loading still succeeds.
    QTest::newRow("no such member")
        << QStringLiteral("nobody@shop.test") << SalesSummary {} << QStringList();
}

void TestSalesSeries::summary()
{
    QFETCH(QString, selection);
    QFETCH(SalesSummary, expected);
    QFETCH(QStringList, members);
    Session session;
    session.currentMembership = member(QStringLiteral("owner@shop.test"), true);
    session.otherUserData
        = {member(QStringLiteral("sara@shop.test")), member(QStringLiteral("ali@shop.test"))};
    const ListTicketSource source(makeTickets({
        {QStringLiteral("T-1"), at(5, 13, 9, 0), OperationType::sell, 10, 2,
         QStringLiteral("gone")},
        {QStringLiteral("T-2"), at(5, 14, 9, 0), OperationType::sell, 7.5, 1.5,
         QStringLiteral("sara")},
        {QStringLiteral("T-3"), at(5, 15, 9, 0), OperationType::buy, 20, 0, QStringLiteral("sara")},
        {QStringLiteral("T-4"), at(5, 15, 10, 0), OperationType::sell, 99, 9,
         QStringLiteral("sara"), true},
        {QStringLiteral("T-5"), at(5, 15, 11, 0), OperationType::sell, 20, 2,
         QStringLiteral("owner")},
        {QStringLiteral("T-6"), at(5, 15, 12, 0), OperationType::buy, 5, 0, QStringLiteral("owner"),
         true},
        {QStringLiteral("T-7"), at(5, 16, 12, 0), OperationType::sell, 500, 50,
         QStringLiteral("owner")},
    }));
    // The period is passed in directly, so no clock is involved here.
    const auto report = loadSummary(source, session, selection, period(QDate(2024, 5, 13), 3));
    QVERIFY(report.ok());
    QCOMPARE(report->overall, expected);
    QStringList listed;
    for (const MemberSummary &entry : report->members)
        listed.append(entry.member.userEmail);
    QCOMPARE(listed, members);
}

// Runs the tests without a GUI application; the .moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestSalesSeries)
#include "tst_sales_series.moc"
