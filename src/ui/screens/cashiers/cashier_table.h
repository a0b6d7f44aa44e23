#pragma once

#include "kit/columns.h"
#include "records/project.h"
#include "reports/member_activity.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>

namespace Tillbook {

class Translator;

// The project's other members with what each of them sold, one row each.
class CashierListModel : public QAbstractListModel
{
public:
    struct Row
    {
        UserProject member;
        MemberActivity activity;
    };

    explicit CashierListModel(QObject *parent = nullptr);

    void setRows(QList<Row> rows);
    const QList<Row> &rows() const { return m_rows; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<Row> m_rows;
};

// Paints a member's row: e-mail, tickets, profit and status in four columns on wide screens,
// a card of four information lines on small ones; an inactive member's row is red.
class CashierRowDelegate : public QStyledItemDelegate
{
public:
    explicit CashierRowDelegate(const Translator &translator, QObject *parent = nullptr);

    void setSmall(bool small) { m_small = small; }
    bool isSmall() const { return m_small; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The four values of a row, as painted.
    QStringList values(const CashierListModel::Row &row) const;

    static QList<int> columnShares() { return {31, 13, 26, 13}; }

private:
    const Translator &m_translator;
    bool m_small = false;
};

// The member list: column titles above the rows on wide screens, cards on small ones, and a
// line of text when the project has no other member. A tap on a row asks to edit the member.
class CashierTable : public HeadedListView
{
    Q_OBJECT

public:
    CashierTable(const Translator &translator, QWidget *parent = nullptr);

    // The members in their order, and the tickets their activity is counted from.
    void setMembers(const QList<UserProject> &members, const QList<Ticket> &tickets);
    const QList<CashierListModel::Row> &rows() const { return m_model->rows(); }

    void setSmall(bool small);
    bool isSmall() const { return m_delegate->isSmall(); }

    CashierRowDelegate *rowDelegate() const { return m_delegate; }
    static QStringList columnTitles(const Translator &translator);

Q_SIGNALS:
    void memberTapped(const Tillbook::UserProject &member);

private:
    CashierListModel *m_model;
    CashierRowDelegate *m_delegate;
};

} // namespace Tillbook
