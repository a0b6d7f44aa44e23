/*
 * Shows the products of the current filter from the local store over a ProductTable, with add,
 * import and export buttons, a search field and a filter menu. loadProduct reads the list, stores
 * it in the session's allProducts, and passes the visible list to the session's searchQuery
 * notifier through showList. listChanged runs on every change of that notifier and hands the list
 * to the table model. The m_settingList flag marks a change the page made itself, so only changes
 * from elsewhere replace m_current and re-read stock. Export writes m_current; import reviews a
 * file against every stored product and opens a preview dialog over the page.
 */
#include "product_page.h"

#include "app_context.h"
#include "catalogue/product_csv.h"
#include "kit/dialogs.h"
#include "kit/menu_selectable_text.h"
#include "kit/simple_button.h"
#include "kit/simple_input.h"
#include "kit/theme.h"
#include "kit/windows.h"
#include "product_import_dialog.h"
#include "product_table.h"
#include "session/clock.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QShowEvent>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>

namespace Tillbook {

QStringList ProductPage::filters()
{
    // loadProduct compares m_filter with these texts; any other text falls through to
    // getAllProducts.
    return {QStringLiteral("All"), QStringLiteral("Low_stock"), QStringLiteral("Active"),
            QStringLiteral("Not_Active")};
}

ProductPage::ProductPage(AppContext &till, PictureSource *pictures, QWidget *parent)
    : QWidget(parent)
    , m_till(till)
    , m_add(new SimpleButton(AppColors::buttonAddBlue(),
                             till.translator.trans(AppStrings::ADD_PRODUCT), 45, 15, 0, this))
    , m_import(new SimpleButton(AppColors::black38(),
                                till.translator.trans(AppStrings::Import_products), 45, 15, 0,
                                this))
    , m_export(new SimpleButton(AppColors::black38(),
                                till.translator.trans(AppStrings::Export_products), 45, 15, 0,
                                this))
    , m_search(new SimpleInput(till.translator.trans(AppStrings::Search), 1, this))
    , m_filterMenu(new MenuSelectableText(till.translator, filters(), filters().first(), this))
    , m_table(new ProductTable(till.translator, till.session, pictures, this))
{
    setObjectName(QStringLiteral("ProductPage"));
    m_add->setObjectName(QStringLiteral("addProduct"));
    // At least 200 wide, wider if the translated caption already needs more.
    m_add->setFixedWidth(std::max(200, m_add->width()));
    // Visibility follows canAddProduct here and again on each loadProduct, since the membership
    // can change between loads.
    m_add->setVisible(mayAddProducts());
    m_import->setObjectName(QStringLiteral("importProducts"));
    m_import->setVisible(mayAddProducts());
    m_export->setObjectName(QStringLiteral("exportProducts"));
    m_search->setObjectName(QStringLiteral("productSearch"));
    m_search->setFixedHeight(45);
    m_filterMenu->setFixedWidth(200);
    // The table shows its spinner until the first loadProduct ends.
    m_table->setLoading(true);

    auto *addRow = new QHBoxLayout;
    addRow->addWidget(m_add);
    addRow->addStretch();
    addRow->addWidget(m_import);
    addRow->addWidget(m_export);
    auto *searchRow = new QHBoxLayout;
    searchRow->setSpacing(10);
    searchRow->addWidget(m_search, 1);
    searchRow->addWidget(m_filterMenu, 0, Qt::AlignVCenter);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addLayout(addRow);
    layout->addLayout(searchRow);
    layout->addWidget(m_table, 1);

    connect(m_add, &QPushButton::clicked, this, [this] {
        // The button may still be visible from an earlier load, so the permission is checked again
        // at click time.
        if (mayAddProducts())
            Q_EMIT editRequested(std::nullopt);
    });
    connect(m_import, &QPushButton::clicked, this, &ProductPage::chooseImportFile);
    connect(m_export, &QPushButton::clicked, this, &ProductPage::chooseExportFile);
    connect(m_table, &ProductTable::editRequested, this,
            [this](const Product &product) { Q_EMIT editRequested(product); });
    connect(m_search, &SimpleInput::changed, this, &ProductPage::search);
    connect(m_filterMenu, &MenuSelectableText::chosen, this, &ProductPage::setFilter);
    // Also fires for the page's own showList; listChanged tells the two apart with m_settingList.
    connect(&till.session.searchQuery, &NotifierSignals::changed, this, &ProductPage::listChanged);
}

void ProductPage::setPictureSource(PictureSource *pictures)
{
    m_table->setPictureSource(pictures);
}

void ProductPage::setFilter(const QString &filter)
{
    m_filter = filter;
    m_filterMenu->setInitialText(filter);
    loadProduct();
}

bool ProductPage::isAdmin() const
{
    return m_till.session.currentMembership && m_till.session.currentMembership->isAdmin;
}

bool ProductPage::mayAddProducts() const
{
    return m_till.session.currentMembership && m_till.session.currentMembership->canAddProduct;
}

void ProductPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the very first show takes the deferred path below; every later show reloads at once.
    if (m_loadedOnce) {
        if (event->spontaneous())
            return; // the window came back from being minimised: nothing new was chosen
        // Sales made elsewhere changed the stock: show it as it is now.
        loadProduct();
        return;
    }
    m_loadedOnce = true;
    // The first time, the page shows its spinner and loads once that is drawn.
    QTimer::singleShot(0, this, &ProductPage::loadProduct);
}

void ProductPage::loadProduct()
{
    m_loading = true;
    m_table->setLoading(true);
    m_add->setVisible(mayAddProducts());
    m_import->setVisible(mayAddProducts());

    const ProductStore &store = m_till.products;
    std::optional<QList<Ticket>> tickets;
    const auto activeTickets = [&]() -> const QList<Ticket> * {
        if (!tickets) {
            auto read = m_till.tickets.getAllActiveTickets();
            if (!read) {
                m_till.notices.showNotice({m_till.translator.trans(AppStrings::Error), read.error(),
                                           4000, AppColors::redColor()});
                return nullptr;
            }
            tickets = std::move(*read);
        }
        return &*tickets;
    };

    // Starts empty, so a low-stock filter whose ticket read failed shows no products instead of a
    // stale list.
    Expected<QList<Product>> list = QList<Product>();
    // Tickets are read lazily and at most once when that read succeeds, so an admin on the
    // low-stock filter reads them once for both the list and the stock.
    if (m_filter == u"Low_stock") {
        if (const QList<Ticket> *active = activeTickets())
            list = store.getActiveLowStockProducts(*active);
    } else if (m_filter == u"Active") {
        list = store.getAllActiveProducts();
    } else if (m_filter == u"Not_Active") {
        list = store.getAllNotActiveProducts();
    } else {
        list = store.getAllProducts();
    }
    // A store error shows a notice for 4 seconds and leaves the page with an empty list.
    if (!list) {
        m_till.notices.showNotice({m_till.translator.trans(AppStrings::Error), list.error(), 4000,
                                   AppColors::redColor()});
        list = QList<Product>();
    }
    // Only admins see stock lines; a failed ticket read gives a null pointer and so an empty stock
    // map.
    if (isAdmin())
        refreshStocks(activeTickets());

    m_loading = false;
    m_table->setLoading(false);
    // allProducts holds the filtered list, not the whole store, so a search covers only the
    // current filter.
    m_till.session.allProducts = *list;
    // A search typed before the reload still applies, so the field and the grid agree.
    showList(m_query.isEmpty() ? *list : searchProducts(m_query));
}

void ProductPage::refreshStocks(const QList<Ticket> *activeTickets)
{
    // With an empty map stockOf gives 0 for every product.
    m_table->productModel()->setStocks(activeTickets ? derivedStocks(*activeTickets)
                                                     : QHash<QString, double>());
}

QList<Product> ProductPage::searchProducts(const QString &text) const
{
    const QList<Product> &all = m_till.session.allProducts;
    if (text.isEmpty())
        return all;
    // Titles match without case, barcodes only as typed: "ab" finds the title "Abc Soap" but not
    // the barcode "AB12".
    const QString query = text.toLower();
    QList<Product> found;
    for (const Product &product : all) {
        if (product.title.toLower().contains(query) || product.barcode.contains(text))
            found.append(product);
    }
    return found;
}

void ProductPage::search(const QString &text)
{
    m_query = text;
    showList(searchProducts(text));
}

void ProductPage::showList(const QList<Product> &products)
{
    m_current = products;
    // The flag is up only while setValue runs, so listChanged can recognise a change that came
    // from this page.
    m_settingList = true;
    m_till.session.searchQuery.setValue(products);
    m_settingList = false;
}

void ProductPage::listChanged()
{
    const QList<Product> &products = m_till.session.searchQuery.value();
    // A change from the page itself has already set m_current and stock; only an outside change
    // needs both refreshed.
    if (!m_settingList) {
        // A synchronisation stored new products: the list and their stock come from it.
        m_current = products;
        if (isAdmin()) {
            const auto tickets = m_till.tickets.getAllActiveTickets();
            refreshStocks(tickets ? &*tickets : nullptr);
        }
    }
    m_table->productModel()->setProducts(products);
}

bool ProductPage::exportTo(const QString &filePath)
{
    const Translator &t = m_till.translator;
    QString error;
    // Exports m_current, i.e. the filtered and searched list as shown, not the whole store.
    const bool written = writeProductsCsv(filePath, m_current, &error);
    if (written)
        m_till.notices.showNotice(
            {t.trans(AppStrings::Exported_products), filePath, 3000, AppColors::greenColor()});
    else
        m_till.notices.showNotice(
            {t.trans(AppStrings::Export_failed), error, 4000, AppColors::redColor()});
    return written;
}

ProductImportDialog *ProductPage::importFrom(const QString &filePath)
{
    const Translator &t = m_till.translator;
    // Checked here too, since the method is public and can be called without the button.
    if (!mayAddProducts())
        return nullptr;
    QFile file(filePath);
    const auto all = m_till.products.getAllProducts();
    // Both the file and the store list must be readable. When the store read worked, the failure
    // must be the file's, so its error text is shown; otherwise the store's error is shown.
    if (!file.open(QIODevice::ReadOnly) || !all) {
        m_till.notices.showNotice({t.trans(AppStrings::Import_file_error),
                                   all ? file.errorString() : all.error(), 4000,
                                   AppColors::redColor()});
        return nullptr;
    }
    const auto &project = m_till.session.currentProject;
    // Rows are judged against every stored product, not the filtered list. An open project gives
    // its id, otherwise an empty string is passed.
    ProductImportReview review = reviewProductCsv(
        file.readAll(), *all, unitNamesForImport([&t](AppStrings key) { return t.trans(key); }),
        project ? project->id : QString(), m_till.clock);
    // Parented to the main window, not the page, so it opens over the whole window.
    auto *dialog = new ProductImportDialog(m_till, QFileInfo(filePath).fileName(),
                                           std::move(review), mainWindowOf(this));
    // The import refreshes the program-wide lists itself; the page reloads its filter after.
    showTiedToOpener(dialog, this, [this] { loadProduct(); });
    return dialog;
}

void ProductPage::chooseImportFile()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString path = QFileDialog::getOpenFileName(
        this, m_till.translator.trans(AppStrings::Import_products), folder,
        m_till.translator.trans(AppStrings::CSV_files) + u" (*.csv *.txt)");
    // An empty path means the chooser was cancelled.
    if (!path.isEmpty())
        importFrom(path);
}

void ProductPage::chooseExportFile()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The default name carries today's date from the clock as yyyyMMdd, eight digits.
    const QString name = QStringLiteral("products-%1.csv")
                             .arg(m_till.clock.currentDateTime().toString(u"yyyyMMdd"));
    const QString path = QFileDialog::getSaveFileName(
        this, m_till.translator.trans(AppStrings::Export_products), folder + u'/' + name,
        m_till.translator.trans(AppStrings::CSV_files) + u" (*.csv)");
    if (!path.isEmpty())
        exportTo(path);
}

} // namespace Tillbook
