/*
 * Keeps the member rows in a list model, paints each one with a delegate that switches between
 * four columns and a four-line card, and wraps both in a headed list view. setMembers pairs each
 * member with its activity and resets the model in one step. setSmall changes the delegate's mode
 * and tells the view whether to show cards. A tap maps the row back to its member and emits
 * memberTapped. The captions array supplies the column titles, the card labels and the number of
 * card lines.
 */
#include "cashier_table.h"

#include "i18n/translator.h"
#include "kit/card_grid.h"
#include "kit/info_row.h"
#include "kit/row_colors.h"
#include "kit/theme.h"
#include "reports/ticket_list.h"

#include <QPainter>

namespace Tillbook {

namespace {

// Space kept above and below every row; sizeHint counts it twice and paint insets the row by it.
constexpr int rowGap = 2;
constexpr int padding = 8;
constexpr int wideRowHeight = 44;
constexpr int cardLineHeight = 24;
constexpr int cardLabelWidth = 110;
// Their order must match values(): each card line and column takes its caption from the same
// index.
constexpr AppStrings captions[]
    = {AppStrings::Email, AppStrings::T_Ticket, AppStrings::T_Profit, AppStrings::STATUS};

} // namespace

CashierListModel::CashierListModel(QObject *parent)
    : QAbstractListModel(parent)
{ }

void CashierListModel::setRows(QList<Row> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int CashierListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: any valid parent has no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant CashierListModel::data(const QModelIndex &index, int role) const
{
    // A row outside the list yields an empty value instead of reading past m_rows.
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    // Only the address is exposed as display and accessible text; the painted columns come from
    // values().
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return m_rows[index.row()].member.userEmail;
    return {};
}

CashierRowDelegate::CashierRowDelegate(const Translator &translator, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_translator(translator)
{ }

QStringList CashierRowDelegate::values(const CashierListModel::Row &row) const
{
    const Translator &t = m_translator;
    // For a member with 3 tickets the second value is "3 " followed by the translated word for
    // ticket.
    return {row.member.userEmail,
            QString::number(row.activity.tickets) + u' ' + t.trans(AppStrings::Ticket),
            ticketTotalText(row.activity.profit, t.trans(AppStrings::DH)),
            t.trans(row.member.isActive ? AppStrings::Active : AppStrings::Not_Active)};
}

QSize CashierRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // Small mode: 4 × 24 + 2 × 8 + 2 × 2 = 116 px per card. Wide mode: 44 + 16 + 4 = 64 px per
    // row.
    const int inside = m_small ? int(std::size(captions)) * cardLineHeight : wideRowHeight;
    return {option.rect.width(), inside + 2 * padding + 2 * rowGap};
}

void CashierRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const
{
    // The cast holds because the table sets a CashierListModel as its model.
    const auto *model = static_cast<const CashierListModel *>(index.model());
    const CashierListModel::Row &row = model->rows()[index.row()];
    const bool active = row.member.isActive;
    const QRect area = option.rect.adjusted(0, rowGap, 0, -rowGap);
    painter->save();
    // Fill and border colours depend on the row's index and on whether the member is active.
    painter->fillRect(area, Theme::pick(generateColor(index.row(), active)));
    // A focused row gets the accent colour at 2 px in place of the 1 px row border.
    const bool focused = option.state & QStyle::State_HasFocus;
    painter->setPen(
        QPen(Theme::pick(focused ? AppColors::accent() : generateColorProduct(index.row(), active)),
             focused ? 2 : 1));
    // The half-pixel inset keeps a 1 px line on whole pixels, so it is drawn sharp.
    painter->drawRect(QRectF(area).adjusted(0.5, 0.5, -0.5, -0.5));

    const QRect inside = area.adjusted(padding, padding, -padding, -padding);
    const QColor ink = Theme::pick(AppColors::white());
    const QStringList texts = values(row);
    if (m_small) {
        // One line per value, cardLineHeight apart, each labelled with the caption at its index.
        for (int line = 0; line < texts.size(); ++line) {
            const InfoRow info
                = buildInfoRow(m_translator.trans(captions[line]), texts[line], cardLabelWidth);
            info.paint(*painter,
                       QRect(inside.left(), inside.top() + line * cardLineHeight, inside.width(),
                             cardLineHeight),
                       option.direction, ink);
        }
    } else {
        // Columns follow the shares 31, 13, 26 and 13; the address column is bold, and every text
        // is cut with an ellipsis to fit its column.
        const QList<QRect> columns = splitColumns(inside, option.direction, columnShares());
        painter->setPen(ink);
        for (int column = 0; column < columns.size(); ++column) {
            painter->setFont(Theme::font(11, column == 0 ? QFont::Bold : QFont::Normal));
            painter->drawText(columns[column],
                              Theme::readingStart(option.direction) | Qt::AlignVCenter,
                              painter->fontMetrics().elidedText(texts[column], Qt::ElideRight,
                                                                columns[column].width()));
        }
    }
    painter->restore();
}

CashierTable::CashierTable(const Translator &translator, QWidget *parent)
    : HeadedListView(
        [&translator] { return columnTitles(translator); }, CashierRowDelegate::columnShares(),
        padding, [&translator] { return translator.trans(AppStrings::NO_CASHIER_ADDED); }, parent)
    , m_model(new CashierListModel(this))
    , m_delegate(new CashierRowDelegate(translator, this))
{
    setObjectName(QStringLiteral("CashierTable"));
    columnHeader()->setObjectName(QStringLiteral("cashierColumnHeader"));
    setModel(m_model);
    setItemDelegate(m_delegate);
    CardGrid::onTap(this, [this](const QModelIndex &index) {
        // The tapped index's row gives the member that is emitted.
        Q_EMIT memberTapped(m_model->rows()[index.row()].member);
    });
    // The delegate already starts small = false, so this shows the columns without reporting a
    // change.
    setSmall(false);
}

QStringList CashierTable::columnTitles(const Translator &translator)
{
    QStringList titles;
    for (AppStrings caption : captions)
        titles.append(translator.trans(caption));
    return titles;
}

void CashierTable::setMembers(const QList<UserProject> &members, const QList<Ticket> &tickets)
{
    // Each member's activity is read at that member's own index.
    const QList<MemberActivity> activity = memberActivity(members, tickets);
    QList<CashierListModel::Row> rows;
    rows.reserve(members.size());
    for (qsizetype index = 0; index < members.size(); ++index)
        rows.append({members[index], activity[index]});
    m_model->setRows(std::move(rows));
    viewport()->update();
}

void CashierTable::setSmall(bool small)
{
    // showCards is told whether the mode actually changed, not just which mode is set.
    const bool changed = small != m_delegate->isSmall();
    m_delegate->setSmall(small);
    showCards(small, changed);
}

} // namespace Tillbook
