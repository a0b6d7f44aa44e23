/*
 * Tests PrinterManagement against two RecordingTransport objects, m_spooler and m_network, and the
 * unsupported Bluetooth service, so each test can check which transport got which bytes. init
 * rebuilds the session before every test with the Cable technology, printer POS-80 and MAD
 * currency, then builds a new PrinterManagement over it. Printing tests compare the sent bytes
 * with the output of buildTicketBytes or buildTestPageBytes. Choice tests write preferences into a
 * temporary store and read them back through restorePrinterChoice. The last test swaps in a real
 * CupsTransport and CupsServer.
 */
#include "cups_server.h"
#include "cups_transport.h"
#include "memory_credential_store.h"
#include "prefs/app_preferences.h"
#include "prefs/preference_keys.h"
#include "prefs/preferences_store.h"
#include "printer_management.h"
#include "receipt/receipt_builder.h"
#include "session/session.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Tillbook;
using namespace std::chrono_literals;

namespace {

// Remembers what it was asked to send instead of sending it.
class RecordingTransport final : public PrinterTransport
{
public:
    // Lists one installed printer, the same name init chooses.
    Expected<QStringList> installedPrinters() override
    {
        return QStringList {QStringLiteral("POS-80")};
    }
    Result sendRaw(const QString &printer, const QByteArray &bytes) override
    {
        // A non-empty refusal makes every send fail with that text as its message and records
        // nothing, so sent only ever holds delivered jobs.
        if (!refusal.isEmpty())
            return Result::error(refusal);
        sent.append({printer, bytes});
        return Result::success({});
    }
    // Each delivered job as printer name and raw bytes, in send order.
    QList<std::pair<QString, QByteArray>> sent;
    QString refusal;
};

// Builds a one-item ticket whose item price and ticket total are both total, so the
// price-condition rows can place the total on either side of the threshold.
Ticket ticketOf(double total)
{
    Ticket ticket;
    ticket.id = QStringLiteral("T-1714557600123");
    ticket.dateTime = QDateTime(QDate(2024, 5, 1), QTime(10, 30), Qt::LocalTime);
    ticket.items = {TicketItem {QStringLiteral("P-1"), QStringLiteral("kg"),
                                QStringLiteral("Tomatoes"), total, 1}};
    ticket.totalPrice = total;
    return ticket;
}

} // namespace

class TestPrinterManagement : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void whenTicketsPrint_data();
    void whenTicketsPrint();
    void saleHearsOnlyReceiptsThatFailed_data();
    void saleHearsOnlyReceiptsThatFailed();
    void networkChoiceUsesTheAddress();
    void testPages();
    void restoreAndChoose_data();
    void restoreAndChoose();
    void restoreNetworkChoice_data();
    void restoreNetworkChoice();
    void chooseNetworkPrinter();
    void realReceiptThroughCups();

private:
    std::unique_ptr<Session> m_session;
    RecordingTransport m_spooler;
    RecordingTransport m_network;
    UnsupportedBluetoothPrinterService m_bluetooth;
    // Declared last, so it is destroyed first, before the session and transports it was built
    // with.
    std::unique_ptr<PrinterManagement> m_printers;
};

// QtTest runs this before every test function, so each test and each data row starts from the same
// session and empty transports.
void TestPrinterManagement::init()
{
    m_session = std::make_unique<Session>();
    m_session->printerTechnology = QStringLiteral("Cable");
    m_session->cablePrinterName = QStringLiteral("POS-80");
    Project project;
    project.projectCurrency = ProjectCurrency::MAD;
    m_session->currentProject = project;
    m_spooler.sent.clear();
    m_spooler.refusal.clear();
    m_network.sent.clear();
    // Built after the session is replaced, so it is given the new session rather than the one just
    // destroyed.
    m_printers = std::make_unique<PrinterManagement>(*m_session, m_spooler, m_network, m_bluetooth);
}

void TestPrinterManagement::whenTicketsPrint_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("condition");
    QTest::addColumn<QString>("printer");
    QTest::addColumn<double>("total");
    QTest::addColumn<bool>("printed");
    QTest::newRow("plain") << true << false << QStringLiteral("POS-80") << 5.0 << true;
    QTest::newRow("printing off") << false << false << QStringLiteral("POS-80") << 5.0 << false;
    // With the condition active and price 100, a total of 100.0 is not printed and 100.01 is: only
    // totals strictly above the price print.
    QTest::newRow("total at the threshold")
        << true << true << QStringLiteral("POS-80") << 100.0 << false;
    QTest::newRow("total above the threshold")
        << true << true << QStringLiteral("POS-80") << 100.01 << true;
    // An empty printer name means no printer is chosen, which gives a failed result and no send.
    QTest::newRow("no printer chosen") << true << false << QString() << 5.0 << false;
}

void TestPrinterManagement::whenTicketsPrint()
{
    QFETCH(bool, enabled);
    QFETCH(bool, condition);
    QFETCH(QString, printer);
    QFETCH(double, total);
    QFETCH(bool, printed);
    m_session->ticketPaperSetting.printingIsEnabled = enabled;
    m_session->ticketPaperSetting.priceConditionIsActive = condition;
    // The threshold the rows' totals are measured against; it matters only in rows where the
    // condition is on.
    m_session->ticketPaperSetting.price = 100;
    m_session->cablePrinterName = printer;
    const Ticket ticket = ticketOf(total);
    const Result result = QCoro::waitFor(m_printers->printTicket(ticket));
    QCOMPARE(result.isSuccess(), printed);
    QCOMPARE(m_spooler.sent.size(), printed ? 1 : 0);
    if (printed) {
        QCOMPARE(m_spooler.sent.first().first, QStringLiteral("POS-80"));
        // The expected bytes come from the same builder with the same paper settings and currency,
        // so this checks that printTicket hands them over unchanged, not what the receipt looks
        // like.
        const auto expected
            = buildTicketBytes(ticket, m_session->ticketPaperSetting, ProjectCurrency::MAD);
        QVERIFY(expected);
        QCOMPARE(m_spooler.sent.first().second, *expected);
    }
    // With the Cable technology the network transport must stay untouched in every row.
    QVERIFY(m_network.sent.isEmpty());
}

void TestPrinterManagement::saleHearsOnlyReceiptsThatFailed_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("printer");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<bool>("told");
    QTest::newRow("printed") << true << u"POS-80"_qs << QString() << false;
    // Printing turned off and no printer chosen both count as success even though a refusal is
    // set, because nothing is sent; only a send the spooler refuses is reported to the sale.
    QTest::newRow("printing off") << false << u"POS-80"_qs << u"stopped"_qs << false;
    QTest::newRow("no printer chosen") << true << QString() << u"stopped"_qs << false;
    QTest::newRow("printer stopped") << true << u"POS-80"_qs << u"stopped"_qs << true;
}

void TestPrinterManagement::saleHearsOnlyReceiptsThatFailed()
{
    QFETCH(bool, enabled);
    QFETCH(QString, printer);
    QFETCH(QString, refusal);
    QFETCH(bool, told);
    m_session->ticketPaperSetting.printingIsEnabled = enabled;
    m_session->cablePrinterName = printer;
    m_spooler.refusal = refusal;
    // Calls the cable path directly rather than printTicket.
    const Result result = QCoro::waitFor(m_printers->printTicketCable(ticketOf(5)));
    QCOMPARE(!result.isSuccess(), told);
    // The spooler's refusal text reaches the caller as the result's message.
    if (told)
        QCOMPARE(result.message, refusal);
}

void TestPrinterManagement::networkChoiceUsesTheAddress()
{
    m_session->printerTechnology = QStringLiteral("Tcp_Ip");
    // With Tcp_Ip the address is still read from cablePrinterName and given as it is to the
    // network transport.
    m_session->cablePrinterName = QStringLiteral("192.0.2.10:9100");
    QVERIFY(QCoro::waitFor(m_printers->printTicket(ticketOf(3))).isSuccess());
    QCOMPARE(m_network.sent.size(), 1);
    QCOMPARE(m_network.sent.first().first, QStringLiteral("192.0.2.10:9100"));
    QVERIFY(m_spooler.sent.isEmpty());
}

void TestPrinterManagement::testPages()
{
    QVERIFY(QCoro::waitFor(m_printers->printTestCable()).isSuccess());
    QCOMPARE(m_spooler.sent.size(), 1);
    // Compared with the builder's own output for the signature image, so only the routing is
    // tested.
    const auto expected = buildTestPageBytes(*loadSignatureImageFile());
    QCOMPARE(m_spooler.sent.first().second, *expected);

    // With printing off the test page fails, and the spooler's count stays at one.
    m_session->ticketPaperSetting.printingIsEnabled = false;
    QVERIFY(!QCoro::waitFor(m_printers->printTestCable()).isSuccess());
    QCOMPARE(m_spooler.sent.size(), 1);

    // The desktop has no Bluetooth printers: the request fails and says so.
    m_session->ticketPaperSetting.printingIsEnabled = true;
    const Result bluetooth = QCoro::waitFor(m_printers->printTestBluetooth());
    QVERIFY(!bluetooth.isSuccess());
    QVERIFY(bluetooth.message.contains(QStringLiteral("not supported")));
}

void TestPrinterManagement::restoreAndChoose_data()
{
    QTest::addColumn<QString>("technology");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("restored");
    // A first run stores neither key, so nothing is restored.
    QTest::newRow("first run") << QString() << QString() << false;
    QTest::newRow("cable with a name")
        << QStringLiteral("Cable") << QStringLiteral("POS-80") << true;
    QTest::newRow("cable without a name") << QStringLiteral("Cable") << QString() << false;
    // Only the Cable technology restores the cable name; Custom_Ticket stored as technology leaves
    // the choice empty even though a name is stored.
    QTest::newRow("receipt page chosen last")
        << QStringLiteral("Custom_Ticket") << QStringLiteral("POS-80") << false;
    // Network printers are remembered under keys of their own.
    QTest::newRow("network technology, installed printer name")
        << QStringLiteral("Tcp_Ip") << QStringLiteral("10.0.0.5") << false;
}

void TestPrinterManagement::restoreAndChoose()
{
    QFETCH(QString, technology);
    QFETCH(QString, name);
    QFETCH(bool, restored);
    // Each row gets its own temporary directory, so no preference carries over between rows.
    QTemporaryDir dir;
    PreferencesStore store(dir.filePath(QStringLiteral("prefs.json")));
    MemoryCredentialStore credentials;
    Session session;
    AppPreferences preferences(store, credentials, session);
    if (!technology.isEmpty())
        preferences.putTechnologyPrinter(technology);
    if (!name.isEmpty())
        preferences.putCablePrinter(name);

    PrinterManagement::restorePrinterChoice(session, preferences);
    // connected is true only when a choice was restored, and only then does cablePrinterName hold
    // the stored name.
    QCOMPARE(session.connected.value(), restored);
    QCOMPARE(session.cablePrinterName, restored ? name : QString());

    // Choosing a printer tells listeners even when one was already chosen.
    PrinterManagement printers(session, m_spooler, m_network, m_bluetooth);
    QSignalSpy changes(&session.connected, &NotifierSignals::changed);
    printers.chooseCablePrinter(QStringLiteral("Kitchen"), preferences);
    QVERIFY(session.connected.value());
    // A restored row starts connected, so choosing switches it off and on again for two
    // notifications; otherwise it goes on once.
    QCOMPARE(changes.size(), restored ? 2 : 1);
    QCOMPARE(session.cablePrinterName, QStringLiteral("Kitchen"));
    // For an installed printer, the destination and the shown name are both the cable name.
    QCOMPARE(session.printerName, QStringLiteral("Kitchen"));
    QCOMPARE(preferences.getCablePrinter(), QStringLiteral("Kitchen"));
    // The choice holds at the next start whatever page the dialog showed before.
    QCOMPARE(preferences.getTechnologyPrinter(), QStringLiteral("Cable"));
}

void TestPrinterManagement::restoreNetworkChoice_data()
{
    QTest::addColumn<QString>("technology");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("destination");
    QTest::addColumn<QString>("name");
    const QStringList two {QStringLiteral(R"({"name":"Counter","host":"192.0.2.10","port":9100})"),
                           QStringLiteral(R"({"name":"Kitchen","host":"fe80::1","port":9101})")};
    // The IPv6 host is put in brackets before the port, giving [fe80::1]:9101, while the entry's
    // name goes to printerName.
    QTest::newRow("chosen and listed")
        << u"Tcp_Ip"_qs << two << u"Kitchen"_qs << u"[fe80::1]:9101"_qs << u"Kitchen"_qs;
    // The chosen name is no longer in the list, so nothing is restored.
    QTest::newRow("chosen, since removed")
        << u"Tcp_Ip"_qs << two.mid(0, 1) << u"Kitchen"_qs << QString() << QString();
    QTest::newRow("the receipt page shown last")
        << u"Custom_Ticket"_qs << two << u"Counter"_qs << QString() << QString();
    QTest::newRow("nothing chosen") << u"Tcp_Ip"_qs << two << QString() << QString() << QString();
    const QStringList broken {QStringLiteral(R"({"name":"Counter","host":"","port":9100})"),
                              QStringLiteral(R"({"name":"Counter","host":"a","port":70000})"),
                              QStringLiteral("not JSON"),
                              QStringLiteral(R"({"name":"Counter","host":"b","port":9100})")};
    // The first three entries have an empty host, a port of 70000 and text that is not JSON; the
    // chosen name Counter ends up matching the fourth, which gives b:9100.
    QTest::newRow("entries that are no printer are left out")
        << u"Tcp_Ip"_qs << broken << u"Counter"_qs << u"b:9100"_qs << u"Counter"_qs;
}

void TestPrinterManagement::restoreNetworkChoice()
{
    QFETCH(QString, technology);
    QFETCH(QStringList, stored);
    QFETCH(QString, chosen);
    QFETCH(QString, destination);
    QFETCH(QString, name);
    QTemporaryDir dir;
    PreferencesStore store(dir.filePath(QStringLiteral("prefs.json")));
    MemoryCredentialStore credentials;
    Session session;
    AppPreferences preferences(store, credentials, session);
    // Written through the store directly under the list's key, so entries that are not printers
    // can be planted.
    store.setStringList(PreferenceKeys::printerNetworkList, stored);
    preferences.putTechnologyPrinter(technology);
    if (!chosen.isEmpty())
        preferences.putNetworkPrinter(chosen);

    PrinterManagement::restorePrinterChoice(session, preferences);
    // connected follows whether a destination came out, and for a network printer printerName
    // holds its name, not the address.
    QCOMPARE(session.connected.value(), !destination.isEmpty());
    QCOMPARE(session.cablePrinterName, destination);
    QCOMPARE(session.printerName, name);
}

void TestPrinterManagement::chooseNetworkPrinter()
{
    QTemporaryDir dir;
    PreferencesStore store(dir.filePath(QStringLiteral("prefs.json")));
    MemoryCredentialStore credentials;
    AppPreferences preferences(store, credentials, *m_session);
    const QList<NetworkPrinter> printers {{u"Counter"_qs, u"192.0.2.10"_qs, 9100},
                                          {u"Bar"_qs, u"printer.shop"_qs, 9200}};
    // Round trip: the list read back must equal the list written.
    QVERIFY(preferences.putNetworkPrinters(printers));
    QCOMPARE(preferences.getNetworkPrinters(), printers);

    // Switched on first, so that choosing has to switch it off and on again.
    m_session->connected.setValue(true);
    QSignalSpy changes(&m_session->connected, &NotifierSignals::changed);
    m_printers->chooseNetworkPrinter(printers.at(1), preferences);
    QCOMPARE(changes.size(), 2); // it was on already: off, then on
    QCOMPARE(m_session->printerName, u"Bar"_qs);
    // The destination joins the host and port with a colon.
    QCOMPARE(m_session->cablePrinterName, u"printer.shop:9200"_qs);
    QCOMPARE(preferences.getTechnologyPrinter(), u"Tcp_Ip"_qs);
    QCOMPARE(preferences.getNetworkPrinter(), std::optional(printers.at(1)));

    // Receipts now go to the network printer's address, not to the installed printer.
    QVERIFY(QCoro::waitFor(m_printers->printTicket(ticketOf(3))).isSuccess());
    QCOMPARE(m_network.sent.size(), 1);
    QCOMPARE(m_network.sent.first().first, u"printer.shop:9200"_qs);
    QVERIFY(m_spooler.sent.isEmpty());

    // Back to an installed printer: the spooler again.
    m_printers->chooseCablePrinter(u"POS-80"_qs, preferences);
    QVERIFY(QCoro::waitFor(m_printers->printTicket(ticketOf(3))).isSuccess());
    QCOMPARE(m_spooler.sent.size(), 1);
    // The network count stays at one, so the cable choice fully replaced the network route.
    QCOMPARE(m_network.sent.size(), 1);
}

void TestPrinterManagement::realReceiptThroughCups()
{
    // Starts a real CUPS server with a queue named receipt, which the session then chooses.
    CupsServer cups;
    QString error;
    QVERIFY2(cups.start(QStringLiteral("receipt"), &error), qPrintable(error));
    CupsTransport transport(QStringLiteral("Tillbook receipt"), 10s);
    PrinterManagement printers(*m_session, transport, m_network, m_bluetooth);
    m_session->cablePrinterName = QStringLiteral("receipt");
    const Ticket ticket = ticketOf(12.5);
    const Result printed = QCoro::waitFor(printers.printTicket(ticket));
    QVERIFY2(printed.isSuccess(), qPrintable(printed.message));
    const auto expected
        = buildTicketBytes(ticket, m_session->ticketPaperSetting, ProjectCurrency::MAD);
    // QTRY_COMPARE keeps polling until the server has the bytes or QtTest's default wait runs out,
    // because the job may reach the server's output after printTicket returns.
    QTRY_COMPARE(cups.printed(), *expected);
    const auto listed = QCoro::waitFor(printers.installedPrinters());
    QVERIFY(listed && listed->contains(QStringLiteral("receipt")));
}

QTEST_GUILESS_MAIN(TestPrinterManagement)
#include "tst_printer_management.moc"
