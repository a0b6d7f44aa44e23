/*
 * Shows the tickets of a day range as a table that can be filtered by operation and searched, with
 * printing, cancelling or restoring, and CSV export. reload reads the tickets between m_start and
 * m_end into m_inRange; showList then applies the text search and the operation filter to that
 * copy, so a search or filter change never reads again. The range starts as the current day; the
 * date pickers move either end, and the session's refreshTableTicket notifier and each
 * non-spontaneous show re-read it. applyLayout switches the filter grid between one row and two
 * when the window crosses HomePage::smallScreenWidth.
 */
#include "ticket_page.h"

#include "app_context.h"
#include "kit/date_picker.h"
#include "kit/dialogs.h"
#include "kit/menu_selectable_text.h"
#include "kit/simple_button.h"
#include "kit/simple_input.h"
#include "kit/theme.h"
#include "reports/date_range.h"
#include "reports/ticket_list.h"
#include "screens/home_page.h"
#include "session/clock.h"
#include "ticket_cancellation.h"
#include "ticket_table.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QShowEvent>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace Tillbook {

QStringList TicketPage::operations()
{
    // setOperation matches these exact texts; the first one is the initial choice and clears the
    // filter.
    return {QStringLiteral("All"), QStringLiteral("Sale"), QStringLiteral("Buy")};
}

TicketPage::TicketPage(AppContext &till, QWidget *parent)
    : QWidget(parent)
    , m_till(till)
    , m_fromLabel(new QLabel(till.translator.trans(AppStrings::FROM), this))
    , m_toLabel(new QLabel(till.translator.trans(AppStrings::TO), this))
    , m_startPicker(new DatePicker(till.session, till.clock, this))
    , m_endPicker(new DatePicker(till.session, till.clock, this))
    , m_operation(new MenuSelectableText(till.translator, operations(), operations().first(), this))
    , m_search(new SimpleInput(till.translator.trans(AppStrings::Search), 1, this))
    , m_export(new SimpleButton(AppColors::buttonAddBlue(),
                                till.translator.trans(AppStrings::Export_tickets), 37, 14, 0, this))
    , m_table(new TicketTable(till.translator, till.session, this))
    , m_filterRow(new QGridLayout)
{
    setObjectName(QStringLiteral("TicketPage"));
    // The initial range is the whole current day by the till's clock.
    const QDateTime now = till.clock.currentDateTime();
    m_start = startOfDay(now);
    m_end = endOfDay(now);
    m_startPicker->setObjectName(QStringLiteral("ticketStart"));
    m_endPicker->setObjectName(QStringLiteral("ticketEnd"));
    m_operation->setObjectName(QStringLiteral("ticketOperation"));
    m_search->setObjectName(QStringLiteral("ticketSearch"));
    m_search->setFixedHeight(37);
    m_export->setObjectName(QStringLiteral("ticketExport"));
    // At least 110 wide, wider when the translated label needs more.
    m_export->setMinimumWidth(std::max(110, m_export->sizeHint().width()));
    for (QLabel *label : {m_fromLabel, m_toLabel})
        label->setFont(Theme::font(14, QFont::Bold));
    m_operation->setMinimumWidth(120);

    m_filterRow->setContentsMargins(0, 0, 0, 0);
    m_filterRow->setHorizontalSpacing(10);
    m_filterRow->setVerticalSpacing(4);
    auto *searchRow = new QHBoxLayout;
    searchRow->setSpacing(10);
    searchRow->addWidget(m_search, 1);
    searchRow->addWidget(m_export);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addLayout(m_filterRow);
    layout->addLayout(searchRow);
    layout->addWidget(m_table, 1);
    // The first call always lays out, because m_laidOut is still false.
    applyLayout();

    connect(m_startPicker, &DatePicker::datePicked, this, &TicketPage::setStartDay);
    connect(m_endPicker, &DatePicker::datePicked, this, &TicketPage::setEndDay);
    connect(m_operation, &MenuSelectableText::chosen, this, &TicketPage::setOperation);
    connect(m_search, &SimpleInput::changed, this, &TicketPage::search);
    connect(m_export, &QPushButton::clicked, this, &TicketPage::chooseExportFile);
    connect(m_table, &TicketTable::ticketTapped, this, &TicketPage::oneClick);
    connect(m_table, &TicketTable::ticketLongPressed, this, &TicketPage::longClick);
    // Any pulse of this notifier, including the one longClick sends, re-reads the range.
    connect(&till.session.refreshTableTicket, &NotifierSignals::changed, this, &TicketPage::reload);
}

void TicketPage::setStartDay(QDate day)
{
    m_startPicker->setPickedDate(day);
    // Noon is only a time inside the picked day; startOfDay turns it into that day's beginning.
    // The start is not checked against m_end.
    m_start = startOfDay(QDateTime(day, QTime(12, 0)));
    reload();
}

void TicketPage::setEndDay(QDate day)
{
    m_endPicker->setPickedDate(day);
    const QDateTime end = endOfDay(QDateTime(day, QTime(12, 0)));
    // An end day earlier than the start day is refused; an end on the start's own day passes,
    // since its end of day lies after the start of day.
    if (end <= m_start)
        return; // the picker shows the day, the list keeps the range it had
    m_end = end;
    reload();
}

void TicketPage::setOperation(const QString &choice)
{
    // Any other choice, which is All, clears the filter so both operations show.
    if (choice == u"Sale")
        m_filter = OperationType::sell;
    else if (choice == u"Buy")
        m_filter = OperationType::buy;
    else
        m_filter.reset();
    // Keeps the chooser's text on the chosen entry.
    m_operation->setInitialText(choice);
    // Only the shown list changes; m_inRange is not read again.
    showList();
}

void TicketPage::reload()
{
    auto read = m_till.tickets.getTicketsBetween(m_start, m_end);
    // On a failed read the error shows for 4 s and the list is emptied instead of keeping tickets
    // from the earlier range.
    if (!read) {
        m_till.notices.showNotice({m_till.translator.trans(AppStrings::Error), read.error(), 4000,
                                   AppColors::redColor()});
        m_inRange.clear();
    } else {
        m_inRange = std::move(*read);
    }
    showList();
}

void TicketPage::search(const QString &text)
{
    m_query = text;
    showList();
}

void TicketPage::showList()
{
    // The search narrows the stored range first; the table receives the operation filter with the
    // result.
    m_table->setTickets(searchTickets(m_query, m_inRange), m_filter);
}

void TicketPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return; // back from being minimised: nothing new was chosen
    // Sales made on the other pages since: show the list as it is now.
    reload();
}

void TicketPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyLayout();
}

void TicketPage::applyLayout()
{
    // The window's width decides, not this page's own.
    const bool small = window()->width() < HomePage::smallScreenWidth;
    // resizeEvent calls this on every resize, so the grid is only rebuilt on the first call or
    // when the window crosses the threshold.
    if (m_laidOut && small == m_small)
        return;
    m_laidOut = true;
    m_small = small;
    // Each widget is taken out of the grid first so that it is placed only once, in its new cell.
    for (QWidget *widget : std::initializer_list<QWidget *> {m_fromLabel, m_startPicker, m_toLabel,
                                                             m_endPicker, m_operation})
        m_filterRow->removeWidget(widget);
    // Stretches from the previous arrangement are cleared: the wide layout uses column 5, the
    // small one columns 0 to 2.
    for (int column = 0; column < 6; ++column)
        m_filterRow->setColumnStretch(column, 0);
    if (small) {
        // Each day under its caption, the chooser beside them.
        m_filterRow->addWidget(m_fromLabel, 0, 0);
        m_filterRow->addWidget(m_startPicker, 1, 0);
        m_filterRow->addWidget(m_toLabel, 0, 1);
        m_filterRow->addWidget(m_endPicker, 1, 1);
        m_filterRow->addWidget(m_operation, 1, 2);
        for (int column = 0; column < 3; ++column)
            m_filterRow->setColumnStretch(column, 1);
    } else {
        m_filterRow->addWidget(m_fromLabel, 0, 0);
        m_filterRow->addWidget(m_startPicker, 0, 1);
        m_filterRow->addWidget(m_toLabel, 0, 2);
        m_filterRow->addWidget(m_endPicker, 0, 3);
        m_filterRow->addWidget(m_operation, 0, 4);
        // The empty, stretching column 5 keeps the filters packed at the start of the row.
        m_filterRow->setColumnStretch(5, 1);
    }
    m_table->setSmall(small);
}

QWidget *TicketPage::oneClick(const Ticket &ticket)
{
    // The ticket is captured by value, so the print after a yes uses the ticket as it was when
    // tapped.
    return showYesNoDialog(
        this, m_till.translator, m_till.translator.trans(AppStrings::print_ticket), [this, ticket] {
            // Printing decides for itself whether this ticket is printed.
            QCoro::connect(m_till.printers->printTicketCable(ticket), this, [] {});
        });
}

QWidget *TicketPage::longClick(const Ticket &ticket)
{
    // A deleted ticket is offered for restoring, any other ticket for deleting.
    const AppStrings question
        = ticket.isDeleted ? AppStrings::want_restore_ticket : AppStrings::want_delete_ticket;
    return showYesNoDialog(
        this, m_till.translator, m_till.translator.trans(question), [this, ticket] {
            TicketCancellationParts parts {m_till.session, m_till.clock, m_till.failedTickets,
                                           m_till.tickets, m_till.ticketService};
            // The result arrives later; this page is the connection's context, and the ticket's id
            // is copied for the signal.
            QCoro::connect(cancelOrRestoreTicket(parts, ticket), this,
                           [this, id = ticket.id](const Expected<Ticket> &changed) {
                               // A failure only adds the error notice; the refresh and the signal
                               // below run in both cases, so the list is re-read either way.
                               if (!changed)
                                   m_till.notices.showNotice(
                                       {m_till.translator.trans(AppStrings::Error), changed.error(),
                                        4000, AppColors::redColor()});
                               m_till.session.refreshTableTicket.pulse();
                               Q_EMIT ticketChanged(id);
                           });
        });
}

bool TicketPage::exportTo(const QString &filePath)
{
    QString error;
    // Writes the tickets the table reports as shown, with the search and operation filter applied,
    // not the whole range.
    const bool written = writeTicketLinesCsv(filePath, m_table->shownTickets(), &error);
    if (written)
        m_till.notices.showNotice({m_till.translator.trans(AppStrings::Exported_tickets), filePath,
                                   3000, AppColors::greenColor()});
    else
        m_till.notices.showNotice(
            {m_till.translator.trans(AppStrings::Error), error, 4000, AppColors::redColor()});
    return written;
}

void TicketPage::chooseExportFile()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The default name carries the start and end days as yyyyMMdd, in the user's documents folder.
    const QString name = QStringLiteral("tickets-%1-%2.csv")
                             .arg(m_start.toString(QStringLiteral("yyyyMMdd")),
                                  m_end.toString(QStringLiteral("yyyyMMdd")));
    const QString path = QFileDialog::getSaveFileName(
        this, m_till.translator.trans(AppStrings::Export_tickets), folder + u'/' + name,
        m_till.translator.trans(AppStrings::CSV_files) + u" (*.csv)");
    // An empty path means the dialog was cancelled, so nothing is written.
    if (!path.isEmpty())
        exportTo(path);
}

} // namespace Tillbook
