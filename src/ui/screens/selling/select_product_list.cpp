/*
 * A grid of product cards for one basket, drawn by a list view whose delegate paints each product
 * as a tile. The view's width decides the number of columns, and tileSize and updateGrid turn that
 * into the view's grid size on construction and on each resize. The delegate asks the session's
 * basket whether a product is in it to paint the tile red. While it paints, it also gathers the
 * cells whose picture is still loading. paintEvent takes that region after each paint and starts a
 * 50 ms single-shot timer that repaints only those cells, so the loading rings turn until every
 * picture has arrived. A tap goes through CardGrid::onTap to toggle, which changes the basket,
 * repaints the tile and emits changed.
 */
#include "select_product_list.h"

#include "kit/card_grid.h"
#include "kit/my_image.h"
#include "kit/theme.h"
#include "screens/catalogue/product_table.h"
#include "session/session.h"

#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>

namespace Tillbook {

namespace {

// The same red in both themes: a picked tile must stand out whatever the theme.
const ColorPair selectedColor = ColorPair::same(AppColors::rgb(0xC63636, 0xEE));
// The plain tile is nearly the panel's colour: a faint edge tells one tile from the next.
const ColorPair tileEdge {AppColors::rgb(0xFFFFFF, 0x1E), AppColors::rgb(0x000000, 0x16)};
// Used for both the card and the picture's clipping square.
constexpr int cornerRadius = 10;
constexpr int tileHeightUnit = 195;
// How often a ring of a picture still loading moves on.
constexpr int ringTurnMs = 50;

} // namespace

SelectProductListItem::SelectProductListItem(Session &session, bool isSale, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_session(session)
    , m_isSale(isSale)
{ }

bool SelectProductListItem::isSelected(const Product &product) const
{
    // A product without an id never counts as selected, so toggle always takes the adding branch
    // for it.
    return product.id && basketOf(m_session, m_isSale).contains(*product.id);
}

QSize SelectProductListItem::sizeHint(const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const
{
    Q_UNUSED(index)
    // The grid decides: every tile fills its cell.
    const auto *view = qobject_cast<const QListView *>(option.widget);
    // Outside a list view, for example when the delegate is asked without a widget, the option's
    // own rectangle is the size.
    return view ? view->gridSize() : option.rect.size();
}

QRect SelectProductListItem::tileRect(const QRect &cell, Qt::LayoutDirection direction)
{
    // Example: a cell at (0,0) of 100×100 gives a 95×95 tile at (0,0) left to right, and at (5,0)
    // right to left, so the gap always falls on the reading end and at the bottom.
    return direction == Qt::RightToLeft ? cell.adjusted(gap, 0, 0, -gap)
                                        : cell.adjusted(0, 0, -gap, -gap);
}

QRect SelectProductListItem::pictureRect(const QRect &tile)
{
    // Example: a 100-wide tile gets an 80-pixel square 10 pixels in from each side; a 200-wide
    // tile gets 120, centred 40 in. A tile under 20 wide gives an empty square, and paint then
    // draws no picture.
    const int side = std::max(0, std::min(pictureSide, tile.width() - 2 * padding));
    return {tile.left() + (tile.width() - side) / 2, tile.top() + padding, side, side};
}

int SelectProductListItem::titleSize(const QString &title)
{
    if (title.size() > 12)
        return 14;
    return title.size() >= 6 ? 16 : 18;
}

void SelectProductListItem::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const
{
    // The constructor of SelectProductList sets a ProductListModel on the view, which this cast
    // relies on.
    const auto *model = static_cast<const ProductListModel *>(index.model());
    const Product &product = model->products()[index.row()];
    const QRect tile = tileRect(option.rect, option.direction);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const bool selected = isSelected(product);
    // Only plain cards get the 1-pixel edge; the half-pixel inset puts the antialiased line on
    // whole pixels.
    painter->setPen(selected ? QPen(Qt::NoPen) : QPen(Theme::pick(tileEdge), 1));
    painter->setBrush(Theme::pick(selected ? selectedColor : AppColors::canvasColor2()));
    painter->drawRoundedRect(QRectF(tile).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius,
                             cornerRadius);
    // The focus ring lies inside the card, so keyboard focus shows on red and plain tiles alike.
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(Theme::pick(AppColors::white54()), 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(QRectF(tile).adjusted(1, 1, -1, -1), cornerRadius, cornerRadius);
    }

    const QRect square = pictureRect(tile);
    if (!square.isEmpty()) {
        painter->save();
        QPainterPath rounded;
        rounded.addRoundedRect(square, cornerRadius, cornerRadius);
        painter->setClipPath(rounded);
        const qreal ratio = painter->device()->devicePixelRatioF();
        if (product.imageUrl.isEmpty() || !m_pictures) {
            paintProductPlaceholder(*painter, square);
        } else {
            painter->fillRect(square, Theme::pick(AppColors::accentCanvasColor()));
            // paint is const, so the loading area is mutable; the whole cell is added, and the
            // view repaints exactly that region later.
            if (paintPicture(*painter, square, *m_pictures, product.imageUrl)
                == PictureSource::Status::Loading)
                m_loadingArea += option.rect;
        }
        painter->restore();
    }

    // The title runs from under the picture, after titleGap, to the tile's bottom padding.
    QRect title(QPoint(tile.left() + padding, square.bottom() + 1 + titleGap),
                QPoint(tile.right() - padding, tile.bottom() - padding));
    const QFont font = Theme::font(titleSize(product.title), QFont::Bold);
    // Whole lines only: a long title on a short tile ends after its last full line.
    const int lineHeight = QFontMetrics(font).lineSpacing();
    // Example: a 70-pixel area with a line spacing of 19 keeps 3 lines (57 pixels); the area never
    // shrinks below one line.
    title.setHeight(std::max(lineHeight, title.height() / lineHeight * lineHeight));
    painter->setFont(font);
    painter->setPen(Theme::pick(AppColors::white54()));
    painter->drawText(title, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, product.title);
    painter->restore();
}

SelectProductList::SelectProductList(Session &session, bool isSale, PictureSource *pictures,
                                     QWidget *parent)
    : QListView(parent)
    , m_session(session)
    , m_isSale(isSale)
    , m_model(new ProductListModel(this))
    , m_delegate(new SelectProductListItem(session, isSale, this))
    , m_ringTurn(new QTimer(this))
{
    setObjectName(QStringLiteral("SelectProductList"));
    setModel(m_model);
    setItemDelegate(m_delegate);
    CardGrid::setUp(this);
    verticalScrollBar()->setSingleStep(24);
    viewport()->setAutoFillBackground(false);
    viewport()->setCursor(Qt::PointingHandCursor);
    // A tap must leave the keyboard focus where it is: the sale table's scanner input keeps it.
    setFocusPolicy(Qt::TabFocus);
    // Single-shot and restarted only by paintEvent: each timeout repaints the stored region, and
    // painting it gathers the region afresh while any picture still loads.
    m_ringTurn->setSingleShot(true);
    m_ringTurn->setInterval(ringTurnMs);
    connect(m_ringTurn, &QTimer::timeout, this, [this] { viewport()->update(m_ringArea); });
    setPictureSource(pictures);
    CardGrid::onTap(this, [this](const QModelIndex &index) { toggle(index); });
    // Sets the grid for the width the view has at construction; resizeEvent keeps it up to date
    // after that.
    updateGrid();
}

void SelectProductList::setPictureSource(PictureSource *pictures)
{
    m_delegate->setPictureSource(pictures);
    m_model->followPictures(pictures);
    viewport()->update();
}

void SelectProductList::showProducts(QList<Product> products)
{
    m_model->updateProducts(std::move(products));
}

void SelectProductList::refreshSelection()
{
    viewport()->update();
}

void SelectProductList::toggle(const QModelIndex &index)
{
    // Below the narrowest width the grid paints nothing, so it takes no taps either.
    if (!index.isValid() || !showsTiles())
        return;
    // A copy: the change callback may reload the list under it.
    const Product product = m_model->products().at(index.row());
    if (m_delegate->isSelected(product))
        removeProductFromSellBuyList(m_session, product, m_isSale);
    else
        addProductToSellBuyList(m_session, product, m_isSale);
    // Only the tapped tile repaints; other tiles are unchanged by a tap.
    viewport()->update(visualRect(index));
    Q_EMIT changed();
}

int SelectProductList::columnsFor(int width)
{
    if (width <= CardGrid::narrowestWidth)
        return 0;
    if (width < 300)
        return 2;
    if (width < 450)
        return 3;
    if (width < 600)
        return 4;
    if (width < 750)
        return 5;
    return width < 900 ? 6 : 7;
}

QSize SelectProductList::tileSize() const
{
    const int columns = this->columns();
    const int shared = CardGrid::layoutWidth(this);
    if (columns == 0 || shared <= 0)
        return {};
    // Each cell holds a tile and the gap after it; the view wraps a row whose cells, gaps
    // included, do not fit in its width less one pixel.
    const int width = std::max(1, (shared - 1) / columns - SelectProductListItem::gap);
    // The height is 195 scaled by the tiles' share of the width, so tiles keep their proportions:
    // 195 × 117 × 4 / 490 rounds to 186, which gives 122×191 cells.
    const int height = qRound(double(tileHeightUnit) * width * columns / shared);
    return {width, std::max(1, height)};
}

void SelectProductList::updateGrid()
{
    const QSize tile = tileSize();
    // With no columns the tile size is invalid, and the grid keeps its previous size.
    if (tile.isValid())
        setGridSize(tile + QSize(SelectProductListItem::gap, SelectProductListItem::gap));
}

void SelectProductList::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    updateGrid();
}

void SelectProductList::paintEvent(QPaintEvent *event)
{
    // With no columns even the list's own painting is skipped.
    if (!showsTiles())
        return;
    QListView::paintEvent(event);
    m_ringArea = m_delegate->takeLoadingArea();
    // A timer that is already running is not restarted, so the rings move on at most every 50 ms.
    if (!m_ringArea.isEmpty() && !m_ringTurn->isActive())
        m_ringTurn->start();
}

SelectProductList *buildSelectProductList(Session &session, const QList<Product> &products,
                                          bool isSale, PictureSource *pictures, QWidget *parent)
{
    // Filled right after it is built; SelectProduct passes an empty list and fills it on its first
    // show.
    auto *list = new SelectProductList(session, isSale, pictures, parent);
    list->showProducts(products);
    return list;
}

} // namespace Tillbook
