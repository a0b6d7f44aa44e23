/*
 * Runs the command-line "receipt" and "printers" commands and compares what they produce with what
 * the till's receipt builder makes in this process. Each run gets the sample ticket as a JSON
 * file. The bytes the command writes to standard output, to a local TCP listener or to a queue on
 * a test print server must equal buildTicketBytes for the same ticket, settings and currency.
 * Other cases cover the PNG preview and the exit codes and messages for rejected inputs.
 */
#include "cli_runner.h"
#include "cups_server.h"
#include "receipt/receipt_builder.h"

#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

using namespace Tillbook;

namespace {

Ticket sampleTicket()
{
    Ticket ticket;
    ticket.id = QStringLiteral("T-1714557600123");
    ticket.dateTime = QDateTime(QDate(2024, 5, 1), QTime(10, 30), Qt::LocalTime);
    ticket.operationType = OperationType::sell;
    // The total set below, 10.75, is 3.5 × 2 + 1.25 × 3 from these two lines.
    ticket.items = {TicketItem {QStringLiteral("P-1"), QStringLiteral("kg"),
                                QStringLiteral("Tomatoes"), 3.5, 2},
                    TicketItem {QStringLiteral("P-2"), QStringLiteral("piece"),
                                QStringLiteral("Bread"), 1.25, 3}};
    ticket.totalPrice = 10.75;
    ticket.userId = QStringLiteral("ali");
    ticket.updatedAt = QDateTime(QDate(2024, 5, 1), QTime(9, 30), Qt::UTC);
    return ticket;
}

// Returns the path even when the write fails, so a failed write shows up as the command being
// unable to read the ticket.
QString writeJson(const QTemporaryDir &dir, const QString &name, const QJsonObject &object)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(QJsonDocument(object).toJson());
    return path;
}

QJsonObject ticketJson(const Ticket &ticket)
{
    QVariantMap map = ticket.toMap();
    map.remove(QStringLiteral("updatedAt")); // a receipt does not need it
    return QJsonObject::fromVariantMap(map);
}

} // namespace

class TestCliReceipt : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void bytesAsTheTillBuildsThem_data();
    void bytesAsTheTillBuildsThem();
    void preview();
    void refusals_data();
    void refusals();
    void printsToNetworkPrinter();
    void printsThroughCupsAndListsPrinters();

private:
    QTemporaryDir m_dir;
};

void TestCliReceipt::bytesAsTheTillBuildsThem_data()
{
    QTest::addColumn<QString>("settingsJson");
    QTest::addColumn<QString>("currency");
    // An empty string leaves the option off: no --settings means the default TicketPaperSetting
    // and no --currency means dollars, and the expected bytes below are built the same way.
    QTest::newRow("first-run settings, default currency") << QString() << QString();
    QTest::newRow("58 mm with an extra line, dirhams")
        << QStringLiteral(R"({"ticketSize":"mm58","otherData":[{"key":"Tel","value":"+212 5"}]})")
        << QStringLiteral("MAD");
}

void TestCliReceipt::bytesAsTheTillBuildsThem()
{
    QFETCH(QString, settingsJson);
    QFETCH(QString, currency);
    const Ticket ticket = sampleTicket();
    QStringList arguments = {QStringLiteral("receipt"), QStringLiteral("--ticket"),
                             writeJson(m_dir, QStringLiteral("ticket.json"), ticketJson(ticket))};
    TicketPaperSetting settings;
    if (!settingsJson.isEmpty()) {
        // The same JSON goes to the command and builds the expected settings, so both sides use
        // identical paper settings.
        settings = *TicketPaperSetting::fromJson(settingsJson);
        const QString path = m_dir.filePath(QStringLiteral("settings.json"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(settingsJson.toUtf8());
        file.close();
        arguments << QStringLiteral("--settings") << path;
    }
    if (!currency.isEmpty())
        arguments << QStringLiteral("--currency") << currency;
    const CliRun run = runCli(arguments);
    QCOMPARE(run.exitCode, 0);
    // Any non-empty currency is taken as MAD, which matches the only row that sets one.
    const auto expected = buildTicketBytes(
        ticket, settings, currency.isEmpty() ? ProjectCurrency::DOLAR : ProjectCurrency::MAD);
    QVERIFY(expected);
    QCOMPARE(run.out, *expected);
}

void TestCliReceipt::preview()
{
    // LeakSanitizer's exit-time scan crashes in a sanitized build whose GUI application ran
    // with a runtime folder (a fault of the scan, not of the program): no leak scan here.
    const QByteArray sanitizerOptions = qgetenv("ASAN_OPTIONS");
    // A command started from here inherits this environment, so leak detection is off for it too;
    // the guard restores the previous value, or unsets the variable if it had none (isNull tells
    // an absent variable from an empty one).
    qputenv("ASAN_OPTIONS", "detect_leaks=0");
    const auto restore = qScopeGuard([&] {
        if (sanitizerOptions.isNull())
            qunsetenv("ASAN_OPTIONS");
        else
            qputenv("ASAN_OPTIONS", sanitizerOptions);
    });
    const QString png = m_dir.filePath(QStringLiteral("receipt.png"));
    const QString out = m_dir.filePath(QStringLiteral("receipt.bin"));
    const CliRun run
        = runCli({QStringLiteral("receipt"), QStringLiteral("--ticket"),
                  writeJson(m_dir, QStringLiteral("ticket.json"), ticketJson(sampleTicket())),
                  QStringLiteral("--preview"), png, QStringLiteral("--out"), out});
    QCOMPARE(run.exitCode, 0);
    // With both --preview and --out given, nothing goes to standard output.
    QVERIFY(run.out.isEmpty());
    const QImage image(png);
    QCOMPARE(image.width(), 558); // 80 mm paper
    QVERIFY(image.height() > 200);
    // Only checks that receipt bytes were written; their exact content is covered by
    // bytesAsTheTillBuildsThem.
    QVERIFY(QFile(out).size() > 100);
}

void TestCliReceipt::refusals_data()
{
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<QJsonObject>("ticket");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    const QJsonObject good = ticketJson(sampleTicket());
    // Without the items key the ticket is read but cannot be used, so the expected exit code is 1.
    QJsonObject noItems = good;
    noItems.remove(QStringLiteral("items"));
    QJsonObject arabicLine = good;
    QTest::newRow("ticket without lines key")
        << QStringList() << noItems << 1 << QStringLiteral("items");
    // A bad option value exits with 2. A ticket or printer that cannot be used exits with 1.
    QTest::newRow("unknown currency")
        << QStringList {QStringLiteral("--currency"), QStringLiteral("EUR")} << good << 2
        << QStringLiteral("not a currency");
    QTest::newRow("missing signature file")
        << QStringList {QStringLiteral("--signature"), QStringLiteral("/nonexistent/sign.png")}
        << good << 2 << QStringLiteral("cannot read");
    // Nothing is expected to listen on port 1 of the loopback address, so the connection fails.
    QTest::newRow("printer that is not there")
        << QStringList {QStringLiteral("--print"), QStringLiteral("tcp://127.0.0.1:1")} << good << 1
        << QStringLiteral("cannot be reached");
}

void TestCliReceipt::refusals()
{
    QFETCH(QStringList, extra);
    QFETCH(QJsonObject, ticket);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    const CliRun run = runCli(QStringList {QStringLiteral("receipt"), QStringLiteral("--ticket"),
                                           writeJson(m_dir, QStringLiteral("bad.json"), ticket)}
                              + extra);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(QString::fromUtf8(run.err).contains(message), run.err.constData());
}

void TestCliReceipt::printsToNetworkPrinter()
{
    QTcpServer printer;
    QVERIFY(printer.listen(QHostAddress::LocalHost));
    const Ticket ticket = sampleTicket();
    const CliRun run = runCli({QStringLiteral("receipt"), QStringLiteral("--ticket"),
                               writeJson(m_dir, QStringLiteral("ticket.json"), ticketJson(ticket)),
                               QStringLiteral("--print"),
                               QStringLiteral("tcp://127.0.0.1:%1").arg(printer.serverPort())});
    QCOMPARE(run.exitCode, 0);
    // The connection is accepted once the command has run; reading continues until 500 ms pass
    // with no data, and a last readAll takes anything left.
    QVERIFY(printer.waitForNewConnection(5000));
    QTcpSocket *connection = printer.nextPendingConnection();
    QByteArray received;
    while (connection->waitForReadyRead(500))
        received += connection->readAll();
    received += connection->readAll();
    // Default settings and dollars match this run, which passed neither --settings nor --currency.
    QCOMPARE(received, *buildTicketBytes(ticket, TicketPaperSetting(), ProjectCurrency::DOLAR));
}

void TestCliReceipt::printsThroughCupsAndListsPrinters()
{
    // Starts a test print server with a single queue, named by start's argument; the printers
    // command must list exactly that name, one per line.
    CupsServer cups;
    QString error;
    QVERIFY2(cups.start(QStringLiteral("counter"), &error), qPrintable(error));
    const CliRun listed = runCli({QStringLiteral("printers")});
    QCOMPARE(listed.exitCode, 0);
    QCOMPARE(listed.out, QByteArray("counter\n"));

    const Ticket ticket = sampleTicket();
    const CliRun run = runCli({QStringLiteral("receipt"), QStringLiteral("--ticket"),
                               writeJson(m_dir, QStringLiteral("ticket.json"), ticketJson(ticket)),
                               QStringLiteral("--print"), QStringLiteral("counter")});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    // QTRY_COMPARE polls, because the job can reach the server after the command has exited.
    QTRY_COMPARE(cups.printed(),
                 *buildTicketBytes(ticket, TicketPaperSetting(), ProjectCurrency::DOLAR));
}

QTEST_GUILESS_MAIN(TestCliReceipt)
#include "tst_cli_receipt.moc"
