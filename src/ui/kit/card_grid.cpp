/*
 * Helpers that make a QListView a wrapping grid of cards and size its cells. The column count
 * comes from the viewport width, and the cell width from that width less a scroll bar. Taps are
 * reported once per click or activation. An empty-state text is painted over the viewport.
 */
#include "card_grid.h"

#include "theme.h"
#include "theme/app_colors.h"

#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

namespace Tillbook::CardGrid {

void setUp(QListView *view)
{
    view->setViewMode(QListView::IconMode);
    view->setFlow(QListView::LeftToRight);
    view->setWrapping(true);
    view->setResizeMode(QListView::Adjust);
    view->setMovement(QListView::Static);
    view->setUniformItemSizes(true);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setFrameShape(QFrame::NoFrame);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
}

void onTap(QListView *view, std::function<void(const QModelIndex &)> tapped)
{
    // activated covers Enter and, where the style activates on a single click, the click itself.
    QObject::connect(view, &QListView::activated, view, tapped);
    QObject::connect(view, &QListView::clicked, view, [view, tapped](const QModelIndex &index) {
        // Only styles that do not activate on a single click pass the click on here, so a click
        // never reaches tapped twice.
        if (!view->style()->styleHint(QStyle::SH_ItemView_ActivateItemOnSingleClick, nullptr, view))
            tapped(index);
    });
}

int layoutWidth(const QListView *view)
{
    const int scrollBar = view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr,
                                                     view->verticalScrollBar());
    return view->maximumViewportSize().width() - scrollBar;
}

void layOut(QListView *view, int cardHeight)
{
    const int columns = columnsFor(view->viewport()->width());
    // Subtracting 1 keeps the cells narrower than the layout width, so a row is never one pixel
    // too wide. Example: 3 columns and a layout width of 1186 give cells (1185) / 3 = 395 wide,
    // 1185 in all.
    view->setGridSize(QSize(std::max(1, (layoutWidth(view) - 1) / columns), cardHeight));
}

void paintEmptyText(QListView *view, const QString &text)
{
    // Paints on the viewport, so this is meant to be called from the view's paint event.
    QPainter painter(view->viewport());
    painter.setPen(Theme::pick(AppColors::white54()));
    painter.setFont(Theme::font(16));
    painter.drawText(view->viewport()->rect().adjusted(12, 12, -12, -12),
                     Qt::AlignCenter | Qt::TextWordWrap, text);
}

} // namespace Tillbook::CardGrid
