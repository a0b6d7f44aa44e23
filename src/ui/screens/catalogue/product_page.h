#pragma once

#include "records/product.h"
#include "records/ticket.h"

#include <QStringList>
#include <QWidget>

#include <optional>

namespace Tillbook {

class AppContext;
class MenuSelectableText;
class PictureSource;
class ProductImportDialog;
class ProductTable;
class SimpleButton;
class SimpleInput;

// The catalogue of the open project, from the local product store only: the add and import
// buttons for members who may add products, export, the search field and the filter menu over
// the product grid.
// The page heading, menu button and user panel come from the home page around it.
class ProductPage : public QWidget
{
    Q_OBJECT

public:
    // The filters, as stored fixed texts: the menu shows them translated.
    static QStringList filters();

    explicit ProductPage(AppContext &till, PictureSource *pictures = nullptr,
                         QWidget *parent = nullptr);

    void setPictureSource(PictureSource *pictures);

    const QString &filter() const { return m_filter; }
    void setFilter(const QString &filter);
    bool isLoading() const { return m_loading; }
    // The list last loaded or searched.
    const QList<Product> &currentList() const { return m_current; }

    // The products of the session's allProducts whose lower-cased title holds the lower-cased
    // text, or whose barcode holds the text as typed; every product for an empty text.
    QList<Product> searchProducts(const QString &text) const;

    ProductTable *table() const { return m_table; }
    SimpleButton *addButton() const { return m_add; }
    SimpleButton *importButton() const { return m_import; }
    SimpleButton *exportButton() const { return m_export; }

    // Writes the list the page shows to a CSV file, atomically, and says how it went.
    bool exportTo(const QString &filePath);
    // Reads a CSV file and opens the preview of its import over the page; nothing for a member
    // who may not add products, or a file that cannot be read (a notice says so).
    ProductImportDialog *importFrom(const QString &filePath);
    SimpleInput *searchInput() const { return m_search; }
    MenuSelectableText *filterMenu() const { return m_filterMenu; }

public Q_SLOTS:
    // Reads the list of the current filter from the store and shows it; run on the first show,
    // on every later show, on a change of the filter, and by whoever saved a product.
    void loadProduct();

Q_SIGNALS:
    // Add (nothing) or edit (a product): the product editor opens on it. Only sent to members
    // who may add products.
    void editRequested(const std::optional<Tillbook::Product> &product);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void search(const QString &text);
    void showList(const QList<Product> &products);
    void listChanged();
    void refreshStocks(const QList<Ticket> *activeTickets);
    bool isAdmin() const;
    bool mayAddProducts() const;
    void chooseImportFile();
    void chooseExportFile();

    AppContext &m_till;
    SimpleButton *m_add;
    SimpleButton *m_import;
    SimpleButton *m_export;
    SimpleInput *m_search;
    MenuSelectableText *m_filterMenu;
    ProductTable *m_table;
    QString m_filter = QStringLiteral("All");
    QString m_query;
    bool m_loading = true;
    bool m_loadedOnce = false;
    bool m_settingList = false;
    QList<Product> m_current;
};

} // namespace Tillbook
