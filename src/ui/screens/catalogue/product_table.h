#pragma once

#include "images/picture_source.h"
#include "records/product.h"
#include "theme/app_colors.h"

#include <QAbstractListModel>
#include <QHash>
#include <QListView>
#include <QMultiHash>
#include <QPixmap>
#include <QPointer>
#include <QStyledItemDelegate>

#include <optional>

namespace Tillbook {

class CustomCircularProgress;
class Session;
class Translator;

// The products a product grid shows, one row per card, with the derived stock of each when the
// grid shows stock lines.
class ProductListModel : public QAbstractListModel
{
public:
    explicit ProductListModel(QObject *parent = nullptr);

    void setProducts(QList<Product> products);
    // A fresh read of the list shown: when it holds the same products in the same order with the
    // same pictures, the values are replaced and only the cards whose title changed repaint;
    // otherwise the list is set anew.
    void updateProducts(QList<Product> products);
    const QList<Product> &products() const { return m_products; }
    // Stock by product id; a product missing from it is on no ticket and has none.
    void setStocks(QHash<QString, double> stocks);
    double stockOf(const Product &product) const;

    // Tells the views that the cards showing the picture at `address` must be drawn again.
    void pictureChanged(const QString &address);
    // Calls pictureChanged whenever this source says a picture changed, instead of the source
    // followed before.
    void followPictures(PictureSource *pictures);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<Product> m_products;
    QHash<QString, double> m_stocks;
    QMultiHash<QString, int> m_rowsByPicture;
    QMetaObject::Connection m_pictureConnection;
};

// One text line of a product card.
struct ProductCardLine
{
    QString caption;
    QString value;
    // Only the stock line has a background of its own: the one colour of the card that tells
    // something.
    std::optional<ColorPair> background;
};

// Paints a product card: the picture square at the reading start, the information lines
// beside it.
class ProductCardDelegate : public QStyledItemDelegate
{
public:
    ProductCardDelegate(const Translator &translator, const Session &session,
                        QObject *parent = nullptr);

    void setPictureSource(PictureSource *pictures) { m_pictures = pictures; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The lines of a card, as painted.
    QList<ProductCardLine> cardLines(const Product &product, double stock) const;
    // Where the picture of a card and its stock line are painted.
    static QRect pictureRect(const QRect &card, Qt::LayoutDirection direction);
    // Line `line` of a card of `lineCount` lines, the lines centred beside the picture.
    static QRect lineRect(const QRect &card, Qt::LayoutDirection direction, int line,
                          int lineCount);

    static constexpr int pictureSize = 125;

private:
    void paintPicture(QPainter &painter, const QRect &square, const Product &product) const;

    const Translator &m_translator;
    const Session &m_session;
    QPointer<PictureSource> m_pictures;
};

// The product grid: cards 190 high, three a row from 1150 wide, two from 740, else one, and
// nothing at 260 wide or less. A spinner while the page loads, a line of text when there is
// nothing to show. A click on a card (or Enter) asks to edit it, for members who may add
// products only.
class ProductTable : public QListView
{
    Q_OBJECT

public:
    ProductTable(const Translator &translator, const Session &session,
                 PictureSource *pictures = nullptr, QWidget *parent = nullptr);

    ProductListModel *productModel() const { return m_model; }
    ProductCardDelegate *cardDelegate() const { return m_delegate; }
    void setPictureSource(PictureSource *pictures);

    void setLoading(bool loading);
    bool isLoading() const { return m_loading; }

    // The lines the card of a row shows.
    QList<ProductCardLine> cardLines(int row) const;
    // Whether the grid draws cards at its current width.
    bool showsCards() const;
    int columns() const;

    static constexpr int cardHeight = 190;

Q_SIGNALS:
    void editRequested(const Tillbook::Product &product);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void updateGrid();
    void requestEdit(const QModelIndex &index);
    bool mayEdit() const;

    const Translator &m_translator;
    const Session &m_session;
    ProductListModel *m_model;
    ProductCardDelegate *m_delegate;
    CustomCircularProgress *m_spinner;
    QPointer<PictureSource> m_pictures;
    bool m_loading = false;
};

} // namespace Tillbook
