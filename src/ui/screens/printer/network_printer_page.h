#pragma once

#include "prefs/app_preferences.h"

#include <QWidget>

namespace Tillbook {

class AppContext;
class PrinterList;
class SimpleButton;
class SimpleInput;

// The "Tcp_Ip" page: the network printers the user added (a name, a host and a port, 9100 by
// default), a form to add one and a close mark to remove one. A tap chooses a printer for the
// receipts; a long press prints the test page on it. Sending happens away from the window's
// thread, so an unreachable host costs the transport's time limit, never a frozen window.
class NetworkPrinterPage : public QWidget
{
    Q_OBJECT

public:
    explicit NetworkPrinterPage(AppContext &till, QWidget *parent = nullptr);

    PrinterList *list() const { return m_list; }
    SimpleInput *nameInput() const { return m_name; }
    SimpleInput *hostInput() const { return m_host; }
    SimpleInput *portInput() const { return m_port; }
    SimpleButton *addButton() const { return m_add; }
    const QList<NetworkPrinter> &printers() const { return m_printers; }

Q_SIGNALS:
    // A long press's test page went out or failed.
    void testPageDone(bool sent);

private:
    void add();
    void remove(int row);
    void showPrinters();

    AppContext &m_till;
    QList<NetworkPrinter> m_printers;
    PrinterList *m_list;
    SimpleInput *m_name;
    SimpleInput *m_host;
    SimpleInput *m_port;
    SimpleButton *m_add;
};

} // namespace Tillbook
