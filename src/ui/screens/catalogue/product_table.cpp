/*
 * Draws products as a grid of cards. ProductListModel holds the products and a stock map by id,
 * and also an index from picture address to the rows that show it. ProductCardDelegate paints each
 * row as a card: a 125-pixel picture square at the reading start and caption/value lines centred
 * beside it, with a stock line added for admins. ProductTable is the list view that joins the two
 * with the CardGrid layout, a loading spinner and tap-to-edit. When a PictureSource reports a
 * changed picture, the model emits dataChanged for the matching rows, and the delegate then asks
 * the source for that picture again.
 */
#include "product_table.h"

#include "i18n/translate_text_menu.h"
#include "i18n/translator.h"
#include "kit/card_grid.h"
#include "kit/custom_circular_progress.h"
#include "kit/info_row.h"
#include "kit/my_image.h"
#include "kit/row_colors.h"
#include "kit/theme.h"
#include "screens/screen_icons.h"
#include "session/session.h"
#include "store/product_store.h"
#include "text/number_text.h"
#include "text/short_title.h"

#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>

namespace Tillbook {

namespace {

// Inset of a card inside its grid cell on every side.
constexpr int cardGap = 4;
// Space between the card edge and the picture or the line text.
constexpr int cardPadding = 10;
constexpr int lineHeight = 24;
// Space between the picture and the lines beside it.
constexpr int pictureGap = 12;

QRect cardArea(const QRect &cell)
{
    // A cell at (0,0) of 300x190 gives a card at (4,4) of 292x182.
    return cell.adjusted(cardGap, cardGap, -cardGap, -cardGap);
}

} // namespace

ProductListModel::ProductListModel(QObject *parent)
    : QAbstractListModel(parent)
{ }

void ProductListModel::setProducts(QList<Product> products)
{
    beginResetModel();
    m_products = std::move(products);
    // The picture index is rebuilt with the rows. Products without a picture are left out. Several
    // rows can share one address, hence a multi-hash.
    m_rowsByPicture.clear();
    for (int row = 0; row < m_products.size(); ++row) {
        if (!m_products[row].imageUrl.isEmpty())
            m_rowsByPicture.insert(m_products[row].imageUrl, row);
    }
    endResetModel();
}

void ProductListModel::updateProducts(QList<Product> products)
{
    // The four-iterator std::equal also compares lengths, so a list that grew or shrank is set
    // anew.
    const bool sameRows = std::equal(products.cbegin(), products.cend(), m_products.cbegin(),
                                     m_products.cend(), [](const Product &a, const Product &b) {
                                         return a.id == b.id && a.imageUrl == b.imageUrl;
                                     });
    if (!sameRows) {
        setProducts(std::move(products));
        return;
    }
    for (int row = 0; row < products.size(); ++row) {
        const bool titleChanged = products[row].title != m_products[row].title;
        m_products[row] = std::move(products[row]);
        // Only a changed title sends dataChanged here; other changed fields send no signal of
        // their own.
        if (titleChanged)
            Q_EMIT dataChanged(index(row), index(row));
    }
}

void ProductListModel::setStocks(QHash<QString, double> stocks)
{
    m_stocks = std::move(stocks);
    // Every card's stock line may change, so all rows repaint. An empty model sends nothing, as
    // index(-1) would be invalid.
    if (!m_products.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_products.size()) - 1));
}

double ProductListModel::stockOf(const Product &product) const
{
    // A product without an id gets 0, and so does an id missing from the map.
    return product.id ? m_stocks.value(*product.id, 0.0) : 0.0;
}

void ProductListModel::pictureChanged(const QString &address)
{
    // Equal keys in a QMultiHash follow one another from constFind, so the loop stops at the first
    // different key.
    for (auto row = m_rowsByPicture.constFind(address);
         row != m_rowsByPicture.cend() && row.key() == address; ++row)
        Q_EMIT dataChanged(index(*row), index(*row));
}

void ProductListModel::followPictures(PictureSource *pictures)
{
    // The old connection is dropped first so a former source no longer triggers repaints; a null
    // source leaves none.
    disconnect(m_pictureConnection);
    if (pictures)
        m_pictureConnection = connect(pictures, &PictureSource::pictureChanged, this,
                                      &ProductListModel::pictureChanged);
}

int ProductListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_products.size());
}

QVariant ProductListModel::data(const QModelIndex &index, int role) const
{
    // Rows past the end give an empty value instead of reading out of range.
    if (!index.isValid() || index.row() >= m_products.size())
        return {};
    const Product &product = m_products[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return product.title;
    case Qt::ToolTipRole:
        // The card shortens the title and may cut the barcode: the tip tells them whole.
        return product.barcode.isEmpty() ? product.title : product.title + u'\n' + product.barcode;
    default:
        return {};
    }
}

ProductCardDelegate::ProductCardDelegate(const Translator &translator, const Session &session,
                                         QObject *parent)
    : QStyledItemDelegate(parent)
    , m_translator(translator)
    , m_session(session)
{ }

QSize ProductCardDelegate::sizeHint(const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    Q_UNUSED(index)
    return {option.rect.width(), ProductTable::cardHeight};
}

QList<ProductCardLine> ProductCardDelegate::cardLines(const Product &product, double stock) const
{
    const QString unit = translateTextMenu(enumName(product.unit), m_translator);
    const QString currency = m_translator.trans(AppStrings::DH);
    QList<ProductCardLine> lines {
        {m_translator.trans(AppStrings::TITLE), smartShortTitle(product.title), {}},
        {m_translator.trans(AppStrings::UNITE), unit, {}},
        {m_translator.trans(AppStrings::BUY),
         shortestDecimal(product.buyPrice) + u' ' + currency,
         {}},
        {m_translator.trans(AppStrings::SALE),
         shortestDecimal(product.sellPrice) + u' ' + currency,
         {}},
        {m_translator.trans(AppStrings::CODE_BAR), product.barcode, {}},
    };
    // Five lines for everyone, a sixth stock line for admins only.
    if (m_session.currentMembership && m_session.currentMembership->isAdmin) {
        ProductCardLine line {m_translator.trans(AppStrings::Stock), {}, {}};
        // An inactive product shows a red Not_Active instead of its stock.
        if (!product.isActive) {
            line.value = translateTextMenu(QStringLiteral("Not_Active"), m_translator);
            line.background = AppColors::redColor();
        } else {
            line.value = shortestDecimal(stock) + QStringLiteral("   ") + unit;
            line.background
                = stock < lowStockLimit ? AppColors::orangeColor() : AppColors::greenColor();
        }
        lines.append(line);
    }
    return lines;
}

QRect ProductCardDelegate::pictureRect(const QRect &cell, Qt::LayoutDirection direction)
{
    const QRect card = cardArea(cell);
    // Centred vertically: a 182-high card puts the picture (182 − 125) / 2 = 28 below its top.
    const int top = card.top() + (card.height() - pictureSize) / 2;
    // The +1 is needed because QRect::right() is left + width − 1, so the square ends exactly
    // cardPadding from the card's right edge.
    const int left = direction == Qt::RightToLeft ? card.right() - cardPadding - pictureSize + 1
                                                  : card.left() + cardPadding;
    return {left, top, pictureSize, pictureSize};
}

QRect ProductCardDelegate::lineRect(const QRect &cell, Qt::LayoutDirection direction, int line,
                                    int lineCount)
{
    const QRect card = cardArea(cell);
    const QRect picture = pictureRect(cell, direction);
    // The block of lines is centred on the picture. Five lines take 120, so they start 2 below the
    // picture top. Six take 144, and (125 − 144) / 2 truncates to −9, so they start 9 above it.
    const int top = picture.top() + (pictureSize - lineCount * lineHeight) / 2 + line * lineHeight;
    if (direction == Qt::RightToLeft)
        return QRect(QPoint(card.left() + cardPadding, top),
                     QPoint(picture.left() - pictureGap, top + lineHeight - 3));
    return QRect(QPoint(picture.right() + pictureGap, top),
                 QPoint(card.right() - cardPadding, top + lineHeight - 3));
}

void ProductCardDelegate::paintPicture(QPainter &painter, const QRect &square,
                                       const Product &product) const
{
    const qreal ratio = painter.device()->devicePixelRatioF();
    // No address or no source gives the placeholder, without asking any source.
    if (product.imageUrl.isEmpty() || !m_pictures) {
        paintProductPlaceholder(painter, square);
        return;
    }
    const PictureSource::Picture picture
        = m_pictures->picture(product.imageUrl, QSize(pictureSize, pictureSize) * ratio);
    switch (picture.status) {
    case PictureSource::Status::Ready: {
        QImage image = picture.image;
        image.setDevicePixelRatio(ratio);
        const QSizeF shown = image.deviceIndependentSize();
        painter.drawImage(QPointF(square.left() + (square.width() - shown.width()) / 2,
                                  square.top() + (square.height() - shown.height()) / 2),
                          image);
        break;
    }
    case PictureSource::Status::Loading: {
        // A still quarter-open ring: thousands of cards may be waiting, none of them animates.
        painter.fillRect(square, Theme::pick(AppColors::canvasColor2()));
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Theme::pick(AppColors::white54()), 4, Qt::SolidLine, Qt::RoundCap));
        // Qt arc angles are in sixteenths of a degree: starting at 90° and sweeping −270°
        // clockwise leaves one quarter open.
        painter.drawArc(QRect(square.center() - QPoint(17, 17), QSize(34, 34)), 90 * 16, -270 * 16);
        break;
    }
    case PictureSource::Status::Failed: {
        painter.fillRect(square, Theme::pick(AppColors::canvasColor2()));
        const QRect icon(square.center() - QPoint(20, 20), QSize(40, 40));
        ScreenIcons::icon(ScreenIcons::Shape::ErrorCircle, AppColors::redColor())
            .paint(&painter, icon);
        break;
    }
    }
}

void ProductCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                const QModelIndex &index) const
{
    // The cast relies on this delegate being used only on a ProductListModel.
    const auto *model = static_cast<const ProductListModel *>(index.model());
    const Product &product = model->products()[index.row()];
    const Qt::LayoutDirection direction = option.direction;
    const QRect card = cardArea(option.rect);

    painter->save();
    // Fill and border colours come from the row number, so neighbouring cards differ.
    painter->fillRect(card, Theme::pick(generateColor(index.row(), true)));
    const bool focused = option.state & QStyle::State_HasFocus;
    painter->setPen(
        QPen(Theme::pick(focused ? AppColors::accent() : generateColorProduct(index.row(), true)),
             focused ? 3 : 1));
    // The half-pixel inset puts a 1-pixel pen on whole pixels inside the card.
    painter->drawRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5));

    const QRect square = pictureRect(option.rect, direction);
    painter->save();
    // Clipped so a picture larger than the square cannot spill onto the lines.
    painter->setClipRect(square);
    paintPicture(*painter, square, product);
    painter->restore();

    const QList<ProductCardLine> lines = cardLines(product, model->stockOf(product));
    // One caption width for the whole card, so the values line up.
    const QFontMetrics captions(InfoRow(QString(), QString(), 0).labelFont());
    const int available = lineRect(option.rect, direction, 0, 1).width();
    int labelWidth = 0;
    for (const ProductCardLine &line : lines)
        labelWidth = std::max(labelWidth, captions.horizontalAdvance(line.caption + u" :") + 8);
    // Capped at two fifths of the line width: with 300 available the labels get at most 120.
    labelWidth = std::min(labelWidth, available * 2 / 5);

    const QColor text = Theme::pick(AppColors::white());
    for (int number = 0; number < lines.size(); ++number) {
        const ProductCardLine &line = lines[number];
        QRect area = lineRect(option.rect, direction, number, int(lines.size()));
        int rowLabelWidth = labelWidth;
        if (line.background) {
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(Qt::NoPen);
            painter->setBrush(Theme::pick(*line.background));
            painter->drawRoundedRect(area, 3, 3);
            // The coloured line is inset 6 on each side; taking 6 off its label width keeps its
            // value in the same column as the others.
            area.adjust(6, 0, -6, 0);
            // The values stay in one column with those of the plain lines.
            rowLabelWidth -= 6;
        }
        const InfoRow row = buildInfoRow(line.caption, line.value, rowLabelWidth);
        // Centres the row's own height inside the 22-pixel line.
        area.setTop(area.top() + (area.height() - row.height()) / 2);
        row.paint(*painter, area, direction, text);
    }
    painter->restore();
}

ProductTable::ProductTable(const Translator &translator, const Session &session,
                           PictureSource *pictures, QWidget *parent)
    : QListView(parent)
    , m_translator(translator)
    , m_session(session)
    , m_model(new ProductListModel(this))
    , m_delegate(new ProductCardDelegate(translator, session, this))
    , m_spinner(new CustomCircularProgress(viewport()))
{
    setObjectName(QStringLiteral("ProductTable"));
    setModel(m_model);
    setItemDelegate(m_delegate);
    CardGrid::setUp(this);
    verticalScrollBar()->setSingleStep(24);
    viewport()->setAutoFillBackground(false);
    m_spinner->hide();
    // Connects the model and the delegate to the starting source, or to none for null.
    setPictureSource(pictures);
    CardGrid::onTap(this, [this](const QModelIndex &index) { requestEdit(index); });
    updateGrid();
}

void ProductTable::setPictureSource(PictureSource *pictures)
{
    m_pictures = pictures;
    m_delegate->setPictureSource(pictures);
    m_model->followPictures(pictures);
    // Cards repaint at once, with pictures from the new source.
    viewport()->update();
}

void ProductTable::setLoading(bool loading)
{
    m_loading = loading;
    // The spinner appears only when the width shows cards, which is the same rule paintEvent uses.
    m_spinner->setVisible(loading && showsCards());
    viewport()->setCursor(mayEdit() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    viewport()->update();
}

bool ProductTable::mayEdit() const
{
    return m_session.currentMembership && m_session.currentMembership->canAddProduct;
}

void ProductTable::requestEdit(const QModelIndex &index)
{
    // Taps are ignored while loading, as the shown list may be about to change.
    if (!mayEdit() || !index.isValid() || m_loading)
        return;
    Q_EMIT editRequested(m_model->products()[index.row()]);
}

QList<ProductCardLine> ProductTable::cardLines(int row) const
{
    // at() asserts that the row exists.
    const Product &product = m_model->products().at(row);
    return m_delegate->cardLines(product, m_model->stockOf(product));
}

bool ProductTable::showsCards() const
{
    return CardGrid::showsCards(viewport()->width());
}

int ProductTable::columns() const
{
    return CardGrid::columnsFor(viewport()->width());
}

void ProductTable::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    // A new width can change the column count and whether cards are shown at all.
    updateGrid();
}

void ProductTable::updateGrid()
{
    CardGrid::layOut(this, cardHeight);
    // The spinner's top-left goes 21 pixels up and left of the viewport centre.
    m_spinner->move(viewport()->rect().center() - QPoint(21, 21));
    m_spinner->setVisible(m_loading && showsCards());
}

void ProductTable::paintEvent(QPaintEvent *event)
{
    // Nothing is painted while too narrow or loading; only the spinner child shows while loading.
    if (!showsCards() || m_loading)
        return;
    if (m_model->rowCount() == 0) {
        CardGrid::paintEmptyText(this, m_translator.trans(AppStrings::NO_PRODUCT_ADDED));
        return;
    }
    QListView::paintEvent(event);
}

} // namespace Tillbook
