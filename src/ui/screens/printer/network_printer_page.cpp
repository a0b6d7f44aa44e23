/*
 * Keeps the network printers stored in preferences in step with what the page shows. m_printers is
 * read once at construction; every add or remove writes the whole list back with
 * putNetworkPrinters, then showPrinters rebuilds the PrinterList entries from it in the same
 * order, so a row given by any list signal is an index into m_printers. The form checks name, host
 * and port before adding. A tap chooses a printer through the printer service. A long press sends
 * a test page and reports it with a notice and testPageDone.
 */
#include "network_printer_page.h"

#include "app_context.h"
#include "kit/simple_button.h"
#include "kit/simple_input.h"
#include "printer_list.h"
#include "printer_page_notices.h"

#include <QCoroTask>
#include <QGridLayout>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <algorithm>

namespace Tillbook {

namespace {

// A host is typed by hand: a name or an address, never spaces or a path.
bool isHost(const QString &host)
{
    // The pattern is anchored at both ends and uses +, so an empty host fails, as does any space,
    // slash or other character: "print-server" matches, "print server" does not. The expression is
    // static so it is built once.
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9.:_%-]+$"));
    return allowed.match(host).hasMatch();
}

} // namespace

NetworkPrinterPage::NetworkPrinterPage(AppContext &till, QWidget *parent)
    : QWidget(parent)
    , m_till(till)
    , m_printers(till.preferences.getNetworkPrinters())
    , m_list(new PrinterList(this))
    , m_name(new SimpleInput(till.translator.trans(AppStrings::Name)))
    , m_host(new SimpleInput(till.translator.trans(AppStrings::Host)))
    , m_port(new SimpleInput(till.translator.trans(AppStrings::Port)))
    , m_add(new SimpleButton(AppColors::buttonAddBlue(), till.translator.trans(AppStrings::ADD), 40,
                             14))
{
    setObjectName(QStringLiteral("NetworkPrinterPage"));
    m_list->setRemovable(true);
    m_list->setEmptyText(till.translator.trans(AppStrings::No_network_printer));
    // The printer chosen earlier is marked by name; if none is stored, no line is marked.
    if (const auto chosen = till.preferences.getNetworkPrinter())
        m_list->setSelectedName(chosen->name);
    m_port->setNumbersOnly(true);
    // The port field starts at the default port and goes back to it after each add.
    m_port->setText(QString::number(NetworkPrinter::defaultPort));
    for (SimpleInput *input : {m_name, m_host, m_port})
        input->setFixedHeight(45);

    auto *form = new QGridLayout;
    form->setSpacing(6);
    form->addWidget(m_name, 0, 0, 1, 2);
    form->addWidget(m_host, 1, 0);
    form->addWidget(m_port, 1, 1);
    form->addWidget(m_add, 2, 0, 1, 2);
    form->setColumnStretch(0, 3);
    form->setColumnStretch(1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list, 1);
    layout->addLayout(form);
    // Fills the list from the printers read above; from here on, list rows and m_printers indexes
    // match.
    showPrinters();

    connect(m_add, &QPushButton::clicked, this, &NetworkPrinterPage::add);
    connect(m_list, &PrinterList::removeRequested, this, &NetworkPrinterPage::remove);
    connect(m_list, &PrinterList::tapped, this, [this](int row) {
        // The row indexes m_printers directly, because showPrinters builds the entries in
        // m_printers order after every change.
        m_till.printers->chooseNetworkPrinter(m_printers.at(row), m_till.preferences);
        m_list->setSelectedName(m_printers.at(row).name);
    });
    connect(m_list, &PrinterList::longPressed, this, [this](int row) {
        // The test page is awaited without blocking the window, with the page as the
        // continuation's context object; when the page is sent or fails, a notice shows and
        // testPageDone reports whether it went out.
        QCoro::connect(m_till.printers->printTestPage(m_printers.at(row).address(), true), this,
                       [this](const Result &result) {
                           tellTestPageResult(m_till, result);
                           Q_EMIT testPageDone(result.isSuccess());
                       });
    });
}

void NetworkPrinterPage::add()
{
    const Translator &t = m_till.translator;
    const NetworkPrinter printer {m_name->text().trimmed(), m_host->text().trimmed(),
                                  quint16(m_port->text().toUInt())};
    // The range is checked on this unclipped value because the quint16 cast above wraps, so 70000
    // would become 4464 and pass. toUInt gives 0 for empty or non-numeric text, which this check
    // also refuses.
    const uint port = m_port->text().toUInt();
    if (printer.name.isEmpty() || !isHost(printer.host) || port == 0 || port > 65535) {
        m_till.notices.showNotice({t.trans(AppStrings::Error),
                                   t.trans(AppStrings::Invalid_printer_address), 4000,
                                   AppColors::redColor()});
        return;
    }
    // Names must be unique and are compared exactly, case included; two printers may share a host.
    const bool listed
        = std::any_of(m_printers.cbegin(), m_printers.cend(),
                      [&](const NetworkPrinter &p) { return p.name == printer.name; });
    if (listed) {
        m_till.notices.showNotice({t.trans(AppStrings::Error),
                                   t.trans(AppStrings::Duplicate_printer), 4000,
                                   AppColors::redColor()});
        return;
    }
    m_printers.append(printer);
    // The whole list is written back, then the form is cleared for the next entry.
    m_till.preferences.putNetworkPrinters(m_printers);
    m_name->setText(QString());
    m_host->setText(QString());
    m_port->setText(QString::number(NetworkPrinter::defaultPort));
    showPrinters();
}

void NetworkPrinterPage::remove(int row)
{
    // The removal is saved at once, with no confirmation step here.
    const NetworkPrinter removed = m_printers.takeAt(row);
    m_till.preferences.putNetworkPrinters(m_printers);
    Session &session = m_till.session;
    // Receipts must not keep going to a printer that is no longer listed.
    if (session.printerTechnology == QLatin1StringView("Tcp_Ip")
        && session.cablePrinterName == removed.address() && session.printerName == removed.name) {
        // The session is cleared only when it uses TCP/IP and both its stored address and its name
        // match the removed printer; it is then marked disconnected.
        session.cablePrinterName.clear();
        session.printerName.clear();
        session.connected.setValue(false);
    }
    showPrinters();
}

void NetworkPrinterPage::showPrinters()
{
    // Each line shows the printer's name, with its address underneath as the detail.
    QList<PrinterEntry> entries;
    for (const NetworkPrinter &printer : m_printers)
        entries.append({printer.name, printer.address()});
    m_list->setEntries(entries);
}

} // namespace Tillbook
