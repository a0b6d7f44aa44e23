#pragma once

#include "bluetooth_printer_service.h"
#include "printer_transport.h"
#include "records/expected.h"
#include "records/ticket.h"
#include "selling/ticket_creation.h"

#include <QCoroTask>
#include <QThreadPool>

#include <optional>

namespace Tillbook {

class AppPreferences;
class Session;
struct NetworkPrinter;

// Prints receipts and test pages on the chosen printer. Transports block for a bounded time,
// so their calls run on a thread of their own and the window never waits for a printer.
class PrinterManagement final : public ReceiptPrinting
{
public:
    // `spooler` reaches installed printers (CUPS, or the Windows spooler), `network` printers
    // on the network by address.
    PrinterManagement(Session &session, PrinterTransport &spooler, PrinterTransport &network,
                      BluetoothPrinterService &bluetooth);
    ~PrinterManagement() override;

    // Start-up: with the technology "Cable" and a remembered installed printer, or "Tcp_Ip"
    // and a remembered network printer still listed, that printer is chosen again; otherwise
    // nothing is.
    static void restorePrinterChoice(Session &session, const AppPreferences &preferences);
    // The user picked an installed printer: remember it with its technology, so the next start
    // restores it, and tell listeners even when the connected flag was already on.
    void chooseCablePrinter(const QString &name, AppPreferences &preferences);
    // The same for a network printer: receipts then go to its address.
    void chooseNetworkPrinter(const NetworkPrinter &printer, AppPreferences &preferences);

    // Prints the ticket's receipt when printing is on, the price condition lets it through and
    // a printer is chosen; says why not otherwise.
    QCoro::Task<Result> printTicket(Ticket ticket);
    // The same for ticket creation: a ticket the settings or the missing printer choice keep
    // from printing is a success; only a receipt that should have come out and did not (the
    // printer missing, stopped, out of paper, unreachable...) is a failure.
    QCoro::Task<Result> printTicketCable(Ticket ticket) override;
    // The signature and a cut, on the chosen printer.
    QCoro::Task<Result> printTestCable();
    // The same page on one printer, chosen or not: an installed printer's name, or a network
    // printer's address when `network` is set.
    QCoro::Task<Result> printTestPage(QString destination, bool network);
    QCoro::Task<Result> printTestBluetooth();

    QCoro::Task<Result> sendRawToPrinter(QString printer, QByteArray bytes);
    QCoro::Task<Expected<QStringList>> installedPrinters();

    // Whether a ticket of this total is printed under the current paper settings.
    bool allowsPrinting(const Ticket &ticket) const;

private:
    static void choose(Session &session, const QString &technology, const QString &destination,
                       const QString &name);
    PrinterTransport &transportForChoice();
    QCoro::Task<Result> send(PrinterTransport &transport, QString destination, QByteArray bytes);
    Expected<QByteArray> signature();

    Session &m_session;
    PrinterTransport &m_spooler;
    PrinterTransport &m_network;
    BluetoothPrinterService &m_bluetooth;
    std::optional<QByteArray> m_signature;
    QThreadPool m_printing;
};

} // namespace Tillbook
