/*
 * Keeps the printer choice in the session and prints receipts and test pages through one of two
 * transports or the Bluetooth service. The choice methods write the technology, destination and
 * name into the session and toggle its connected flag. The print methods check the settings, load
 * the signature once, build the bytes and hand them to send(). send() runs the blocking transport
 * call on a one-thread pool, so jobs reach the printers one at a time and in order. The destructor
 * waits for jobs still queued.
 */
#include "printer_management.h"

#include "io/background.h"
#include "prefs/app_preferences.h"
#include "prefs/preferences_store.h"
#include "receipt/receipt_builder.h"
#include "session/session.h"

#include <QCoroFuture>

namespace Tillbook {

namespace {

// Technology values as stored in the preferences and the session. A stored technology other than
// these two leaves no printer chosen at start-up.
const QString cable = QStringLiteral("Cable");
const QString network = QStringLiteral("Tcp_Ip");

} // namespace

PrinterManagement::PrinterManagement(Session &session, PrinterTransport &spooler,
                                     PrinterTransport &network, BluetoothPrinterService &bluetooth)
    : m_session(session)
    , m_spooler(spooler)
    , m_network(network)
    , m_bluetooth(bluetooth)
{
    // One print job at a time reaches the printers, in the order they were asked for.
    m_printing.setMaxThreadCount(1);
}

PrinterManagement::~PrinterManagement()
{
    // Blocks until every queued print or listing job has run, so none is left pending when the
    // manager goes.
    m_printing.waitForDone();
}

void PrinterManagement::restorePrinterChoice(Session &session, const AppPreferences &preferences)
{
    // The stored technology is copied even when no printer follows it: "Cable" with an empty
    // stored name leaves the technology set but no destination.
    session.printerTechnology = preferences.getTechnologyPrinter();
    if (session.printerTechnology == cable) {
        const QString name = preferences.getCablePrinter();
        if (!name.isEmpty())
            choose(session, cable, name, name);
    } else if (session.printerTechnology == network) {
        if (const auto printer = preferences.getNetworkPrinter())
            choose(session, network, printer->address(), printer->name);
    }
}

void PrinterManagement::choose(Session &session, const QString &technology,
                               const QString &destination, const QString &name)
{
    session.printerTechnology = technology;
    // The field is named for cable printers but also holds a network printer's address. The print
    // methods check it and pass it to the transport as it is.
    session.cablePrinterName = destination;
    session.printerName = name;
    // Off, then on: listeners hear of a new choice even when one was already made.
    session.connected.setValue(false);
    session.connected.setValue(true);
}

void PrinterManagement::chooseCablePrinter(const QString &name, AppPreferences &preferences)
{
    // The session changes first, so listeners hear of the choice before the preferences are
    // written.
    choose(m_session, cable, name, name);
    PreferencesStore::Batch batch(preferences.store());
    preferences.putCablePrinter(name);
    preferences.putTechnologyPrinter(cable);
}

void PrinterManagement::chooseNetworkPrinter(const NetworkPrinter &printer,
                                             AppPreferences &preferences)
{
    choose(m_session, network, printer.address(), printer.name);
    PreferencesStore::Batch batch(preferences.store());
    preferences.putNetworkPrinter(printer.name);
    preferences.putTechnologyPrinter(network);
}

bool PrinterManagement::allowsPrinting(const Ticket &ticket) const
{
    const TicketPaperSetting &setting = m_session.ticketPaperSetting;
    if (!setting.printingIsEnabled)
        return false;
    // A ticket at or below the threshold is not printed.
    return !setting.priceConditionIsActive || ticket.totalPrice > setting.price;
}

PrinterTransport &PrinterManagement::transportForChoice()
{
    // Any technology other than "Tcp_Ip", including an empty one, goes to the spooler.
    return m_session.printerTechnology == network ? m_network : m_spooler;
}

Expected<QByteArray> PrinterManagement::signature()
{
    // The signature file is read once and then cached. A failed load is not cached, so the next
    // print tries again.
    if (!m_signature) {
        const auto loaded = loadSignatureImageFile();
        if (!loaded)
            return loaded;
        m_signature = *loaded;
    }
    return *m_signature;
}

QCoro::Task<Result> PrinterManagement::printTicket(Ticket ticket)
{
    // The order of the checks decides which reason is given: printing off, then no printer, then
    // the signature, then building the receipt.
    if (!allowsPrinting(ticket))
        co_return Result::error(QStringLiteral("Printing is off for this ticket"));
    if (m_session.cablePrinterName.isEmpty())
        co_return Result::error(QStringLiteral("No printer is chosen"));
    const auto signatureFile = signature();
    if (!signatureFile)
        co_return Result::error(signatureFile.error());
    const ProjectCurrency currency = m_session.currentProject
        ? m_session.currentProject->projectCurrency
        : ProjectCurrency::DOLAR;
    const auto bytes
        = buildTicketBytes(ticket, m_session.ticketPaperSetting, currency, *signatureFile);
    if (!bytes)
        co_return Result::error(bytes.error());
    auto sending = sendRawToPrinter(m_session.cablePrinterName, *bytes);
    co_return co_await sending;
}

QCoro::Task<Result> PrinterManagement::printTicketCable(Ticket ticket)
{
    // Both conditions give success here, so printTicket can then only fail on the signature, on
    // building the receipt or in the transport.
    if (!allowsPrinting(ticket) || m_session.cablePrinterName.isEmpty())
        co_return Result::success({});
    auto printing = printTicket(std::move(ticket));
    co_return co_await printing;
}

QCoro::Task<Result> PrinterManagement::printTestCable()
{
    // The transport follows the chosen technology, and the destination is whatever the session
    // holds, a name or an address.
    auto printing = printTestPage(m_session.cablePrinterName, &transportForChoice() == &m_network);
    co_return co_await printing;
}

QCoro::Task<Result> PrinterManagement::printTestPage(QString destination, bool network)
{
    if (!m_session.ticketPaperSetting.printingIsEnabled)
        co_return Result::error(QStringLiteral("Printing is off"));
    const auto signatureFile = signature();
    if (!signatureFile)
        co_return Result::error(signatureFile.error());
    const auto bytes = buildTestPageBytes(*signatureFile);
    if (!bytes)
        co_return Result::error(bytes.error());
    // Unlike printTicket, this builds the page before checking the destination, so a signature or
    // build failure is reported even with no printer chosen.
    if (destination.isEmpty())
        co_return Result::error(QStringLiteral("No printer is chosen"));
    auto sending = send(network ? m_network : m_spooler, destination, *bytes);
    co_return co_await sending;
}

QCoro::Task<Result> PrinterManagement::printTestBluetooth()
{
    if (!m_session.ticketPaperSetting.printingIsEnabled)
        co_return Result::error(QStringLiteral("Printing is off"));
    const auto signatureFile = signature();
    if (!signatureFile)
        co_return Result::error(signatureFile.error());
    // The signature image file itself is the test page here. The paper is cut only after a
    // successful print, and the cut's result is ignored, so the result returned is the print's.
    auto printing = m_bluetooth.printImageFile(*signatureFile);
    const Result printed = co_await printing;
    if (printed.isSuccess()) {
        auto cutting = m_bluetooth.cutPaper();
        co_await cutting;
    }
    co_return printed;
}

QCoro::Task<Result> PrinterManagement::sendRawToPrinter(QString printer, QByteArray bytes)
{
    auto sending = send(transportForChoice(), std::move(printer), std::move(bytes));
    co_return co_await sending;
}

QCoro::Task<Result> PrinterManagement::send(PrinterTransport &transport, QString destination,
                                            QByteArray bytes)
{
    // The job keeps copies of the destination and bytes and a pointer to the transport. With one
    // pool thread, it waits behind any earlier job.
    PrinterTransport *target = &transport;
    auto sending = runInBackground(
        m_printing, [target, destination, bytes] { return target->sendRaw(destination, bytes); });
    co_return co_await sending;
}

QCoro::Task<Expected<QStringList>> PrinterManagement::installedPrinters()
{
    // Listing always goes through the spooler, whatever technology is chosen, and queues behind
    // print jobs on the same pool.
    PrinterTransport *transport = &m_spooler;
    auto listing
        = runInBackground(m_printing, [transport] { return transport->installedPrinters(); });
    co_return co_await listing;
}

} // namespace Tillbook
