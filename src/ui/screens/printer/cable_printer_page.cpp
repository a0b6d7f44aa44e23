/*
 * Lists the installed printers by name in a PrinterList, with the name saved in the preferences
 * marked as selected. Every show lists again, and a tap on the empty list retries. A tap hands the
 * name to chooseCablePrinter together with the preferences and marks the row. A long press prints
 * a test page on that row's printer.
 */
#include "cable_printer_page.h"

#include "app_context.h"
#include "printer_list.h"
#include "printer_page_notices.h"

#include <QCoroTask>
#include <QVBoxLayout>

namespace Tillbook {

CablePrinterPage::CablePrinterPage(AppContext &till, QWidget *parent)
    : QWidget(parent)
    , m_till(till)
    , m_list(new PrinterList(this))
{
    setObjectName(QStringLiteral("CablePrinterPage"));
    m_list->setEmptyText(till.translator.trans(AppStrings::not_found_any_installed_printer));
    m_list->setSelectedName(till.preferences.getCablePrinter());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);

    connect(m_list, &PrinterList::emptyTapped, this, &CablePrinterPage::enumerate);
    connect(m_list, &PrinterList::tapped, this, [this](int row) {
        const QString name = m_list->entries().at(row).name;
        m_till.printers->chooseCablePrinter(name, m_till.preferences);
        m_list->setSelectedName(name);
    });
    connect(m_list, &PrinterList::longPressed, this, [this](int row) {
        // Unlike the Bluetooth page, any row can be tested, not only the selected one.
        QCoro::connect(m_till.printers->printTestPage(m_list->entries().at(row).name, false), this,
                       [this](const Result &result) { tellTestPageResult(m_till, result); });
    });
}

void CablePrinterPage::enumerate()
{
    QCoro::connect(m_till.printers->installedPrinters(), this,
                   [this](const Expected<QStringList> &names) {
                       // A failed listing keeps the previous entries. enumerated is emitted in
                       // both cases.
                       if (names) {
                           QList<PrinterEntry> entries;
                           for (const QString &name : *names)
                               entries.append({name, QString()});
                           m_list->setEntries(entries);
                       }
                       Q_EMIT enumerated();
                   });
}

void CablePrinterPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    enumerate();
}

} // namespace Tillbook
