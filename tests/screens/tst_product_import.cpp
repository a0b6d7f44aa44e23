/*
 * Drives the product page's CSV import and export against a freshly started application context
 * backed by a local emulated cloud. It checks who may import, what the preview reports for each
 * row before anything is written, how Import writes only accepted rows with progress, how
 * cancelling stops between batches, and that an export reads back through the CSV reviewer
 * unchanged. init builds a temporary folder, the context, a new project and two stored products,
 * then shows the page and waits for its first load. cleanup tears these down in reverse order, so
 * the page goes before the context it was built on.
 */
#include "app_context.h"
#include "catalogue/product_csv.h"
#include "kit/simple_button.h"
#include "kit/simple_input.h"
#include "screens/catalogue/product_import_dialog.h"
#include "screens/catalogue/product_page.h"
#include "emulated_till.h"
#include "memory_credential_store.h"
#include "session/clock.h"
#include "shop_till.h"

#include <QLabel>
#include <QProgressBar>
#include <QTableView>
#include <QTest>

using namespace Tillbook;
using namespace Qt::StringLiterals;

namespace {

// Returns an empty path if the file cannot be opened or written, so a failed write reaches
// importFrom as an empty path rather than a stale file; Truncate makes a second call in the same
// folder replace the file.
QString writeFile(const QTemporaryDir &folder, const QByteArray &content)
{
    const QString path = folder.filePath(u"catalogue.csv"_s);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) < 0)
        return {};
    return path;
}

// A semicolon-separated file with decimal-comma prices: the header plus count rows titled Item 0
// to Item count-1, so manyRows(2) gives three lines.
QByteArray manyRows(int count)
{
    QByteArray file = "title;unit;buyPrice;sellPrice\n";
    for (int index = 0; index < count; ++index)
        file += "Item " + QByteArray::number(index) + ";kg;1,25;2\n";
    return file;
}

} // namespace

class TestProductImport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The owner of a new project, signed in to the embedded backend, with Milk (barcode 111)
    // and the switched-off Old soap (222) in the local store.
    void init()
    {
        // A fresh folder per test keeps one test's stores from reaching the next.
        m_folder = std::make_unique<QTemporaryDir>();
        const AppContext::Paths paths = AppContext::Paths::inFolder(m_folder->path());
        QVERIFY(prepareEmulatedCloud(paths, m_timeSite));
        m_clock.setInstant(QDateTime::currentDateTimeUtc());
        auto started = AppContext::start(paths, m_credentials, m_clock);
        QVERIFY2(started, qPrintable(started.error()));
        // Taken out of the result only after the check above, which prints the start error on
        // failure.
        m_till = std::move(*started);
        QVERIFY(openNewProject(*m_till, u"owner@shop.co"_s));
        QVERIFY(QCoro::waitFor(m_till->products.addOrUpdateProducts(
                                   {product(u"P-1"_s, u"Milk"_s, 1, true, u"111"_s),
                                    product(u"P-2"_s, u"Old soap"_s, 2, false, u"222"_s)}))
                    .isSuccess());
        // Built after the two products are stored, so the page's first load already holds both.
        m_page = std::make_unique<ProductPage>(*m_till);
        m_page->resize(900, 600);
        m_page->show();
        QTRY_VERIFY(!m_page->isLoading());
    }

    void cleanup()
    {
        // Page first, since it was built on *m_till; the folder last, since every store path lies
        // inside it.
        m_page.reset();
        m_till.reset();
        m_folder.reset();
    }

    void importOnlyForMembersWhoMayAddProducts_data()
    {
        QTest::addColumn<bool>("canAddProduct");
        QTest::newRow("may add") << true;
        QTest::newRow("may not add") << false;
    }

    void importOnlyForMembersWhoMayAddProducts()
    {
        QFETCH(bool, canAddProduct);
        // The flag changes after the page has loaded, so loadProduct is called again for the
        // Import button to follow it; Export stays visible either way.
        m_till->session.currentMembership->canAddProduct = canAddProduct;
        m_page->loadProduct();
        QCOMPARE(m_page->importButton()->isVisible(), canAddProduct);
        QVERIFY(m_page->exportButton()->isVisible());
        QTemporaryDir folder;
        ProductImportDialog *dialog
            = m_page->importFrom(writeFile(folder, "title,unit,buyPrice,sellPrice\nTea,kg,1,2\n"));
        // importFrom returns null for a member who may not add products, so no dialog is opened
        // for them.
        QCOMPARE(dialog != nullptr, canAddProduct);
        if (dialog)
            dialog->close();
    }

    // The preview tells every row's verdict before anything is written; Import writes only the
    // accepted rows, then each row tells whether it was saved.
    void previewThenImport()
    {
        QTemporaryDir folder;
        // Tea is new; Soap carries Milk's barcode 111; Rice is the only row whose sell price 2 is
        // below its buy price 3; New soap carries the switched-off Old soap's barcode 222 yet
        // still counts as new; colour is a column the summary names.
        const QString path = writeFile(folder,
                                       "title,unit,buyPrice,sellPrice,barcode,colour\n"
                                       "Tea,kg,1,2,333,green\n"
                                       "Soap,piece,1,2,111,white\n"
                                       "Rice,piece,3,2,,white\n"
                                       "New soap,piece,1,2,222,blue\n");
        ProductImportDialog *dialog = m_page->importFrom(path);
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        ProductImportModel *rows = dialog->model();
        QCOMPARE(rows->rowCount(), 4);
        QCOMPARE(rows->verdict(0), u"New product"_s);
        QVERIFY2(rows->verdict(1).contains(u"Milk"_s), qPrintable(rows->verdict(1)));
        QCOMPARE(rows->verdict(2), m_till->translator.trans(AppStrings::Sell_C));
        QCOMPARE(rows->verdict(3), u"New product"_s);
        QVERIFY(dialog->summaryLabel()->text().contains(u"colour"_s));
        QCOMPARE(m_till->session.allProducts.size(), 2); // nothing written yet

        QTest::mouseClick(dialog->importButton(), Qt::LeftButton);
        QTRY_VERIFY(!dialog->isImporting());
        // Only Tea and New soap are accepted, so progress ends at 2 of 2 and the session grows
        // from 2 to 4 products, while Soap keeps its verdict naming Milk.
        QCOMPARE(dialog->progressBar()->value(), 2);
        QCOMPARE(dialog->progressBar()->maximum(), 2);
        QCOMPARE(rows->verdict(0), u"Saved"_s);
        QVERIFY(rows->verdict(1).contains(u"Milk"_s));
        QCOMPARE(rows->verdict(3), u"Saved"_s);
        QVERIFY(dialog->accountLabel()->text().startsWith(u"Saved: 2 · Not saved: 0"_s));
        QCOMPARE(m_till->session.allProducts.size(), 4);

        QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(!dialog->isVisible());
        // Closing the dialog brings the page's list up to the four stored products.
        QTRY_COMPARE(m_page->currentList().size(), 4);
    }

    // Cancel during an import of three batches stops it after the batch being written: the
    // account names the rows saved and the rest as not saved.
    void cancelBetweenBatches()
    {
        QTemporaryDir folder;
        // 1200 rows written as three batches; the assertions below show a first batch of 500.
        ProductImportDialog *dialog = m_page->importFrom(writeFile(folder, manyRows(1200)));
        QVERIFY(dialog);
        QTest::mouseClick(dialog->importButton(), Qt::LeftButton);
        QVERIFY(dialog->isImporting());
        // Close during an import cancels instead of closing: the dialog stays open until the batch
        // in flight is written.
        QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
        QVERIFY(dialog->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->isImporting(), 60000);
        // Rows 0 to 499 are saved and row 500 onward is not, so the store holds the 2 earlier
        // products plus 500, that is 502.
        QCOMPARE(dialog->progressBar()->value(), 500);
        QCOMPARE(dialog->model()->verdict(499), u"Saved"_s);
        QCOMPARE(dialog->model()->verdict(500), u"Not saved: Import cancelled"_s);
        QCOMPARE(m_till->session.allProducts.size(), 502);
    }

    // Export writes the list the page shows: after a search, only the products found.
    void exportWritesTheShownList()
    {
        // Of Milk and Old soap only Old soap matches, so the shown list, and the export, has one
        // row.
        QTest::keyClicks(m_page->searchInput()->editor(), u"soap"_s);
        QTRY_COMPARE(m_page->currentList().size(), 1);
        QTemporaryDir folder;
        const QString path = folder.filePath(u"shown.csv"_s);
        QVERIFY(m_page->exportTo(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The exported bytes are reviewed against the same products: one Unchanged row carrying id
        // P-2 means the export keeps the id and every field the reviewer compares.
        const ProductImportReview review
            = reviewProductCsv(file.readAll(), m_till->session.allProducts,
                               unitNamesForImport([](AppStrings key) { return enumName(key); }),
                               m_till->session.currentProject->id, SystemClock());
        QCOMPARE(review.rows.size(), 1);
        QCOMPARE(review.rows.constFirst().action, ImportAction::Unchanged);
        QCOMPARE(review.rows.constFirst().product.id, std::optional(u"P-2"_s));
    }

private:
    LocalTimeSite m_timeSite;
    ManualClock m_clock;
    MemoryCredentialStore m_credentials;
    // Held by pointer so that init can rebuild them for each test and cleanup can destroy them in
    // a chosen order.
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<AppContext> m_till;
    std::unique_ptr<ProductPage> m_page;
};

QTEST_MAIN(TestProductImport)
#include "tst_product_import.moc"
