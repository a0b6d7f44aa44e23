#pragma once

#include "kit/dialogs.h"
#include "records/product.h"

#include <QList>
#include <QWidget>

#include <functional>

class QLabel;
class QStackedLayout;

namespace Tillbook {

class AppContext;
class PictureSource;
class SelectProductList;
class SimpleButton;
class SimpleInput;

// The products whose lower-cased title holds the trimmed, lower-cased text, or whose barcode,
// as stored, holds it; all of them, in their order, for an empty text. A barcode's capitals
// can therefore never be found.
QList<Product> searchProducts(const QList<Product> &products, const QString &text);

// The product picker of the sale and stock pages: a search field over the grid of the active
// products, most sold first. A tap puts a product into the basket of `isSale` or takes it out.
// Embedded in a page, every pick brings the whole list back (the search text stays in the
// field, unused until edited) and tells the page; in the picker dialog the search holds and
// the dialog tells its opener when it closes.
class SelectProduct : public QWidget
{
    Q_OBJECT

public:
    enum class Mode { Embedded, Dialog };

    // Pictures come from the till's picture loader unless a source is given.
    SelectProduct(AppContext &till, bool isSale, Mode mode = Mode::Embedded,
                  PictureSource *pictures = nullptr, QWidget *parent = nullptr);

    bool isSale() const { return m_isSale; }
    Mode mode() const { return m_mode; }
    void setPictureSource(PictureSource *pictures);

    // Whether the products were read once.
    bool isLoaded() const { return m_loaded; }
    const QList<Product> &allProducts() const { return m_all; }
    const QList<Product> &shownProducts() const { return m_shown; }
    // The matching products of the full list.
    QList<Product> searchProducts(const QString &text) const;

    SimpleInput *searchInput() const { return m_search; }
    SelectProductList *grid() const { return m_grid; }
    // Stands in for the grid while there is no product at all.
    QLabel *emptyText() const { return m_empty; }

public Q_SLOTS:
    // Reads the active products (most sold first) and shows them all.
    void loadProduct();
    // The same, for a page rebuilt after a change: the tiles show the basket as it is now.
    void reloadProduct();

Q_SIGNALS:
    // A tap changed the basket (embedded picker only).
    void changed();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showList(const QList<Product> &products);
    void picked();

    AppContext &m_till;
    bool m_isSale;
    Mode m_mode;
    SimpleInput *m_search;
    SelectProductList *m_grid;
    QLabel *m_empty;
    QStackedLayout *m_stack;
    QList<Product> m_all;
    QList<Product> m_shown;
    bool m_loaded = false;
    bool m_loadPending = false;
};

// The picker in a dialog, for windows too narrow to hold it beside the table: the picker and,
// under it, the button that closes the dialog.
class AlertSelectProduct : public KitDialog
{
    Q_OBJECT

public:
    AlertSelectProduct(AppContext &till, bool isSale, QWidget *parent = nullptr);

    SelectProduct *picker() const { return m_picker; }
    SimpleButton *selectButton() const { return m_select; }

private:
    SelectProduct *m_picker;
    SimpleButton *m_select;
};

// Opens the picker dialog over the context's window for the basket of `isSale`. However it
// closes (its button, a click outside, Escape), `closed` then runs once: the page shows the
// basket it changed.
AlertSelectProduct *selectProductDialog(QWidget *context, AppContext &till,
                                        std::function<void()> closed, bool isSale);

} // namespace Tillbook
