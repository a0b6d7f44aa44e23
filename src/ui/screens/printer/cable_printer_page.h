#pragma once

#include <QWidget>

namespace Tillbook {

class AppContext;
class PrinterList;

// The "Cable" page: the printers installed on this machine, listed again each time the page
// shows. A tap chooses one for the receipts; a long press prints the test page on it.
class CablePrinterPage : public QWidget
{
    Q_OBJECT

public:
    explicit CablePrinterPage(AppContext &till, QWidget *parent = nullptr);

    PrinterList *list() const { return m_list; }
    // Lists the installed printers again, away from the window's thread; a listing that fails
    // keeps the printers shown before.
    void enumerate();

Q_SIGNALS:
    void enumerated();

protected:
    void showEvent(QShowEvent *event) override;

private:
    AppContext &m_till;
    PrinterList *m_list;
};

} // namespace Tillbook
