/*
 * Lays out wide list rows as columns, and draws a title strip for them. splitColumns turns width
 * shares into rectangles, mirrored for right-to-left. ColumnHeader paints the titles into those
 * rectangles. HeadedListView keeps the header in a top viewport margin above its rows, hides it
 * when the subclass switches to cards, and paints empty-list text when its model has no rows.
 */
#include "columns.h"

#include "card_grid.h"
#include "theme.h"

#include <QPainter>
#include <QScrollBar>

#include <numeric>

namespace Tillbook {

QList<QRect> splitColumns(const QRect &row, Qt::LayoutDirection direction, const QList<int> &shares,
                          int gap)
{
    // The sum is kept at least 1, so an empty or all-zero share list cannot divide by zero.
    const int total = std::max(1, std::accumulate(shares.begin(), shares.end(), 0));
    QList<QRect> columns;
    int start = 0;
    for (int share : shares) {
        const int end = start + share;
        // Both edges come from running share sums, so neighbouring columns meet exactly with no
        // rounding gap. Example: width 300 and shares {1, 2} give 0 to 100 and 100 to 300.
        const int left = row.width() * start / total;
        const int right = row.width() * end / total;
        QRect column(row.left() + left, row.top(), right - left, row.height());
        if (direction == Qt::RightToLeft)
            column.moveLeft(row.left() + row.width() - right);
        columns.append(column.adjusted(gap / 2, 0, -gap / 2, 0));
        start = end;
    }
    return columns;
}

ColumnHeader::ColumnHeader(std::function<QStringList()> titles, QList<int> shares, int padding,
                           QWidget *parent)
    : QWidget(parent)
    , m_titles(std::move(titles))
    , m_shares(std::move(shares))
    , m_padding(padding)
{ }

void ColumnHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::pick(AppColors::canvasColor2()));
    painter.setPen(Theme::pick(AppColors::white()));
    painter.setFont(Theme::font(12, QFont::Bold));
    const QRect area = rect().adjusted(m_padding, 0, -m_padding, 0);
    const QList<QRect> columns = splitColumns(area, layoutDirection(), m_shares);
    const QStringList titles = m_titles();
    // A title without a column, or a column without a title, is skipped.
    for (qsizetype column = 0; column < columns.size() && column < titles.size(); ++column)
        painter.drawText(columns[column], Theme::readingStart(layoutDirection()) | Qt::AlignVCenter,
                         painter.fontMetrics().elidedText(titles[column], Qt::ElideRight,
                                                          columns[column].width()));
}

HeadedListView::HeadedListView(std::function<QStringList()> titles, QList<int> shares, int padding,
                               std::function<QString()> emptyText, QWidget *parent)
    : QListView(parent)
    , m_header(new ColumnHeader(std::move(titles), std::move(shares), padding, this))
    , m_emptyText(std::move(emptyText))
{
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    verticalScrollBar()->setSingleStep(24);
    viewport()->setAutoFillBackground(false);
    viewport()->setCursor(Qt::PointingHandCursor);
}

void HeadedListView::showCards(bool cards, bool changed)
{
    m_header->setVisible(!cards);
    // The top margin is the strip the header sits in; in card mode it is removed, so cards start
    // at the top.
    setViewportMargins(0, cards ? 0 : headerHeight, 0, 0);
    placeHeader();
    // Only a real switch between rows and cards makes the items be laid out again.
    if (changed)
        scheduleDelayedItemsLayout();
    viewport()->update();
}

void HeadedListView::placeHeader()
{
    // The header is a child of the view, not of the viewport, placed in the margin just above the
    // viewport.
    m_header->setGeometry(viewport()->geometry().left(),
                          viewport()->geometry().top() - headerHeight, viewport()->width(),
                          headerHeight);
}

void HeadedListView::resizeEvent(QResizeEvent *event)
{
    // Runs after the base class, so the viewport geometry the header follows is already updated.
    QListView::resizeEvent(event);
    placeHeader();
}

void HeadedListView::paintEvent(QPaintEvent *event)
{
    // With no model set, the normal paint runs.
    if (model() && model()->rowCount() == 0) {
        CardGrid::paintEmptyText(this, m_emptyText());
        return;
    }
    QListView::paintEvent(event);
}

} // namespace Tillbook
