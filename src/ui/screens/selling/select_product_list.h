#pragma once

#include "images/picture_source.h"
#include "records/product.h"

#include <QListView>
#include <QPointer>
#include <QRegion>
#include <QStyledItemDelegate>

#include <utility>

class QTimer;

namespace Tillbook {

class ProductListModel;
class Session;

// One picker tile: a rounded card, red when the basket holds the product, the picture (or the
// placeholder) in a rounded square at the top and the whole title under it, its size by its
// length.
class SelectProductListItem : public QStyledItemDelegate
{
public:
    SelectProductListItem(Session &session, bool isSale, QObject *parent = nullptr);

    void setPictureSource(PictureSource *pictures) { m_pictures = pictures; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    bool isSelected(const Product &product) const;
    // The card inside a grid cell: the cells hold the 5-pixel gap on their trailing side.
    static QRect tileRect(const QRect &cell, Qt::LayoutDirection direction);
    // The picture square of a tile: 120 wide, less when the tile is narrower.
    static QRect pictureRect(const QRect &tile);
    // Titles of 5 characters or fewer are large, of 6 to 12 medium, longer ones small.
    static int titleSize(const QString &title);

    // Cells that painted a picture still loading since the view last asked: their ring turns.
    QRegion takeLoadingArea() const { return std::exchange(m_loadingArea, {}); }

    static constexpr int gap = 5;
    static constexpr int padding = 10;
    static constexpr int pictureSide = 120;
    static constexpr int titleGap = 7;

private:
    Session &m_session;
    bool m_isSale;
    QPointer<PictureSource> m_pictures;
    mutable QRegion m_loadingArea;
};

// The picker grid: the products as tiles, more columns the wider it is, nothing at 260 wide
// or less. A tap (or Enter) on a tile puts its product into the basket, or takes it out when
// the basket holds it already, then repaints that tile alone.
class SelectProductList : public QListView
{
    Q_OBJECT

public:
    SelectProductList(Session &session, bool isSale, PictureSource *pictures,
                      QWidget *parent = nullptr);

    ProductListModel *productModel() const { return m_model; }
    SelectProductListItem *tileDelegate() const { return m_delegate; }
    void setPictureSource(PictureSource *pictures);
    // Shows a list; a fresh read of the list already shown repaints only what changed.
    void showProducts(QList<Product> products);
    // The basket changed elsewhere (a table row removed, a sale): the tiles show it.
    void refreshSelection();

    // Columns for the width the grid has: none at 260 or less, then 2, 3 from 300, 4 from
    // 450, 5 from 600, 6 from 750 and 7 from 900.
    static int columnsFor(int width);
    int columns() const { return columnsFor(width()); }
    bool showsTiles() const { return columns() > 0; }
    // The size of each tile (its cell less the gap): the width shared out between the columns,
    // the height 195 times the tile's share of a column.
    QSize tileSize() const;

    // Adds or removes the product of a row, as a tap does.
    void toggle(const QModelIndex &index);

Q_SIGNALS:
    // A tap changed the basket.
    void changed();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void updateGrid();

    Session &m_session;
    bool m_isSale;
    ProductListModel *m_model;
    SelectProductListItem *m_delegate;
    QTimer *m_ringTurn;
    QRegion m_ringArea;
};

// The grid of a product list for the basket given by `isSale`.
SelectProductList *buildSelectProductList(Session &session, const QList<Product> &products,
                                          bool isSale, PictureSource *pictures,
                                          QWidget *parent = nullptr);

} // namespace Tillbook
