/*
 * Tests the command-line "report" command against a box of six tickets spread over 12 to 15 May
 * 2024, read with the process time zone set to Europe/Paris. Each run passes a fixed --now, so
 * "today", "last7Days" and the other periods resolve to the same local ranges every time. The
 * JSON, per-day and per-hour CSV and ticket-line CSV outputs are checked against sums worked out
 * from those tickets. Other tests cover per-member separation, periods across zones and
 * daylight-saving gaps, a box held open by another store with a damaged tail, and refused
 * arguments. init resets the zone before each test, and cleanupTestCase restores the zone found at
 * start.
 */
#include "cli_runner.h"
#include "session/clock.h"
#include "store/box_store.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <ctime>

using namespace Tillbook;
using namespace Qt::StringLiterals;

namespace {

// Each ticket has one line of one unit at the given price, so the price is also the ticket total;
// updatedAt is the same instant in UTC.
Ticket makeTicket(const QString &id, const QDateTime &when, OperationType type, double price,
                  double profit, const QString &seller, bool cancelled = false)
{
    Ticket ticket;
    ticket.id = id;
    ticket.dateTime = when;
    ticket.operationType = type;
    ticket.items = {TicketItem {u"P-1"_s, u"piece"_s, u"Tea"_s, price, 1}};
    ticket.totalPrice = price;
    ticket.totalProfit = profit;
    ticket.userId = seller;
    ticket.updatedAt = when.toUTC();
    ticket.isDeleted = cancelled;
    return ticket;
}

// Local time, so the instant depends on the process time zone in force when the ticket is built.
QDateTime at(const QDate &day, int hour, int minute)
{
    return QDateTime(day, QTime(hour, minute), Qt::LocalTime);
}

bool writeFile(const QString &path, const QByteArray &bytes, QIODevice::OpenMode mode = {})
{
    QFile file(path);
    // Append can be added to the write mode; success needs the whole buffer written.
    return file.open(QIODevice::WriteOnly | mode) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QJsonObject parseReport(const CliRun &run)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(run.out, &error);
    // On bad output the warning includes stderr and an empty object is returned, so the test's
    // comparisons fail with that context logged.
    if (error.error != QJsonParseError::NoError)
        qWarning("not JSON: %s\n%s", qPrintable(error.errorString()), run.err.constData());
    return document.object();
}

// The points of a series whose y is not 0, as "x:y".
QStringList nonZeroPoints(const QJsonObject &series)
{
    QStringList points;
    for (const QJsonValue &point : series.value(u"points").toArray()) {
        const QJsonArray pair = point.toArray();
        if (pair.at(1).toDouble() != 0.0)
            points.append(u"%1:%2"_s.arg(pair.at(0).toDouble()).arg(pair.at(1).toDouble()));
    }
    return points;
}

} // namespace

class TestCliReport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    // periodInLocalTime switches the zone for each row, so every test starts again from Paris.
    void init() { ManualClock::setProcessTimeZone("Europe/Paris"); }
    void cleanupTestCase();

    void todayAsJson();
    void periodInLocalTime_data();
    void periodInLocalTime();
    void separatedByMember();
    void csv_data();
    void csv();
    void ticketLinesCsv_data();
    void ticketLinesCsv();
    void readsOnlyAndNeverLocks();
    void refusals_data();
    void refusals();

private:
    QString path(const QString &name) const { return m_directory.filePath(name); }
    // Writes the tickets into a box through the box store, as the till does.
    QString ticketBox(const QString &name, QList<Ticket> tickets);

    QTemporaryDir m_directory;
    QByteArray m_previousZone;
    QString m_shopBox;
};

// Writes through a BoxStore on the temporary folder, then closes the box so the file on disk is
// complete. Returns the path, name plus ".tbox", or an empty string if opening or storing failed.
QString TestCliReport::ticketBox(const QString &name, QList<Ticket> tickets)
{
    BoxStore store(m_directory.path());
    auto opening = store.openBox<Ticket>(name);
    if (!QCoro::waitFor(opening).isSuccess())
        return {};
    QList<std::pair<BoxKey, Ticket>> entries;
    for (Ticket &ticket : tickets)
        entries.append({ticket.id, std::move(ticket)});
    auto storing = store.box<Ticket>(name)->putAll(std::move(entries));
    const bool stored = QCoro::waitFor(storing).isSuccess();
    auto closing = store.closeBox(name);
    QCoro::waitFor(closing);
    return stored ? path(name + u".tbox"_s) : QString();
}

void TestCliReport::initTestCase()
{
    // Saved so cleanupTestCase can restore the zone this process started with.
    m_previousZone = qgetenv("TZ");
    ManualClock::setProcessTimeZone("Europe/Paris");
    const QDate day(2024, 5, 15);
    // On 15 May: sales of 20.00 at 09:15 and 5.50 at 09:40, a cancelled 99.00 at 11:05 and 4.00
    // with no profit at 16:00. Also a 30.00 purchase on the 14th and a 12.25 sale on the 12th by
    // the account in owner.json.
    m_shopBox = ticketBox(
        u"shop_tickets"_s,
        {makeTicket(u"T-1"_s, at(day, 9, 15), OperationType::sell, 20.0, 6.0, u"ali"_s),
         makeTicket(u"T-2"_s, at(day, 9, 40), OperationType::sell, 5.5, 1.5, u"sara"_s),
         makeTicket(u"T-3"_s, at(day, 11, 5), OperationType::sell, 99.0, 9.0, u"sara"_s, true),
         makeTicket(u"T-4"_s, at(day, 16, 0), OperationType::sell, 4.0, 0.0, u"ali"_s),
         makeTicket(u"T-5"_s, at(day.addDays(-1), 8, 0), OperationType::buy, 30.0, 0.0, u"sara"_s),
         makeTicket(u"T-6"_s, at(day.addDays(-3), 12, 0), OperationType::sell, 12.25, 2.0,
                    u"owner"_s)});
    QVERIFY(!m_shopBox.isEmpty());
    // Three members, the last with no tickets; owner.json is a single object, and the refusal
    // tests pass each file where the other is expected.
    QVERIFY(writeFile(path(u"members.json"_s),
                      R"([{"userEmail": "sara@shop.test"}, {"userEmail": "ali@shop.test"},)"
                      R"( {"userEmail": "omar@shop.test"}])"));
    QVERIFY(
        writeFile(path(u"owner.json"_s), R"({"userEmail": "owner@shop.test", "isAdmin": true})"));
}

void TestCliReport::ticketLinesCsv_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("ids");
    // Cancelled tickets are listed here although every sum leaves them out; the search matches the
    // seller regardless of case; the purchase on the 14th is the only one in the last seven days.
    QTest::newRow("the day, newest first, cancelled too")
        << QStringList() << QStringList {u"T-4"_s, u"T-3"_s, u"T-2"_s, u"T-1"_s};
    QTest::newRow("searched by cashier")
        << QStringList {u"--search"_s, u"SARA"_s} << QStringList {u"T-3"_s, u"T-2"_s};
    QTest::newRow("purchases of the week")
        << QStringList {u"--period"_s, u"last7Days"_s, u"--operation"_s, u"buy"_s}
        << QStringList {u"T-5"_s};
}

// The ticket page's export, from a box file: the same rows for the same tickets.
void TestCliReport::ticketLinesCsv()
{
    QFETCH(QStringList, options);
    QFETCH(QStringList, ids);
    QStringList arguments {u"report"_s,   u"--tickets"_s,           m_shopBox,
                           u"--now"_s,    u"2024-05-15T12:00:00"_s, u"--format"_s,
                           u"lines-csv"_s};
    // Rows that choose their own period keep it; the others use today.
    if (!options.contains(u"--period"_s))
        arguments += {u"--period"_s, u"today"_s};
    arguments += options;
    const CliRun run = runCli(arguments);
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.out.startsWith("\"ticket_id\",\"date_time\""));
    QStringList found;
    // Skips the header. Each row's first field is quoted, so the text between its first two quotes
    // is the ticket id.
    for (const QByteArray &row : run.out.split('\n').mid(1)) {
        if (!row.isEmpty())
            found.append(QString::fromUtf8(row.mid(1, row.indexOf('"', 1) - 1)));
    }
    QCOMPARE(found, ids);
    // The cancelled ticket's row shows its local time with the Paris summer offset and ends with
    // true, and it is the only ticket stored as cancelled.
    if (ids.contains(u"T-3"_s))
        QVERIFY(run.out.contains(
            "\"T-3\",\"2024-05-15T11:05:00.000+02:00\",\"sara\",\"sell\",\"true\""));

    // Into a file, written whole.
    const QString file = path(u"lines.csv"_s);
    // Runs again with --output; the file must hold exactly the bytes printed before.
    QCOMPARE(runCli(arguments + QStringList {u"--output"_s, file}).exitCode, 0);
    QCOMPARE(readFile(file), run.out);
}

void TestCliReport::cleanupTestCase()
{
    // An empty TZ at start is treated as unset; tzset makes the C library read the zone again
    // after the variable is removed.
    if (m_previousZone.isEmpty()) {
        qunsetenv("TZ");
        ::tzset();
    } else {
        ManualClock::setProcessTimeZone(m_previousZone);
    }
}

void TestCliReport::todayAsJson()
{
    const CliRun run = runCli({u"report"_s, u"--tickets"_s, m_shopBox, u"--period"_s, u"today"_s,
                               u"--now"_s, u"2024-05-15T12:00:00"_s});
    QCOMPARE(run.exitCode, 0);
    const QJsonObject report = parseReport(run);
    // toBool(true) makes a missing key fail the comparison instead of passing as false.
    QCOMPARE(report.value(u"separated").toBool(true), false);
    const QJsonObject graphs = report.value(u"graphs").toObject();
    // QJsonObject keeps its keys sorted, so this compares the set of graphs.
    QCOMPARE(graphs.keys(), (QStringList {u"buy"_s, u"profit"_s, u"sell"_s, u"ticket"_s}));

    const QJsonObject sales = graphs.value(u"sell").toObject();
    QCOMPARE(sales.value(u"empty").toBool(true), false);
    const QJsonArray labels = sales.value(u"labels").toArray();
    // 25 labels for 24 hours: index 0 is blank and index h + 1 holds hour h, so label 10 is "09".
    QCOMPARE(labels.size(), 25);
    QCOMPARE(labels.at(0).toString(u"?"_s), QString());
    QCOMPARE(labels.at(10).toString(), u"09"_s);
    const QJsonArray series = sales.value(u"series").toArray();
    QCOMPARE(series.size(), 1);
    const QJsonObject line = series.at(0).toObject();
    QVERIFY(line.value(u"member").isNull());
    QCOMPARE(line.value(u"color").toString(), u"#FFFF6C3F"_s);
    QCOMPARE(line.value(u"points").toArray().size(), 25);
    // 20.00 at 09:15 and 5.50 at 09:40; the cancelled 99.00 at 11:05 counts nowhere.
    QCOMPARE(nonZeroPoints(line), (QStringList {u"10:25.5"_s, u"17:4"_s}));
    // 20 + 5.5 + 4 = 29.5.
    QCOMPARE(line.value(u"total").toDouble(), 29.5);
    QCOMPARE(line.value(u"totalText").toString(), u"29.50 $"_s);

    // The sale without profit is not in the profit graph; nothing was bought today.
    const QJsonObject profit
        = graphs.value(u"profit").toObject().value(u"series").toArray().at(0).toObject();
    // 6 + 1.5 = 7.5, both on x 10.
    QCOMPARE(nonZeroPoints(profit), QStringList {u"10:7.5"_s});
    QCOMPARE(graphs.value(u"buy").toObject().value(u"empty").toBool(), true);
    const QJsonObject tickets
        = graphs.value(u"ticket").toObject().value(u"series").toArray().at(0).toObject();
    // Three sales that were not cancelled; the cancelled one is counted only in cancelledTickets.
    QCOMPARE(tickets.value(u"totalText").toString(), u"3"_s);
    QCOMPARE(tickets.value(u"color").toString(), u"#FF9771FB"_s);

    const QJsonObject summary = report.value(u"summary").toObject();
    QCOMPARE(summary.value(u"saleTickets").toInt(), 3);
    QCOMPARE(summary.value(u"purchaseTickets").toInt(), 0);
    QCOMPARE(summary.value(u"sales").toDouble(), 29.5);
    QCOMPARE(summary.value(u"profit").toDouble(), 7.5);
    QCOMPARE(summary.value(u"cancelledTickets").toInt(), 1);
}

void TestCliReport::periodInLocalTime_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QString>("now");
    QTest::addColumn<QString>("period");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QStringList>("days");
    // The week starts on Monday 13 May and ends at the given now.
    QTest::newRow("Paris, this week on a Wednesday")
        << QByteArray("Europe/Paris") << u"2024-05-15T10:00:00"_s << u"thisWeek"_s
        << u"2024-05-13T00:00:00.000"_s << u"2024-05-15T10:00:00.000"_s
        << QStringList {u"2024-05-13"_s, u"2024-05-14"_s, u"2024-05-15"_s};
    // No midnight on 8 September 2024 in Santiago: the day starts at 01:00.
    QTest::newRow("Santiago, yesterday without a midnight")
        << QByteArray("America/Santiago") << u"2024-09-09T10:00:00"_s << u"yesterday"_s
        << u"2024-09-08T01:00:00.000"_s << u"2024-09-08T23:59:59.000"_s
        << QStringList {u"2024-09-08"_s};
    // 22:30 UTC on 31 May is 00:30 on 1 June in Paris (UTC+2), so thisMonth is June, running from
    // its first midnight to that instant.
    QTest::newRow("an instant in UTC")
        << QByteArray("Europe/Paris") << u"2024-05-31T22:30:00Z"_s << u"thisMonth"_s
        << u"2024-06-01T00:00:00.000"_s << u"2024-06-01T00:30:00.000"_s
        << QStringList {u"2024-06-01"_s};
}

void TestCliReport::periodInLocalTime()
{
    QFETCH(QByteArray, zone);
    QFETCH(QString, now);
    QFETCH(QString, period);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QStringList, days);
    // The command runs in the zone of this process.
    ManualClock::setProcessTimeZone(zone);
    const CliRun run
        = runCli({u"report"_s, u"--tickets"_s, m_shopBox, u"--period"_s, period, u"--now"_s, now});
    QCOMPARE(run.exitCode, 0);
    const QJsonObject range = parseReport(run).value(u"period").toObject();
    // Start and end are local times written without an offset.
    QCOMPARE(range.value(u"start").toString(), start);
    QCOMPARE(range.value(u"end").toString(), end);
    QCOMPARE(range.value(u"days").toVariant().toStringList(), days);
}

void TestCliReport::separatedByMember()
{
    // All_separate gives each seller a line; --current adds the account from owner.json, and EURO
    // puts € in the totals.
    const CliRun run = runCli({u"report"_s, u"--tickets"_s, m_shopBox, u"--period"_s,
                               u"last7Days"_s, u"--now"_s, u"2024-05-15T12:00:00"_s, u"--user"_s,
                               u"All_separate"_s, u"--members"_s, path(u"members.json"_s),
                               u"--current"_s, path(u"owner.json"_s), u"--currency"_s, u"EURO"_s});
    QCOMPARE(run.exitCode, 0);
    const QJsonObject report = parseReport(run);
    QCOMPARE(report.value(u"separated").toBool(), true);
    // The member list's order, the current member last; omar sold nothing and has no line.
    const QJsonArray series
        = report.value(u"graphs").toObject().value(u"sell").toObject().value(u"series").toArray();
    QStringList members, colors, totals;
    for (const QJsonValue &line : series) {
        members.append(line.toObject().value(u"member").toString());
        colors.append(line.toObject().value(u"color").toString());
        totals.append(line.toObject().value(u"totalText").toString());
    }
    QCOMPARE(members,
             (QStringList {u"sara@shop.test"_s, u"ali@shop.test"_s, u"owner@shop.test"_s}));
    QCOMPARE(colors, (QStringList {u"#FFFF6C3F"_s, u"#FF48F0FF"_s, u"#FFD89F8F"_s}));
    // First member 5.50 (the cancelled 99.00 and the 30.00 purchase are not sales), second 20 + 4
    // = 24.00, the current account 12.25; together these make the 41.75 below.
    QCOMPARE(totals, (QStringList {u"5.50 €"_s, u"24.00 €"_s, u"12.25 €"_s}));

    const QJsonObject summary = report.value(u"summary").toObject();
    QCOMPARE(summary.value(u"sales").toDouble(), 41.75);
    QCOMPARE(summary.value(u"purchases").toDouble(), 30.0);
    QCOMPARE(summary.value(u"cancelledTickets").toInt(), 1);
    QCOMPARE(summary.value(u"members").toArray().size(), 3);
}

void TestCliReport::csv_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QStringList>("nonZeroRows");
    // last7Days ends on the 15th, so its seven rows run from 9 to 15 May; the rows with figures
    // are the sale on the 12th, the purchase on the 14th and the 15th's 29.50 from three tickets.
    QTest::newRow("per day") << QStringList {u"--period"_s, u"last7Days"_s} << 7
                             << u"date,sales,purchases,profit,tickets"_s
                             << QStringList {u"2024-05-12,12.25,0.00,2.00,1"_s,
                                             u"2024-05-14,0.00,30.00,0.00,1"_s,
                                             u"2024-05-15,29.50,0.00,7.50,3"_s};
    // Both morning sales fall in the 09:00 row (20 + 5.5 = 25.50, profit 7.50, 2 tickets); the
    // cancelled 11:05 ticket adds nothing.
    QTest::newRow("per hour") << QStringList {u"--period"_s, u"today"_s} << 24
                              << u"hour,sales,purchases,profit,tickets"_s
                              << QStringList {u"2024-05-15 09:00,25.50,0.00,7.50,2"_s,
                                              u"2024-05-15 16:00,4.00,0.00,0.00,1"_s};
    // The member is matched regardless of case, and only that member's 30.00 purchase and 5.50
    // sale remain.
    QTest::newRow("one member") << QStringList {u"--period"_s,  u"last7Days"_s,
                                                u"--user"_s,    u"SARA@shop.test"_s,
                                                u"--members"_s, path(u"members.json"_s)}
                                << 7 << u"date,sales,purchases,profit,tickets"_s
                                << QStringList {u"2024-05-14,0.00,30.00,0.00,1"_s,
                                                u"2024-05-15,5.50,0.00,1.50,1"_s};
}

void TestCliReport::csv()
{
    QFETCH(QStringList, options);
    QFETCH(int, rows);
    QFETCH(QString, header);
    QFETCH(QStringList, nonZeroRows);
    const CliRun run = runCli(QStringList {u"report"_s, u"--tickets"_s, m_shopBox, u"--now"_s,
                                           u"2024-05-15T12:00:00"_s, u"--format"_s, u"csv"_s}
                              + options);
    QCOMPARE(run.exitCode, 0);
    QStringList lines = QString::fromUtf8(run.out).split(u'\n');
    // The output ends with a newline, so the split leaves an empty last element.
    QCOMPARE(lines.takeLast(), QString());
    QCOMPARE(lines.takeFirst(), header);
    QCOMPARE(lines.size(), rows);
    QStringList withFigures;
    for (const QString &line : std::as_const(lines)) {
        // All-zero rows are dropped, so only hours or days with activity are compared.
        if (!line.endsWith(u",0.00,0.00,0.00,0"_s))
            withFigures.append(line);
    }
    QCOMPARE(withFigures, nonZeroRows);
}

// The box is read as it is on disk: while the till holds it open, and without repairing it.
void TestCliReport::readsOnlyAndNeverLocks()
{
    const QDate day(2024, 5, 15);
    const QString file
        = ticketBox(u"open_tickets"_s,
                    {makeTicket(u"T-1"_s, at(day, 9, 0), OperationType::sell, 8.0, 1.0, u"ali"_s)});
    // Appends 8 bytes, which the stderr check below expects the command to report as a damaged
    // tail.
    QVERIFY(writeFile(file, QByteArray("\x40\x00\x00\x00torn", 8), QIODevice::Append));
    const QByteArray before = readFile(file);
    BoxStore till(m_directory.path());
    auto opening = till.openBox<Ticket>(u"open_tickets"_s);
    QVERIFY(QCoro::waitFor(opening).isSuccess()); // takes the lock and cuts the torn tail
    // held is the file as the open store left it, with the tail cut; the next append makes a
    // damaged tail again while the store still has the box open.
    const QByteArray held = readFile(file);
    QVERIFY(writeFile(file, QByteArray("\x40\x00\x00\x00torn", 8), QIODevice::Append));

    const CliRun run = runCli({u"report"_s, u"--tickets"_s, file, u"--period"_s, u"today"_s,
                               u"--now"_s, u"2024-05-15T12:00:00"_s, u"--format"_s, u"csv"_s});
    // The command reads the box while the store has it open, reports the 8-byte tail on stderr and
    // leaves the file exactly as it was.
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.out.contains("2024-05-15 09:00,8.00,0.00,1.00,1"));
    QVERIFY2(run.err.contains("damaged tail of 8 bytes"), run.err.constData());
    QCOMPARE(readFile(file), held + QByteArray("\x40\x00\x00\x00torn", 8));
    // Opening removed only the appended tail; everything before it is unchanged.
    QVERIFY(before.startsWith(held));
    auto closing = till.closeBox(u"open_tickets"_s);
    QCoro::waitFor(closing);
}

void TestCliReport::refusals_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("mentioned");
    const QString box = m_shopBox;
    const QStringList base = {u"report"_s, u"--tickets"_s, box, u"--period"_s, u"today"_s};
    // Exit code 2 for missing or malformed arguments and unreadable files; 1 for files that were
    // read but hold the wrong shape or type of data.
    QTest::newRow("no box") << QStringList {u"report"_s, u"--period"_s, u"today"_s} << 2
                            << u"--tickets"_s;
    QTest::newRow("no period") << QStringList {u"report"_s, u"--tickets"_s, box} << 2
                               << u"--period"_s;
    // The error is expected to name the periods that are accepted, lastMonth among them.
    QTest::newRow("unknown period")
        << QStringList {u"report"_s, u"--tickets"_s, box, u"--period"_s, u"lastYear"_s} << 2
        << u"lastMonth"_s;
    // "euro" is refused here, while "EURO" is accepted in separatedByMember.
    QTest::newRow("unknown currency")
        << base + QStringList {u"--currency"_s, u"euro"_s} << 2 << u"EURO"_s;
    QTest::newRow("unknown format")
        << base + QStringList {u"--format"_s, u"xml"_s} << 2 << u"xml"_s;
    QTest::newRow("unknown operation")
        << base + QStringList {u"--format"_s, u"lines-csv"_s, u"--operation"_s, u"gift"_s} << 2
        << u"gift"_s;
    QTest::newRow("search outside lines-csv")
        << base + QStringList {u"--search"_s, u"T-1"_s} << 2 << u"lines-csv"_s;
    // 30 February is not a date, so the instant fails to parse and is quoted in the error.
    QTest::newRow("bad instant") << base + QStringList {u"--now"_s, u"2024-02-30T10:00"_s} << 2
                                 << u"2024-02-30T10:00"_s;
    QTest::newRow("missing box file")
        << QStringList {u"report"_s, u"--tickets"_s, path(u"none_tickets.tbox"_s), u"--period"_s,
                        u"today"_s}
        << 2 << u"none_tickets.tbox"_s;
    // owner.json holds an object where an array is needed, and members.json an array where an
    // object is needed.
    QTest::newRow("members not a list")
        << base + QStringList {u"--members"_s, path(u"owner.json"_s)} << 1 << u"array"_s;
    QTest::newRow("current not a map")
        << base + QStringList {u"--current"_s, path(u"members.json"_s)} << 1 << u"object"_s;
    QTest::newRow("a box of products")
        << QStringList {u"report"_s, u"--tickets"_s, path(u"products.tbox"_s), u"--period"_s,
                        u"today"_s}
        << 1 << u"not a ticket"_s;
}

void TestCliReport::refusals()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, mentioned);
    // The product box needed by the last row is written by whichever row runs first, and the rest
    // reuse it.
    if (!QFile::exists(path(u"products.tbox"_s))) {
        BoxStore store(m_directory.path());
        auto opening = store.openBox<Product>(u"products"_s);
        QVERIFY(QCoro::waitFor(opening).isSuccess());
        Product product;
        product.id = u"P-1"_s;
        product.title = u"Tea"_s;
        product.dateTime = QDateTime(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC);
        product.updatedAt = product.dateTime;
        auto storing = store.box<Product>(u"products"_s)->put(u"P-1"_s, product);
        QVERIFY(QCoro::waitFor(storing).isSuccess());
        auto closing = store.closeBox(u"products"_s);
        QCoro::waitFor(closing);
    }
    const CliRun run = runCli(arguments);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY(run.out.isEmpty());
    QVERIFY2(QString::fromUtf8(run.err).contains(mentioned), run.err.constData());
}

QTEST_GUILESS_MAIN(TestCliReport)
#include "tst_cli_report.moc"
