/*
 * Shows an account's projects as a grid of painted cards. ProjectListModel holds the ProjectCard
 * list and hands out each whole card through CardRole. ProjectCardDelegate paints each card at a
 * fixed height. ProjectTable lays the grid out through CardGrid on every resize and turns
 * activation into openRequested. Cards are replaced all at once with setCards or added one at a
 * time with appendCard, and an empty-list hint is painted when there are none.
 */
#include "project_table.h"

#include "i18n/translator.h"
#include "kit/card_grid.h"
#include "kit/theme.h"
#include "theme/app_colors.h"

#include <QPainter>
#include <QPainterPath>

namespace Tillbook {

ProjectListModel::ProjectListModel(QObject *parent)
    : QAbstractListModel(parent)
{ }

void ProjectListModel::setCards(QList<ProjectCard> cards)
{
    // A reset makes views drop all rows and read them again, which suits replacing the whole list.
    beginResetModel();
    m_cards = std::move(cards);
    endResetModel();
}

void ProjectListModel::appendCard(const ProjectCard &card)
{
    // Announces one row at the end, so views keep the existing rows and lay out only the new one.
    beginInsertRows({}, int(m_cards.size()), int(m_cards.size()));
    m_cards.append(card);
    endInsertRows();
}

int ProjectListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: only the invisible root has children.
    return parent.isValid() ? 0 : int(m_cards.size());
}

QVariant ProjectListModel::data(const QModelIndex &index, int role) const
{
    // An invalid or out-of-range index gives an empty QVariant instead of reading past the list.
    if (!index.isValid() || index.row() >= m_cards.size())
        return {};
    const ProjectCard &card = m_cards[index.row()];
    switch (role) {
    case CardRole:
        // The whole card travels in one role, which relies on the Q_DECLARE_METATYPE in the
        // header.
        return QVariant::fromValue(card);
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        // Display and accessible text are both the business title.
        return card.project.businessTitle;
    default:
        return {};
    }
}

ProjectCardDelegate::ProjectCardDelegate(const Translator &translator, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_translator(translator)
{ }

QSize ProjectCardDelegate::sizeHint(const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    Q_UNUSED(index)
    return {option.rect.width(), ProjectTable::cardHeight};
}

void ProjectCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                const QModelIndex &index) const
{
    // The card is read through CardRole, so any model that provides that role works here.
    const auto card = index.data(ProjectListModel::CardRole).value<ProjectCard>();
    const bool rightToLeft = option.direction == Qt::RightToLeft;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // A 4 px margin on each side leaves a gap between neighbouring cards.
    const QRect outer = option.rect.adjusted(4, 4, -4, -4);
    const QColor cardColor = Theme::pick(AppColors::accentCanvasColor());
    painter->fillRect(outer, cardColor);
    // The border is the card colour too: the focus ring shows the card the keyboard is on.
    QPen border(
        option.state & QStyle::State_HasFocus ? Theme::pick(AppColors::accent()) : cardColor, 5);
    painter->setPen(border);
    painter->drawRect(outer.adjusted(2, 2, -3, -3));

    // The content is padded 18 px at the sides and 16 px at the top and bottom.
    const QRect inner = outer.adjusted(18, 16, -18, -16);
    const QColor text = Theme::pick(AppColors::white());
    const auto alignStart = Qt::AlignVCenter | (rightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    const auto alignEnd = Qt::AlignVCenter | (rightToLeft ? Qt::AlignLeft : Qt::AlignRight);

    // First row: the title and its tag.
    const bool admin = card.membership.isAdmin;
    const QString tag = m_translator.trans(admin ? AppStrings::admin : AppStrings::invited);
    painter->setFont(Theme::font(14, QFont::Bold));
    // The tag gets 20 px of padding around its text: a 50 px word gives a 70 px tag, and the title
    // then loses 80 px (the tag plus a 10 px gap).
    const int tagWidth = painter->fontMetrics().horizontalAdvance(tag) + 20;
    QRect firstRow(inner.left(), inner.top(), inner.width(), 36);
    // The tag sits at the end edge (the right in left-to-right, the left in right-to-left), 28 px
    // high and 4 px below the top of the row.
    QRect tagRect(rightToLeft ? firstRow.left() : firstRow.right() - tagWidth, firstRow.top() + 4,
                  tagWidth, 28);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Theme::pick(admin ? AppColors::orangeColor() : AppColors::greenColor()));
    painter->drawRoundedRect(tagRect, 4, 4);
    painter->setPen(Qt::white);
    painter->drawText(tagRect, Qt::AlignCenter, tag);
    painter->setFont(Theme::font(20, QFont::Bold));
    painter->setPen(text);
    QRect titleRect = firstRow.adjusted(rightToLeft ? tagWidth + 10 : 0, 0,
                                        rightToLeft ? 0 : -(tagWidth + 10), 0);
    painter->drawText(titleRect, alignStart,
                      painter->fontMetrics().elidedText(card.project.businessTitle, Qt::ElideRight,
                                                        titleRect.width()));

    // Second row: blocked notice, and the project id at the end.
    QRect secondRow(inner.left(), inner.bottom() - 40, inner.width(), 40);
    // The second row is the bottom 40 px of the inner rect; the id is drawn at its end edge and
    // measured so the notice can stop 10 px short of it.
    painter->setFont(Theme::font(16));
    QColor faded = text;
    faded.setAlphaF(0.6);
    painter->setPen(faded);
    const int idWidth = painter->fontMetrics().horizontalAdvance(card.project.id) + 4;
    painter->drawText(secondRow, alignEnd, card.project.id);
    if (card.blocked()) {
        const QString blocked = m_translator.trans(AppStrings::youCanNotAccessToThisProject);
        QRect box = secondRow.adjusted(rightToLeft ? idWidth + 10 : 0, 2,
                                       rightToLeft ? 0 : -(idWidth + 10), -2);
        painter->setFont(Theme::font(13));
        // The 44 px covers the sign and its margins; the notice shrinks to fit its text when that
        // fits, otherwise it keeps the full width and the text is elided.
        const int wanted = painter->fontMetrics().horizontalAdvance(blocked) + 44;
        if (wanted < box.width()) {
            if (rightToLeft)
                box.setLeft(box.right() - wanted);
            else
                box.setWidth(wanted);
        }
        painter->setPen(Qt::NoPen);
        painter->setBrush(Theme::pick(AppColors::redColor()));
        painter->drawRoundedRect(box, 4, 4);
        // The "blocked" sign: a circle struck through.
        const QRect sign(rightToLeft ? box.right() - 28 : box.left() + 8, box.center().y() - 10, 20,
                         20);
        painter->setPen(QPen(Qt::white, 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawEllipse(sign.adjusted(2, 2, -2, -2));
        painter->drawLine(sign.topLeft() + QPoint(5, 5), sign.bottomRight() - QPoint(5, 5));
        // The text starts 34 px in, past the sign, and is elided to the box width minus 40.
        painter->drawText(
            box.adjusted(rightToLeft ? 6 : 34, 0, rightToLeft ? -34 : -6, 0), alignStart,
            painter->fontMetrics().elidedText(blocked, Qt::ElideRight, box.width() - 40));
    }
    painter->restore();
}

ProjectTable::ProjectTable(const Translator &translator, QWidget *parent)
    : QListView(parent)
    , m_translator(translator)
    , m_model(new ProjectListModel(this))
{
    setModel(m_model);
    setItemDelegate(new ProjectCardDelegate(translator, this));
    // Grid setup and layout are left to CardGrid; updateGrid runs layOut again with cardHeight
    // after every resize, so the grid follows the width.
    CardGrid::setUp(this);
    viewport()->setAutoFillBackground(false);
    setCursor(Qt::PointingHandCursor);
    // activated covers Enter and, where the style activates items on a single click, a click as
    // well.
    connect(this, &QListView::activated, this, [this](const QModelIndex &index) {
        Q_EMIT openRequested(index.data(ProjectListModel::CardRole).value<ProjectCard>());
    });
    // Together with activated, this makes each click open the card exactly once, under either
    // style setting.
    connect(this, &QListView::clicked, this, [this](const QModelIndex &index) {
        // A click opens at once, whatever the platform's single- or double-click habit.
        if (!style()->styleHint(QStyle::SH_ItemView_ActivateItemOnSingleClick, nullptr, this))
            Q_EMIT openRequested(index.data(ProjectListModel::CardRole).value<ProjectCard>());
    });
}

int ProjectTable::columnsFor(int width)
{
    return CardGrid::columnsFor(width);
}

void ProjectTable::resizeEvent(QResizeEvent *event)
{
    // The base resize runs first, so the grid is laid out again only once the view has been
    // resized.
    QListView::resizeEvent(event);
    updateGrid();
}

void ProjectTable::updateGrid()
{
    CardGrid::layOut(this, cardHeight);
}

void ProjectTable::paintEvent(QPaintEvent *event)
{
    // When CardGrid does not show cards at this viewport width, nothing is painted, not even the
    // empty hint.
    if (!CardGrid::showsCards(viewport()->width()))
        return;
    // With no projects, a centred, half-transparent, word-wrapped hint replaces the grid.
    if (m_model->rowCount() == 0) {
        QPainter painter(viewport());
        QColor faded = Theme::pick(AppColors::white());
        faded.setAlphaF(0.5);
        painter.setPen(faded);
        painter.setFont(Theme::font(16));
        painter.drawText(viewport()->rect(), Qt::AlignCenter | Qt::TextWordWrap,
                         m_translator.trans(AppStrings::noProjectAddedTryToAddOne));
        return;
    }
    QListView::paintEvent(event);
}

} // namespace Tillbook
