#include "records/feedback.h"
#include "records/iso8601.h"
#include "records/local_instants.h"
#include "records/map_values.h"
#include "records/product.h"
#include "records/project.h"
#include "records/result.h"
#include "records/ticket.h"

#include <QSet>
#include <QTest>

#include <cmath>
#include <ctime>

using namespace Tillbook;

namespace {

// Shared updatedAt value. Every fixture carries it because the product reader refuses a record
// without updatedAt. Round trips put it back in place of the server timestamp marker that toMap
// writes.
const QDateTime updatedAt(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC);

// A product map that Product::fromMap accepts unchanged. Its dateTime ends in Z, so the reader
// keeps that date-time in UTC.
QVariantMap productMap()
{
    return {
        {QStringLiteral("id"), QStringLiteral("P-1714557600000")},
        {QStringLiteral("title"), QStringLiteral("Tomatoes")},
        {QStringLiteral("unit"), QStringLiteral("kg")},
        {QStringLiteral("buyPrice"), 3.0},
        {QStringLiteral("sellPrice"), 5.0},
        {QStringLiteral("barcode"), QStringLiteral("6111234567890")},
        {QStringLiteral("imageUrl"), QString()},
        {QStringLiteral("stock"), 0.0},
        {QStringLiteral("dateTime"), QStringLiteral("2024-05-01T10:00:00.000Z")},
        {QStringLiteral("isActive"), true},
        {QStringLiteral("hasExpiration"), false},
        {QStringLiteral("updatedAt"), updatedAt},
    };
}

// One ticket line whose unitPrice and quantity stay as QVariant, so rows can pass text, null or
// other kinds through the line reader. The unit key is spelled unite, as the TicketItem reader
// expects.
QVariantMap lineMap(const QVariant &unitPrice, const QVariant &quantity)
{
    return {{QStringLiteral("productId"), QStringLiteral("P-1")},
            {QStringLiteral("unite"), QStringLiteral("kg")},
            {QStringLiteral("title"), QStringLiteral("Tomatoes")},
            {QStringLiteral("unitPrice"), unitPrice},
            {QStringLiteral("quantity"), quantity}};
}

// A ticket that Ticket::fromMap accepts: one line of 5.0 × 2.0 and a totalPrice of 10.0. Its
// dateTime has no Z or offset, so it reads as local time and is written back the same way.
QVariantMap ticketMap()
{
    return {
        {QStringLiteral("id"), QStringLiteral("T-1714557600000")},
        {QStringLiteral("dateTime"), QStringLiteral("2024-05-01T11:00:00.000")},
        {QStringLiteral("operationType"), QStringLiteral("sell")},
        {QStringLiteral("items"), QVariantList {lineMap(5.0, 2.0)}},
        {QStringLiteral("totalPrice"), 10.0},
        {QStringLiteral("userId"), QStringLiteral("ali")},
        {QStringLiteral("totalProfit"), 4.0},
        {QStringLiteral("updatedAt"), updatedAt},
    };
}

// Takes the map by value, so the caller's fixture is untouched and only the returned copy lacks
// the key.
QVariantMap without(QVariantMap map, const QString &key)
{
    map.remove(key);
    return map;
}

// Returns a copy in which key holds value, replacing any entry that key already had.
QVariantMap with(QVariantMap map, const QString &key, const QVariant &value)
{
    map.insert(key, value);
    return map;
}

} // namespace

class TestRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void localInstantsAgreeWithQt_data();
    void localInstantsAgreeWithQt();
    void iso8601Text_data();
    void iso8601Text();
    void iso8601Parse_data();
    void iso8601Parse();
    void toDoubleRules_data();
    void toDoubleRules();
    void enumerations();

    void productRoundTrip();
    void productLenientNumbers();
    void productFailures_data();
    void productFailures();
    void productIdentity();

    void ticketRoundTrip();
    void ticketDefaultsAndNumbers();
    void ticketFailures_data();
    void ticketFailures();
    void recordNumbers_data();
    void recordNumbers();

    void projectMapForm();
    void projectCurrency_data();
    void projectCurrency();
    void userProjectDefaultsAndText();
    void feedbackAndResult();
};

// Each row pairs a date-time with the exact text toIso8601 must give. Milliseconds are always
// written, even when zero, and Z is written only for date-times that are not local. A fixed offset
// is converted to UTC: 10:00 at +3600 s becomes 09:00Z. Years below 1000 are padded to four
// digits.
void TestRecords::iso8601Text_data()
{
    QTest::addColumn<QDateTime>("dateTime");
    QTest::addColumn<QString>("text");
    QTest::newRow("local, milliseconds always")
        << QDateTime(QDate(2024, 3, 5), QTime(9, 7, 2), Qt::LocalTime)
        << QStringLiteral("2024-03-05T09:07:02.000");
    QTest::newRow("UTC gets Z") << QDateTime(QDate(2024, 3, 5), QTime(9, 7, 2, 40), Qt::UTC)
                                << QStringLiteral("2024-03-05T09:07:02.040Z");
    QTest::newRow("four-digit year") << QDateTime(QDate(987, 1, 2), QTime(0, 0), Qt::UTC)
                                     << QStringLiteral("0987-01-02T00:00:00.000Z");
    QTest::newRow("offset written as UTC")
        << QDateTime(QDate(2024, 3, 5), QTime(10, 0), Qt::OffsetFromUTC, 3600)
        << QStringLiteral("2024-03-05T09:00:00.000Z");
}

void TestRecords::iso8601Text()
{
    QFETCH(QDateTime, dateTime);
    QFETCH(QString, text);
    QCOMPARE(toIso8601(dateTime), text);
    const auto back = parseIso8601(text);
    QVERIFY(back);
    // Instants are compared rather than whole QDateTime values, because text written from an
    // offset date-time reads back as UTC.
    QCOMPARE(back->toMSecsSinceEpoch(), dateTime.toMSecsSinceEpoch());
}

// Rows of text, whether parseIso8601 accepts it, and the value it must yield. Extra fraction
// digits are cut to milliseconds. A space may stand for T, a date alone means local midnight, and
// the basic form without separators reads too. A +02:00 offset becomes UTC two hours earlier:
// 09:07:02 turns into 07:07:02. An impossible day or hour, trailing text, empty text and plain
// words are refused.
void TestRecords::iso8601Parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QDateTime>("expected");
    const QDateTime local(QDate(2024, 3, 5), QTime(9, 7, 2, 123), Qt::LocalTime);
    QTest::newRow("microseconds dropped")
        << QStringLiteral("2024-03-05T09:07:02.123456") << true << local;
    QTest::newRow("space separator") << QStringLiteral("2024-03-05 09:07:02.123") << true << local;
    QTest::newRow("date only") << QStringLiteral("2024-03-05") << true
                               << QDateTime(QDate(2024, 3, 5), QTime(0, 0), Qt::LocalTime);
    QTest::newRow("basic form") << QStringLiteral("20240305T090702") << true
                                << QDateTime(QDate(2024, 3, 5), QTime(9, 7, 2), Qt::LocalTime);
    QTest::newRow("offset to UTC") << QStringLiteral("2024-03-05T09:07:02+02:00") << true
                                   << QDateTime(QDate(2024, 3, 5), QTime(7, 7, 2), Qt::UTC);
    QTest::newRow("no such day") << QStringLiteral("2023-02-29T00:00:00") << false << QDateTime();
    QTest::newRow("hour 25") << QStringLiteral("2024-03-05T25:00:00") << false << QDateTime();
    QTest::newRow("trailing text")
        << QStringLiteral("2024-03-05T09:07:02Zx") << false << QDateTime();
    QTest::newRow("empty") << QString() << false << QDateTime();
    QTest::newRow("words") << QStringLiteral("yesterday") << false << QDateTime();
}

void TestRecords::iso8601Parse()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QDateTime, expected);
    const auto parsed = parseIso8601(text);
    QCOMPARE(parsed.has_value(), valid);
    if (valid) {
        // QDateTime equality compares instants only, so the kind of date-time is checked on its
        // own; this catches local text read as UTC or the reverse.
        QCOMPARE(*parsed, expected);
        QCOMPARE(parsed->timeSpec(), expected.timeSpec());
    }
}

void TestRecords::toDoubleRules_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<double>("expected");
    QTest::newRow("absent") << QVariant() << 0.0;
    QTest::newRow("null") << QVariant::fromValue(nullptr) << 0.0;
    QTest::newRow("real") << QVariant(2.5) << 2.5;
    QTest::newRow("integer 12") << QVariant(12) << 12.0;
    QTest::newRow("64-bit integer") << QVariant(qint64(1) << 40) << double(qint64(1) << 40);
    QTest::newRow("text 7.5") << QVariant(QStringLiteral("7.5")) << 7.5;
    QTest::newRow("text abc") << QVariant(QStringLiteral("abc")) << 0.0;
    QTest::newRow("bool") << QVariant(true) << 0.0;
    QTest::newRow("text 12abc") << QVariant(QStringLiteral("12abc")) << 0.0;
    // Lenient, yet never a number that is not finite.
    QTest::newRow("text NaN") << QVariant(QStringLiteral("NaN")) << 0.0;
    QTest::newRow("text -inf") << QVariant(QStringLiteral("-inf")) << 0.0;
    QTest::newRow("real NaN") << QVariant(qQNaN()) << 0.0;
    QTest::newRow("real infinity") << QVariant(qInf()) << 0.0;
}

void TestRecords::toDoubleRules()
{
    QFETCH(QVariant, value);
    QFETCH(double, expected);
    QCOMPARE(toDouble(value), expected);
}

// castUnitType lists the unit names in declaration order. enumText puts the type name and a dot
// before the value name, while enumName gives the bare value name. enumFromName matches only exact
// names, so a plural or a different case is refused.
void TestRecords::enumerations()
{
    QCOMPARE(castUnitType(),
             QStringList({QStringLiteral("kg"), QStringLiteral("liter"), QStringLiteral("piece"),
                          QStringLiteral("meter"), QStringLiteral("box")}));
    QCOMPARE(enumText(UnitType::kg), QStringLiteral("UnitType.kg"));
    QCOMPARE(enumText(OperationType::buy), QStringLiteral("OperationType.buy"));
    QCOMPARE(enumText(TicketType::profit), QStringLiteral("TicketType.profit"));
    QCOMPARE(enumText(SyncStatus::failed), QStringLiteral("SyncStatus.failed"));
    QCOMPARE(enumText(ProjectCurrency::DIRHAM_UAE), QStringLiteral("ProjectCurrency.DIRHAM_UAE"));
    QCOMPARE(enumNames<ProjectCurrency>().size(), 19);
    QCOMPARE(enumName(ProjectCurrency::NAIRA), QStringLiteral("NAIRA"));
    QVERIFY(!enumFromName<UnitType>(u"pieces"));
    QVERIFY(!enumFromName<UnitType>(u"KG"));
}

void TestRecords::productRoundTrip()
{
    QString error;
    const auto product = Product::fromMap(productMap(), &error);
    QVERIFY2(product, qPrintable(error));
    QCOMPARE(product->id, QStringLiteral("P-1714557600000"));
    QCOMPARE(product->unit, UnitType::kg);
    // The Z in the fixture makes the reader keep dateTime in UTC, and toMap then writes it back
    // with Z.
    QCOMPARE(product->dateTime.timeSpec(), Qt::UTC);
    QCOMPARE(product->updatedAt, updatedAt);
    QVERIFY(!product->description);

    const QVariantMap map = product->toMap();
    QCOMPARE(map.value(QStringLiteral("unit")), QVariant(QStringLiteral("kg")));
    QCOMPARE(map.value(QStringLiteral("dateTime")),
             QVariant(QStringLiteral("2024-05-01T10:00:00.000Z")));
    QVERIFY(map.value(QStringLiteral("description")).isNull());
    // The cloud sets its own time: the local updatedAt never leaves the record.
    QVERIFY(isServerTimestampMarker(map.value(QStringLiteral("updatedAt"))));

    // Read back as the cloud would hand it: the marker replaced by a timestamp.
    const auto again = Product::fromMap(with(map, QStringLiteral("updatedAt"), updatedAt));
    // Only the fields carried through the map are compared; the reread product has the restored
    // updatedAt, not the marker.
    QVERIFY(again);
    QCOMPARE(again->title, product->title);
    QCOMPARE(again->sellPrice, product->sellPrice);
    QCOMPARE(again->dateTime, product->dateTime);
    QCOMPARE(again->stock, product->stock);
}

// Prices may come as integers or numeric text, and a null stock reads as 0.
void TestRecords::productLenientNumbers()
{
    QVariantMap map = productMap();
    map.insert(QStringLiteral("buyPrice"), 12);
    map.insert(QStringLiteral("sellPrice"), QStringLiteral("7.5"));
    map.insert(QStringLiteral("stock"), QVariant::fromValue(nullptr));
    auto product = Product::fromMap(map);
    QVERIFY(product);
    QCOMPARE(product->buyPrice, 12.0);
    QCOMPARE(product->sellPrice, 7.5);
    QCOMPARE(product->stock, 0.0);

    product = Product::fromMap(without(productMap(), QStringLiteral("stock")));
    QVERIFY(product);
    QVERIFY(product->stock.has_value()); // absent stock reads as 0, not absent
    QCOMPARE(*product->stock, 0.0);
}

// Each row breaks one field of a valid product. The reader must refuse the product, and its error
// text must contain the field name. Wrong kinds are refused rather than converted: a number for
// barcode, or text for the bool isActive.
void TestRecords::productFailures_data()
{
    QTest::addColumn<QVariantMap>("map");
    QTest::addColumn<QString>("errorKey");
    QTest::newRow("no title") << without(productMap(), QStringLiteral("title"))
                              << QStringLiteral("title");
    QTest::newRow("plural unit") << with(productMap(), QStringLiteral("unit"),
                                         QStringLiteral("pieces"))
                                 << QStringLiteral("unit");
    QTest::newRow("barcode a number")
        << with(productMap(), QStringLiteral("barcode"), 611) << QStringLiteral("barcode");
    QTest::newRow("bad dateTime") << with(productMap(), QStringLiteral("dateTime"),
                                          QStringLiteral("01/05/2024"))
                                  << QStringLiteral("dateTime");
    QTest::newRow("isActive text")
        << with(productMap(), QStringLiteral("isActive"), QStringLiteral("true"))
        << QStringLiteral("isActive");
    QTest::newRow("no updatedAt") << without(productMap(), QStringLiteral("updatedAt"))
                                  << QStringLiteral("updatedAt");
}

void TestRecords::productFailures()
{
    QFETCH(QVariantMap, map);
    QFETCH(QString, errorKey);
    QString error;
    QVERIFY(!Product::fromMap(map, &error));
    QVERIFY2(error.contains(errorKey), qPrintable(error));
}

// Equality and qHash follow id alone. A changed title keeps two products equal with the same hash,
// so a QSet of three products holding two distinct ids has size 2.
void TestRecords::productIdentity()
{
    Product first = *Product::fromMap(productMap());
    Product second = first;
    second.title = QStringLiteral("Other title");
    QVERIFY(first == second);
    QCOMPARE(qHash(first), qHash(second));

    Product other = first;
    other.id = QStringLiteral("P-2");
    QVERIFY(!(first == other));
    QCOMPARE(QSet<Product>({first, second, other}).size(), 2);

    // Two default products with no id compare equal and hash alike, but one whose id is set to an
    // empty string differs. An unset id and an empty id are therefore told apart.
    Product noId, alsoNoId;
    alsoNoId.title = QStringLiteral("x");
    QVERIFY(noId == alsoNoId);
    QCOMPARE(qHash(noId), qHash(alsoNoId));
    Product emptyId;
    emptyId.id = QString();
    QVERIFY(!(noId == emptyId));
}

void TestRecords::ticketRoundTrip()
{
    QString error;
    const auto ticket = Ticket::fromMap(ticketMap(), &error);
    QVERIFY2(ticket, qPrintable(error));
    QCOMPARE(ticket->operationType, OperationType::sell);
    QCOMPARE(ticket->items.size(), 1);
    QCOMPARE(ticket->items.first().unite, QStringLiteral("kg"));
    // The fixture has no Z or offset, so the date-time stays local and toMap writes it without Z.
    QCOMPARE(ticket->dateTime.timeSpec(), Qt::LocalTime);
    QVERIFY(!ticket->notes);

    const QVariantMap map = ticket->toMap();
    QCOMPARE(map.value(QStringLiteral("dateTime")),
             QVariant(QStringLiteral("2024-05-01T11:00:00.000")));
    QCOMPARE(map.value(QStringLiteral("operationType")), QVariant(QStringLiteral("sell")));
    // A ticket read without paymentMethod gives a null entry in the written map.
    QVERIFY(map.value(QStringLiteral("paymentMethod")).isNull());
    QVERIFY(isServerTimestampMarker(map.value(QStringLiteral("updatedAt"))));
    const auto again = Ticket::fromMap(with(map, QStringLiteral("updatedAt"), updatedAt));
    QVERIFY(again);
    // Once updatedAt is restored, the reread ticket must compare equal to the first under Ticket's
    // own operator==.
    QCOMPARE(*again, *ticket);
}

void TestRecords::ticketDefaultsAndNumbers()
{
    QVariantMap map = ticketMap();
    map.insert(QStringLiteral("totalPrice"), 30);
    map.insert(QStringLiteral("items"),
               QVariantList {lineMap(QStringLiteral("2"), QStringLiteral("0.5"))});
    auto ticket = Ticket::fromMap(map);
    QVERIFY(ticket);
    QVERIFY(!ticket->isDeleted); // absent isDeleted: not cancelled
    QCOMPARE(ticket->totalPrice, 30.0);
    QCOMPARE(ticket->items.first().quantity, 0.5);
    QCOMPARE(ticket->items.first().unitPrice, 2.0);

    // An empty items list still makes a valid ticket; only a missing items key is refused, as
    // ticketFailures shows.
    ticket = Ticket::fromMap(with(ticketMap(), QStringLiteral("items"), QVariantList()));
    QVERIFY(ticket);
    QVERIFY(ticket->items.isEmpty());

    // isDeleted accepts a real bool; text such as "no" is refused in ticketFailures.
    ticket = Ticket::fromMap(with(ticketMap(), QStringLiteral("isDeleted"), true));
    QVERIFY(ticket && ticket->isDeleted);
}

void TestRecords::recordNumbers_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<double>("expected");

    const QList<std::pair<const char *, QVariant>> refused = {
        {"text NaN", QStringLiteral("NaN")},
        {"text inf", QStringLiteral("inf")},
        {"text -Infinity", QStringLiteral("-Infinity")},
        {"real NaN", qQNaN()},
        {"real infinity", -qInf()},
        {"true", true},
        {"list", QVariantList {1.0}},
        {"map", QVariantMap {{QStringLiteral("value"), 1.0}}},
        {"text 12abc", QStringLiteral("12abc")},
        {"text abc", QStringLiteral("abc")},
        {"empty text", QString()},
    };
    // Numbers kept as text by other writers still read.
    const QList<std::tuple<const char *, QVariant, double>> accepted = {
        {"real", 12.5, 12.5},
        {"integer", qint64(30), 30.0},
        {"text 12.5", QStringLiteral("12.5"), 12.5},
        {"text with spaces", QStringLiteral(" -0.5 "), -0.5},
        {"text with exponent", QStringLiteral("1e3"), 1000.0},
        {"null", QVariant::fromValue(nullptr), 0.0},
    };
    const QList<std::pair<const char *, const char *>> fields = {
        {"Product", "buyPrice"},    {"Product", "sellPrice"},  {"Product", "stock"},
        {"Ticket", "totalPrice"},   {"Ticket", "totalProfit"}, {"TicketItem", "unitPrice"},
        {"TicketItem", "quantity"},
    };
    for (const auto &[record, key] : fields) {
        for (const auto &[name, value] : refused)
            QTest::addRow("%s %s: %s", record, key, name)
                << QString::fromLatin1(record) << QString::fromLatin1(key) << value << false << 0.0;
        for (const auto &[name, value, expected] : accepted)
            QTest::addRow("%s %s: %s", record, key, name)
                << QString::fromLatin1(record) << QString::fromLatin1(key) << value << true
                << expected;
    }
}

// Puts the value into a valid fixture and reads the record, then looks the field up by key.
// TicketItem fields go into the ticket's single line, and other fields go at the top level. read
// stays empty when the reader refuses the whole record.
void TestRecords::recordNumbers()
{
    QFETCH(QString, record);
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QFETCH(bool, accepted);
    QFETCH(double, expected);
    QString error;
    std::optional<double> read;
    if (record == QStringLiteral("Product")) {
        if (const auto product = Product::fromMap(with(productMap(), key, value), &error)) {
            // stock is optional, so value_or(-1) turns a missing stock into a number that no
            // accepted row expects.
            const QHash<QString, double> numbers
                = {{QStringLiteral("buyPrice"), product->buyPrice},
                   {QStringLiteral("sellPrice"), product->sellPrice},
                   {QStringLiteral("stock"), product->stock.value_or(-1)}};
            read = numbers.value(key);
        }
    } else {
        QVariantMap line = lineMap(5.0, 2.0);
        QVariantMap map = ticketMap();
        if (record == QStringLiteral("TicketItem"))
            map.insert(QStringLiteral("items"), QVariantList {with(line, key, value)});
        else
            map.insert(key, value);
        if (const auto ticket = Ticket::fromMap(map, &error)) {
            // items here always holds exactly one line, so first() has an element.
            const TicketItem &item = ticket->items.first();
            const QHash<QString, double> numbers
                = {{QStringLiteral("totalPrice"), ticket->totalPrice},
                   {QStringLiteral("totalProfit"), ticket->totalProfit},
                   {QStringLiteral("unitPrice"), item.unitPrice},
                   {QStringLiteral("quantity"), item.quantity}};
            read = numbers.value(key);
        }
    }
    QCOMPARE(read.has_value(), accepted);
    if (accepted) {
        QCOMPARE(*read, expected);
    } else {
        // The whole record is refused, naming its field.
        QVERIFY2(error.contains(QLatin1Char('"') + key + QLatin1Char('"'))
                     && error.contains(QStringLiteral("finite number")),
                 qPrintable(error));
    }
}

// Each row is a valid ticket with one fault. A faulty second line still refuses the ticket, so
// every line is checked, not only the first. A line that is not a map is reported under items, and
// a line missing title is reported under title.
void TestRecords::ticketFailures_data()
{
    QTest::addColumn<QVariantMap>("map");
    QTest::addColumn<QString>("errorKey");
    QTest::newRow("no id") << without(ticketMap(), QStringLiteral("id")) << QStringLiteral("id");
    QTest::newRow("operation refund")
        << with(ticketMap(), QStringLiteral("operationType"), QStringLiteral("refund"))
        << QStringLiteral("operationType");
    QTest::newRow("bad date") << with(ticketMap(), QStringLiteral("dateTime"),
                                      QStringLiteral("2024-13-01"))
                              << QStringLiteral("dateTime");
    QTest::newRow("line without title") << with(
        ticketMap(), QStringLiteral("items"),
        QVariantList {lineMap(1.0, 1.0), without(lineMap(1.0, 1.0), QStringLiteral("title"))})
                                        << QStringLiteral("title");
    QTest::newRow("line not a map")
        << with(ticketMap(), QStringLiteral("items"), QVariantList {QStringLiteral("x")})
        << QStringLiteral("items");
    QTest::newRow("no items") << without(ticketMap(), QStringLiteral("items"))
                              << QStringLiteral("items");
    QTest::newRow("isDeleted text")
        << with(ticketMap(), QStringLiteral("isDeleted"), QStringLiteral("no"))
        << QStringLiteral("isDeleted");
}

void TestRecords::ticketFailures()
{
    QFETCH(QVariantMap, map);
    QFETCH(QString, errorKey);
    QString error;
    QVERIFY(!Ticket::fromMap(map, &error));
    QVERIFY2(error.contains(errorKey), qPrintable(error));
}

void TestRecords::projectMapForm()
{
    // createdAt is the only key a project needs. Everything else takes a default: empty strings,
    // isActive false and currency DOLAR.
    const QVariantMap minimal {
        {QStringLiteral("createdAt"), QStringLiteral("2024-05-01T10:00:00.000")}};
    auto project = Project::fromMap(minimal);
    QVERIFY(project);
    QCOMPARE(project->id, QString());
    QCOMPARE(project->businessTitle, QString());
    QVERIFY(!project->isActive);
    QCOMPARE(project->projectCurrency, ProjectCurrency::DOLAR);

    Project full;
    full.id = QStringLiteral("12345678");
    full.email = QStringLiteral("owner@shop.test");
    full.ownerName = QStringLiteral("no name");
    full.phoneNumber = QStringLiteral("+212");
    full.address = QStringLiteral("none");
    full.businessTitle = QStringLiteral("Ali Corner");
    full.createdAt = QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::LocalTime);
    full.isActive = true;
    full.projectCurrency = ProjectCurrency::MAD;
    // The currency is written as its bare enum name, and a fully set project reads back equal to
    // itself.
    QCOMPARE(full.toMap().value(QStringLiteral("projectCurrency")),
             QVariant(QStringLiteral("MAD")));
    QCOMPARE(Project::fromMap(full.toMap()), full);

    QString error;
    // An empty map fails on createdAt, and a number where businessTitle text belongs is refused by
    // name.
    QVERIFY(!Project::fromMap({}, &error));
    QVERIFY(error.contains(QStringLiteral("createdAt")));
    QVERIFY(!Project::fromMap(with(minimal, QStringLiteral("businessTitle"), 7), &error));
    QVERIFY(error.contains(QStringLiteral("businessTitle")));
}

// Currency text must match an enum name exactly. Lower case, an unknown name or an absent key all
// fall back to DOLAR instead of refusing the project.
void TestRecords::projectCurrency_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<ProjectCurrency>("expected");
    QTest::newRow("absent") << QVariant() << ProjectCurrency::DOLAR;
    QTest::newRow("EURO") << QVariant(QStringLiteral("EURO")) << ProjectCurrency::EURO;
    QTest::newRow("lower-case euro") << QVariant(QStringLiteral("euro")) << ProjectCurrency::DOLAR;
    QTest::newRow("unknown") << QVariant(QStringLiteral("SHELL")) << ProjectCurrency::DOLAR;
    QTest::newRow("MAD") << QVariant(QStringLiteral("MAD")) << ProjectCurrency::MAD;
}

void TestRecords::projectCurrency()
{
    QFETCH(QVariant, value);
    QFETCH(ProjectCurrency, expected);
    QVariantMap map {{QStringLiteral("createdAt"), QStringLiteral("2024-05-01T10:00:00.000")}};
    if (value.isValid())
        map.insert(QStringLiteral("projectCurrency"), value);
    const auto project = Project::fromMap(map);
    QVERIFY(project);
    QCOMPARE(project->projectCurrency, expected);
    // stringToProjectCurrency follows the same fallback as the reader. The absent row is skipped
    // here because it has no text to pass.
    if (value.isValid())
        QCOMPARE(stringToProjectCurrency(value.toString()), expected);
}

void TestRecords::userProjectDefaultsAndText()
{
    // A membership holding only userEmail is accepted. isAdmin defaults to false, while isActive,
    // canSell, canBuy and canAddProduct default to true and userId to an empty string.
    auto membership
        = UserProject::fromMap({{QStringLiteral("userEmail"), QStringLiteral("ali@shop.test")}});
    QVERIFY(membership);
    QVERIFY(!membership->isAdmin);
    QVERIFY(membership->isActive && membership->canSell && membership->canBuy
            && membership->canAddProduct);
    QCOMPARE(membership->userId, QString());

    membership->id = QStringLiteral("m1");
    membership->userId = QStringLiteral("uid1");
    membership->projectId = QStringLiteral("12345678");
    membership->canBuy = false;
    // toString is compared character for character, separators included, so any change to its
    // wording or spacing breaks this check.
    QCOMPARE(membership->toString(),
             QStringLiteral("UserProject(id: m1 ,userEmail: ali@shop.test ,userId: uid1, "
                            "projectId: 12345678, isActive: true, isAdmin: false, "
                            "canAddProduct: true, canSell: true, canBuy: false)"));
    QCOMPARE(UserProject::fromMap(membership->toMap()), *membership);
    // isAdmin given as text makes fromMap refuse the map.
    QVERIFY(!UserProject::fromMap({{QStringLiteral("isAdmin"), QStringLiteral("yes")}}));
}

void TestRecords::feedbackAndResult()
{
    const FeedbackModel feedback {QStringLiteral("P-1"), QStringLiteral("12345678"),
                                  QStringLiteral("uid1"), QStringLiteral("Great till"),
                                  QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::LocalTime)};
    // FeedbackModel writes exactly five entries. Its local date is written without Z, and the user
    // id goes under idUser.
    const QVariantMap map = feedback.toMap();
    QCOMPARE(map.size(), 5);
    QCOMPARE(map.value(QStringLiteral("date")),
             QVariant(QStringLiteral("2024-05-01T10:00:00.000")));
    QCOMPARE(map.value(QStringLiteral("idUser")), QVariant(QStringLiteral("uid1")));

    // Result::error uses code -1 unless a code is given, and success uses 0. With empty messages,
    // success reports isSuccess and error does not, so the answer follows the kind of result
    // rather than the message.
    QCOMPARE(Result::error(QStringLiteral("no")).code, -1);
    QCOMPARE(Result::error(QStringLiteral("no"), 3).code, 3);
    QCOMPARE(Result::success(QStringLiteral("yes")).code, 0);
    QVERIFY(Result::success(QString()).isSuccess());
    QVERIFY(!Result::error(QString()).isSuccess());
}

// Runs after every test function. localInstantsAgreeWithQt sets TZ, so unsetting it and calling
// tzset makes the C time functions drop that zone before the next test.
void TestRecords::cleanup()
{
    qunsetenv("TZ");
    ::tzset();
}

void TestRecords::localInstantsAgreeWithQt_data()
{
    // The zones are chosen for their rules as the row names say: an hour's change at 2 a.m., a
    // half-hour change, a change at midnight, and UTC as a control with no change.
    QTest::addColumn<QByteArray>("zone");
    QTest::newRow("summer time at 2 a.m.") << QByteArray("Europe/Paris");
    QTest::newRow("half an hour of summer time") << QByteArray("Australia/Lord_Howe");
    QTest::newRow("midnight skipped in spring") << QByteArray("America/Santiago");
    QTest::newRow("no summer time") << QByteArray("UTC");
}

// Every local time of two years, a few minutes apart, and every minute of the days whose
// offset changes: the same instant as Qt's own conversion.
void TestRecords::localInstantsAgreeWithQt()
{
    QFETCH(QByteArray, zone);
    // tzset makes the C time functions read the new TZ; setting the variable alone leaves the old
    // zone in use.
    qputenv("TZ", zone);
    ::tzset();
    LocalInstants instants;
    const auto check = [&instants](const QDateTime &local) {
        return instants.msecsSinceEpoch(local) == local.toMSecsSinceEpoch();
    };
    const QDateTime first(QDate(2025, 1, 1), QTime(0, 0));
    // Steps of 433 seconds over 2 × 366 days give about 146,000 samples. Because 433 is not a
    // multiple of 60, the sampled second and minute keep shifting.
    for (qint64 second = 0; second < 2 * 366 * 86400; second += 433) {
        const QDateTime local = first.addSecs(second);
        // The sample is rebuilt from its date and time so only the wall reading is left. Both
        // conversions must then resolve it to the same instant, including inside a repeated hour.
        const QDateTime wall(local.date(), local.time());
        QVERIFY2(check(wall), qPrintable(wall.toString(Qt::ISODateWithMs)));
    }
    int changingDays = 0;
    for (QDate day(2025, 1, 1); day.year() < 2027; day = day.addDays(1)) {
        const QDateTime start(day, QTime(0, 0));
        // A day is passed over only if it begins at 00:00 and has the same offset at 23:59 as at
        // midnight. When midnight does not exist the start is not 00:00, so such days count as
        // changing too.
        if (start.time() == QTime(0, 0)
            && start.offsetFromUtc() == QDateTime(day, QTime(23, 59)).offsetFromUtc())
            continue;
        ++changingDays;
        for (int minute = 0; minute < 24 * 60; ++minute) {
            // Half past each minute of the whole day is tried, so every skipped and repeated wall
            // time is covered.
            const QDateTime wall(day, QTime(minute / 60, minute % 60, 30));
            QVERIFY2(check(wall), qPrintable(wall.toString(Qt::ISODateWithMs)));
        }
    }
    // Proves the zone took effect: every zone except UTC must have at least one changing day, and
    // UTC must have none.
    QCOMPARE(changingDays > 0, zone != "UTC");
    // Other kinds of date-time pass through.
    const QDateTime utc(QDate(2025, 3, 30), QTime(1, 30), Qt::UTC);
    QCOMPARE(instants.msecsSinceEpoch(utc), utc.toMSecsSinceEpoch());
}

QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
