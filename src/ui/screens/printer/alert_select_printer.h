#pragma once

#include "kit/dialogs.h"

class QStackedWidget;
class QToolButton;

namespace Tillbook {

class AppContext;
class BluetoothPrinterPage;
class CablePrinterPage;
class CustomTicketPage;
class MenuSelectableText;
class NetworkPrinterPage;

// The one dialog where the receipt printer is chosen and the receipt shaped: a technology menu
// ("Cable", "Bluetooth", "Tcp_Ip", "Custom_Ticket"), a settings icon and the page of the
// technology shown. Every change takes effect at once; there is no confirm button.
class AlertSelectPrinter : public KitDialog
{
    Q_OBJECT

public:
    AlertSelectPrinter(AppContext &till, QWidget *parent = nullptr);

    MenuSelectableText *technologyMenu() const { return m_menu; }
    QToolButton *settingsButton() const { return m_settings; }
    // The page on show, by its menu name.
    QString page() const;
    CablePrinterPage *cablePage() const { return m_cable; }
    BluetoothPrinterPage *bluetoothPage() const { return m_bluetooth; }
    NetworkPrinterPage *networkPage() const { return m_network; }
    CustomTicketPage *customTicketPage() const { return m_custom; }

    void showPage(const QString &name);

private:
    AppContext &m_till;
    MenuSelectableText *m_menu;
    QToolButton *m_settings;
    QStackedWidget *m_pages;
    CablePrinterPage *m_cable;
    BluetoothPrinterPage *m_bluetooth;
    NetworkPrinterPage *m_network;
    CustomTicketPage *m_custom;
    QSize m_narrow;
    QSize m_wide;
};

// Opens the printer dialog over the context's window, on the "Cable" page. A click outside it
// closes it, and it goes with the screen that opened it.
AlertSelectPrinter *selectPrinterDialog(QWidget *context, AppContext &till);

} // namespace Tillbook
