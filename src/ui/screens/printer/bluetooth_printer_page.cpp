/*
 * Lists the paired Bluetooth devices in a PrinterList, using each device's name and address, and
 * connects to one when it is tapped. The first show sets the empty text and starts a single
 * listing, guarded by m_started; tapping the empty list asks again. A tap connects through the
 * Bluetooth service asynchronously. On success it saves the printer, updates the session and
 * selects the row; either outcome shows a notice. A long press prints a Bluetooth test page, but
 * only on the row already selected.
 */
#include "bluetooth_printer_page.h"

#include "app_context.h"
#include "printer_list.h"
#include "printer_page_notices.h"

#include <QCoroTask>
#include <QVBoxLayout>

namespace Tillbook {

BluetoothPrinterPage::BluetoothPrinterPage(AppContext &till, QWidget *parent)
    : QWidget(parent)
    , m_till(till)
    , m_list(new PrinterList(this))
{
    setObjectName(QStringLiteral("BluetoothPrinterPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
    connect(m_list, &PrinterList::emptyTapped, this, &BluetoothPrinterPage::startSequence);
    connect(m_list, &PrinterList::tapped, this, [this](int row) {
        // The entry is copied before the asynchronous connect, so the callback keeps its name and
        // address even if the list is refilled meanwhile.
        const PrinterEntry entry = m_list->entries().at(row);
        QCoro::connect(
            m_till.bluetooth->connect({entry.name, entry.detail}), this,
            [this, entry](const Result &result) {
                const Translator &t = m_till.translator;
                // A failed connection shows the red error notice and leaves preferences, session
                // and selection as they were.
                if (!result.isSuccess()) {
                    m_till.notices.showNotice({t.trans(AppStrings::Error),
                                               t.trans(AppStrings::Printer_connection_failed), 1500,
                                               AppColors::redColor()});
                    return;
                }
                m_till.preferences.putBluetoothPrinter({entry.name, entry.detail});
                // The Bluetooth device name is written into session.cablePrinterName as well as
                // printerName, and the session is then marked connected.
                m_till.session.cablePrinterName = entry.name;
                m_till.session.printerName = entry.name;
                m_till.session.connected.setValue(true);
                m_list->setSelectedName(entry.name);
                m_till.notices.showNotice({t.trans(AppStrings::Printer_Connected),
                                           t.trans(AppStrings::Printer_connected_Successfully),
                                           1500, AppColors::greenColor()});
            });
    });
    connect(m_list, &PrinterList::longPressed, this, [this](int row) {
        // A long press on any row other than the selected printer does nothing.
        if (m_list->entries().at(row).name != m_list->selectedName())
            return;
        QCoro::connect(m_till.printers->printTestBluetooth(), this,
                       [this](const Result &result) { tellTestPageResult(m_till, result); });
    });
}

void BluetoothPrinterPage::startSequence()
{
    // A desktop asks for no Bluetooth permission: the sequence starts at the paired printers.
    QCoro::connect(m_till.bluetooth->pairedDevices(), this,
                   [this](const Expected<QList<BluetoothDevice>> &devices) {
                       // A failed listing keeps the entries shown before. sequenceEnded is emitted
                       // either way, so anything waiting on it is released.
                       if (devices) {
                           QList<PrinterEntry> entries;
                           for (const BluetoothDevice &device : *devices)
                               entries.append({device.name, device.address});
                           m_list->setEntries(entries);
                       }
                       Q_EMIT sequenceEnded();
                   });
}

void BluetoothPrinterPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The empty text is set on every show rather than once in the constructor.
    m_list->setEmptyText(m_till.translator.trans(AppStrings::Bluetooth_not_supported));
    // std::exchange returns the old flag and sets it true, so only the first show starts the
    // listing.
    if (!std::exchange(m_started, true))
        startSequence();
}

} // namespace Tillbook
