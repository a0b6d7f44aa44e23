#pragma once

#include <QWidget>

namespace Tillbook {

class AppContext;
class PrinterList;

// The "Bluetooth" page: the paired Bluetooth printers, or the status text while none is
// listed. This build has no Bluetooth printer service, so the page tells it is not supported.
class BluetoothPrinterPage : public QWidget
{
    Q_OBJECT

public:
    explicit BluetoothPrinterPage(AppContext &till, QWidget *parent = nullptr);

    PrinterList *list() const { return m_list; }
    // Asks the service for the paired printers; a failure leaves the list as it was.
    void startSequence();

Q_SIGNALS:
    void sequenceEnded();

protected:
    void showEvent(QShowEvent *event) override;

private:
    AppContext &m_till;
    PrinterList *m_list;
    bool m_started = false;
};

} // namespace Tillbook
