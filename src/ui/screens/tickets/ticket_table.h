#pragma once

#include "kit/columns.h"
#include "records/ticket.h"

#include <QAbstractListModel>
#include <QPersistentModelIndex>
#include <QStyledItemDelegate>
#include <QTimer>

#include <optional>

namespace Tillbook {

class Session;
class Translator;

// The tickets a ticket table shows, one row each.
class TicketListModel : public QAbstractListModel
{
public:
    explicit TicketListModel(QObject *parent = nullptr);

    void setTickets(QList<Ticket> tickets);
    const QList<Ticket> &tickets() const { return m_tickets; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<Ticket> m_tickets;
};

// Paints a ticket row: the six columns on wide screens, a card of information lines on small
// ones. A row's height follows from its number of lines alone, so laying out thousands of rows
// measures no text.
class TicketRowDelegate : public QStyledItemDelegate
{
public:
    TicketRowDelegate(const Translator &translator, const Session &session,
                      QObject *parent = nullptr);

    void setSmall(bool small) { m_small = small; }
    bool isSmall() const { return m_small; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    int rowHeight(const Ticket &ticket) const;

    // The texts of a row, as painted.
    QString summaryText(const Ticket &ticket) const;
    QString totalText(const Ticket &ticket) const;
    QString typeText(const Ticket &ticket) const;

    // The six columns of a wide row, in reading order, their widths shared 16, 13, 15, 40, 9
    // and 7 of the row's.
    static QList<QRect> columnRects(const QRect &row, Qt::LayoutDirection direction);

private:
    void paintWide(QPainter &painter, const QRect &area, const Ticket &ticket,
                   Qt::LayoutDirection direction) const;
    void paintCard(QPainter &painter, const QRect &area, const Ticket &ticket,
                   Qt::LayoutDirection direction) const;

    const Translator &m_translator;
    const Session &m_session;
    bool m_small = false;
};

// The ticket list: column titles above the rows on wide screens, cards on small ones, and a
// line of text when there is nothing to show. A tap on a row asks to print it; a press held
// past the press-and-hold time (or the context menu) asks to cancel or restore it.
class TicketTable : public HeadedListView
{
    Q_OBJECT

public:
    TicketTable(const Translator &translator, const Session &session, QWidget *parent = nullptr);

    // The tickets to show, already searched, and the operation filter the table applies.
    void setTickets(const QList<Ticket> &searched, std::optional<OperationType> filter);
    // What the table shows, in order.
    const QList<Ticket> &shownTickets() const { return m_model->tickets(); }

    void setSmall(bool small);
    bool isSmall() const { return m_delegate->isSmall(); }

    TicketListModel *ticketModel() const { return m_model; }
    TicketRowDelegate *rowDelegate() const { return m_delegate; }
    static QStringList columnTitles(const Translator &translator);

Q_SIGNALS:
    void ticketTapped(const Tillbook::Ticket &ticket);
    void ticketLongPressed(const Tillbook::Ticket &ticket);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void holdExpired();

    TicketListModel *m_model;
    TicketRowDelegate *m_delegate;
    QTimer m_hold;
    QPersistentModelIndex m_pressed;
    bool m_held = false;
};

} // namespace Tillbook
