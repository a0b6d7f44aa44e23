#pragma once

#include "records/ticket.h"

#include <QDateTime>
#include <QWidget>

#include <optional>

class QGridLayout;
class QLabel;

namespace Tillbook {

class AppContext;
class DatePicker;
class MenuSelectableText;
class SimpleButton;
class SimpleInput;
class TicketTable;

// The tickets of the open project kept on this computer, over two picked days, searched by id
// or cashier and filtered by operation. A tap on a row prints the ticket again; a long press
// cancels or restores it. "Export" writes the lines of the tickets shown to a CSV file. The
// page heading, menu button and user panel come from the home page around it.
class TicketPage : public QWidget
{
    Q_OBJECT

public:
    // The operation choices, as stored fixed texts: the chooser shows them translated.
    static QStringList operations();

    explicit TicketPage(AppContext &till, QWidget *parent = nullptr);

    const QDateTime &start() const { return m_start; }
    const QDateTime &end() const { return m_end; }
    std::optional<OperationType> operationFilter() const { return m_filter; }

    // A start day is taken as picked; an end day is taken only when its last instant comes
    // after the start, otherwise the pick is ignored.
    void setStartDay(QDate day);
    void setEndDay(QDate day);
    // "All", "Sale" or "Buy".
    void setOperation(const QString &choice);

    bool isSmallScreen() const { return m_small; }

    TicketTable *table() const { return m_table; }
    DatePicker *startPicker() const { return m_startPicker; }
    DatePicker *endPicker() const { return m_endPicker; }
    MenuSelectableText *operationChooser() const { return m_operation; }
    SimpleInput *searchInput() const { return m_search; }
    SimpleButton *exportButton() const { return m_export; }

    // The print question for a ticket (what a tap does); Yes starts the reprint.
    QWidget *oneClick(const Ticket &ticket);
    // The cancel or restore question (what a long press does); Yes changes the ticket.
    QWidget *longClick(const Ticket &ticket);

    // Writes the lines of the tickets shown to `filePath` and says how it went.
    bool exportTo(const QString &filePath);

public Q_SLOTS:
    // Reads the range's tickets from the store again and shows them searched and filtered.
    void reload();

Q_SIGNALS:
    // A cancel or restore was stored (or failed); the list has been read again.
    void ticketChanged(const QString &ticketId);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void search(const QString &text);
    void showList();
    void applyLayout();
    void chooseExportFile();

    AppContext &m_till;
    QDateTime m_start;
    QDateTime m_end;
    std::optional<OperationType> m_filter;
    QString m_query;
    QList<Ticket> m_inRange;
    bool m_small = false;
    bool m_laidOut = false;

    QLabel *m_fromLabel;
    QLabel *m_toLabel;
    DatePicker *m_startPicker;
    DatePicker *m_endPicker;
    MenuSelectableText *m_operation;
    SimpleInput *m_search;
    SimpleButton *m_export;
    TicketTable *m_table;
    QGridLayout *m_filterRow;
};

} // namespace Tillbook
