/*
 * Checks the ticket-list report helpers. searchTickets and filterTickets must keep input order
 * while dropping tickets that do not match, and ticketTotalText must round a total to cents before
 * adding the currency. ticketLinesCsv and writeTicketLinesCsv must turn tickets into CSV with one
 * row per item. Tickets are built by a helper with a fixed date, and the CSV is read back through
 * libcsv in strict mode rather than compared as raw bytes, so a separate reader checks the
 * quoting. The CSV test sets a process time zone, and cleanupTestCase clears it once all tests
 * have run.
 */
#include "reports/ticket_list.h"
#include "session/clock.h"

#include <QTemporaryDir>
#include <QTest>

#include <csv.h>

using namespace Tillbook;

namespace {

// Every ticket gets the same local date-time, so tests differ only by id, seller and operation
// type; the seller may be absent, and the type defaults to a sale.
Ticket ticket(const QString &id, const std::optional<QString> &seller,
              OperationType type = OperationType::sell)
{
    Ticket made;
    made.id = id;
    made.userId = seller;
    made.operationType = type;
    made.dateTime = QDateTime(QDate(2024, 5, 1), QTime(9, 30), Qt::LocalTime);
    return made;
}

QStringList idsOf(const QList<Ticket> &tickets)
{
    QStringList ids;
    for (const Ticket &each : tickets)
        ids.append(each.id);
    return ids;
}

// The rows of a CSV text as an independent reader (libcsv's, strict) finds them.
QList<QStringList> parseCsv(const QByteArray &csv, bool *complete)
{
    // libcsv calls the field callback once per field and the row callback at each row end; fields
    // gather in row until the row callback moves them into rows and clears it.
    struct Reading
    {
        QList<QStringList> rows;
        QStringList row;
    } reading;
    csv_parser parser;
    // Strict mode rejects malformed quoting, and the strict finish makes a quoted field still open
    // at the end an error instead of a row.
    csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI);
    const auto field = [](void *text, size_t size, void *data) {
        static_cast<Reading *>(data)->row.append(
            QString::fromUtf8(static_cast<const char *>(text), qsizetype(size)));
    };
    const auto rowEnd = [](int, void *data) {
        auto *reading = static_cast<Reading *>(data);
        reading->rows.append(reading->row);
        reading->row.clear();
    };
    // complete is true only when csv_parse consumed every byte and csv_fini reports no error;
    // csv_fini also flushes a last row that has no line end.
    const size_t read
        = csv_parse(&parser, csv.constData(), size_t(csv.size()), field, rowEnd, &reading);
    *complete = read == size_t(csv.size()) && csv_fini(&parser, field, rowEnd, &reading) == 0;
    csv_free(&parser);
    return reading.rows;
}

} // namespace

class TestTicketList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Clears the zone set in csvHasOneQuotedRowPerLine so it does not carry past this test class.
    void cleanupTestCase() { ManualClock::setProcessTimeZone({}); }

    void searchKeepsMatchingTicketsInOrder_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        // An empty text keeps every ticket in input order, including T-9, whose seller is absent.
        QTest::newRow("empty keeps all")
            << QString() << QStringList {u"T-1720"_qs, u"T-5"_qs, u"T-171"_qs, u"T-9"_qs};
        // Matching is by substring: "T-17" is inside T-1720 and T-171 but not inside T-5 or T-9.
        QTest::newRow("id part") << u"T-17"_qs << QStringList {u"T-1720"_qs, u"T-171"_qs};
        // The text is trimmed and compared without case, so "  t-17 " matches just as "T-17" does.
        QTest::newRow("id in other case, spaces around")
            << u"  t-17 "_qs << QStringList {u"T-1720"_qs, u"T-171"_qs};
        // Sellers match as substrings too: "ANNA" finds Anna and joanna, and the ticket with no
        // seller is skipped.
        QTest::newRow("seller in any case") << u"ANNA"_qs << QStringList {u"T-5"_qs, u"T-171"_qs};
        QTest::newRow("nothing") << u"zed"_qs << QStringList();
    }
    void searchKeepsMatchingTicketsInOrder()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        const QList<Ticket> tickets {
            ticket(u"T-1720"_qs, u"omar"_qs), ticket(u"T-5"_qs, u"Anna"_qs),
            ticket(u"T-171"_qs, u"joanna"_qs), ticket(u"T-9"_qs, std::nullopt)};
        QCOMPARE(idsOf(searchTickets(text, tickets)), expected);
    }

    void filterKeepsOneOperation_data()
    {
        QTest::addColumn<int>("filter"); // -1: none
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("none") << -1 << QStringList {u"T-1"_qs, u"T-2"_qs, u"T-3"_qs};
        QTest::newRow("sales") << int(OperationType::sell) << QStringList {u"T-1"_qs, u"T-3"_qs};
        QTest::newRow("purchases") << int(OperationType::buy) << QStringList {u"T-2"_qs};
    }
    void filterKeepsOneOperation()
    {
        QFETCH(int, filter);
        QFETCH(QStringList, expected);
        const QList<Ticket> tickets {ticket(u"T-1"_qs, {}),
                                     ticket(u"T-2"_qs, {}, OperationType::buy),
                                     ticket(u"T-3"_qs, {})};
        // The -1 row maps to no filter; any other value is cast back to the OperationType it came
        // from.
        const auto chosen = filter < 0 ? std::nullopt : std::optional(OperationType(filter));
        QCOMPARE(idsOf(filterTickets(tickets, chosen)), expected);
    }

    void totalIsRoundedToCents_data()
    {
        QTest::addColumn<double>("total");
        QTest::addColumn<QString>("expected");
        // A whole or one-decimal total keeps one decimal, so 12 shows as "12.0", while a total
        // with cents shows two decimals.
        QTest::newRow("whole") << 12.0 << u"12.0 DH"_qs;
        QTest::newRow("one decimal") << 12.5 << u"12.5 DH"_qs;
        QTest::newRow("two decimals") << 12.35 << u"12.35 DH"_qs;
        // Halves round away from zero: 0.125 gives 0.13 and -0.125 gives -0.13.
        QTest::newRow("half cent up") << 0.125 << u"0.13 DH"_qs;
        QTest::newRow("half cent away from zero") << -0.125 << u"-0.13 DH"_qs;
        // 3.004 rounds to 3.00 and is then shown with one decimal as "3.0".
        QTest::newRow("sub-cent dropped") << 3.004 << u"3.0 DH"_qs;
    }
    void totalIsRoundedToCents()
    {
        QFETCH(double, total);
        QFETCH(QString, expected);
        QCOMPARE(ticketTotalText(total, u"DH"_qs), expected);
    }

    void csvHasOneQuotedRowPerLine()
    {
        // A fixed zone makes the offsets in the expected date-times hold: +02:00 in May and +01:00
        // in January.
        ManualClock::setProcessTimeZone("Europe/Paris");
        Ticket sale = ticket(u"T-1"_qs, u"anna"_qs);
        sale.dateTime = QDateTime(QDate(2024, 5, 1), QTime(9, 30, 5, 250), Qt::LocalTime);
        // Fields are product id, unit, title, price, quantity. The first title holds a comma and
        // quotes and the second a CRLF, so both must be quoted. 0.125 × 3 = 0.375 is written as
        // unit price 0.13 and line total 0.38, so the total comes from the unrounded price.
        sale.items = {TicketItem {u"P-1"_qs, u"kg"_qs, u"Tea, \"green\""_qs, 2.5, 2},
                      TicketItem {u"P-2"_qs, u"piece"_qs, u"Two\r\nlines"_qs, 0.125, 3}};
        Ticket purchase = ticket(u"T-2"_qs, std::nullopt, OperationType::buy);
        purchase.isDeleted = true;
        purchase.dateTime = QDateTime(QDate(2024, 1, 15), QTime(18, 0), Qt::UTC);
        purchase.items = {TicketItem {u"P-3"_qs, u"liter"_qs, u"زيت"_qs, 10, 1.5}};
        // A ticket with no items writes no row at all, so three tickets give a header and three
        // item rows.
        const Ticket empty = ticket(u"T-3"_qs, u"omar"_qs);

        const QByteArray csv = ticketLinesCsv({sale, purchase, empty});
        // Every row, the last one included, ends in CRLF.
        QVERIFY(csv.endsWith("\r\n"));
        bool complete = false;
        const QList<QStringList> rows = parseCsv(csv, &complete);
        QVERIFY(complete);
        // Quantities show at least one decimal and prices exactly two. The cancelled purchase with
        // no seller has an empty cashier field, type "buy" and cancelled "true".
        const QList<QStringList> expected {
            {u"ticket_id"_qs, u"date_time"_qs, u"cashier"_qs, u"type"_qs, u"cancelled"_qs,
             u"product_id"_qs, u"title"_qs, u"unit"_qs, u"quantity"_qs, u"unit_price"_qs,
             u"line_total"_qs},
            {u"T-1"_qs, u"2024-05-01T09:30:05.250+02:00"_qs, u"anna"_qs, u"sell"_qs, u"false"_qs,
             u"P-1"_qs, u"Tea, \"green\""_qs, u"kg"_qs, u"2.0"_qs, u"2.50"_qs, u"5.00"_qs},
            {u"T-1"_qs, u"2024-05-01T09:30:05.250+02:00"_qs, u"anna"_qs, u"sell"_qs, u"false"_qs,
             u"P-2"_qs, u"Two\r\nlines"_qs, u"piece"_qs, u"3.0"_qs, u"0.13"_qs, u"0.38"_qs},
            // A UTC date-time is written as the local time it is, with the winter offset.
            {u"T-2"_qs, u"2024-01-15T19:00:00.000+01:00"_qs, QString(), u"buy"_qs, u"true"_qs,
             u"P-3"_qs, u"زيت"_qs, u"liter"_qs, u"1.5"_qs, u"10.00"_qs, u"15.00"_qs},
        };
        QCOMPARE(rows, expected);
    }

    void csvFileIsReplacedWhole()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(u"tickets.csv"_qs);
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // The old file is longer than the new content, so any byte left past that content would
        // show in the comparison below.
        old.write(QByteArray(10000, 'x'));
        old.close();
        Ticket sale = ticket(u"T-1"_qs, u"anna"_qs);
        sale.items = {TicketItem {u"P-1"_qs, u"kg"_qs, u"Tea"_qs, 2.5, 2}};
        QString error;
        QVERIFY2(writeTicketLinesCsv(path, {sale}, &error), qPrintable(error));
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), ticketLinesCsv({sale}));
        // Afterward the folder holds only the target, so the write leaves no side file behind.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList {u"tickets.csv"_qs});

        // A folder in the way: the write fails and says why.
        QVERIFY(QDir(folder.path()).mkdir(u"taken"_qs));
        // Writing to a path that is a directory must return false and fill error.
        QVERIFY(!writeTicketLinesCsv(folder.filePath(u"taken"_qs), {sale}, &error));
        QVERIFY(!error.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestTicketList)
#include "tst_ticket_list.moc"
