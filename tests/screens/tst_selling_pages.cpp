/*
 * Drives the sale and stock pages end to end, as the home page shows them. initTestCase starts one
 * CUPS server with a queue named "receipt" and silences scan sounds for the whole run. Each init
 * starts a fresh AppContext, opens a new project for an owner, adds two products to both the cloud
 * and the local store, points printing at the cable printer, and shows the home page. Tests choose
 * pages by entry name, scan codes or pick tiles, press the sale button, and compare the stored
 * ticket, the failed-ticket list, the cloud document and the printed bytes with a receipt built
 * from the same ticket.
 */
#include "app_context.h"
#include "cloud_path.h"
#include "cups_server.h"
#include "embedded_backend.h"
#include "emulated_till.h"
#include "kit/simple_button.h"
#include "memory_credential_store.h"
#include "open_dialog.h"
#include "receipt/receipt_builder.h"
#include "recorded_notices.h"
#include "scanner.h"
#include "screens/catalogue/product_table.h"
#include "screens/home_page.h"
#include "screens/selling/keypad.h"
#include "screens/selling/select_product.h"
#include "screens/selling/select_product_list.h"
#include "screens/selling/sell_buy_table.h"
#include "screens/selling/selling_page.h"
#include "selling/scan_sounds.h"
#include "session/clock.h"
#include "store/product_store.h"

#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

using namespace Tillbook;

namespace {

// Plays nothing; only installing some ScanSounds matters here.
class SilentSounds final : public ScanSounds
{
public:
    void play(ScanSound) override { }
};

} // namespace

// The sale and stock pages as the home page shows them, for a signed-up owner on the embedded
// backend with a private CUPS printer chosen: scanner, keypad, picker and the sale button down
// to the ticket box, the cloud and the printed bytes.
class TestSellingPages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        // Started once for all tests; on failure the error text explains why.
        QVERIFY2(m_cups.start(u"receipt"_qs, &error), qPrintable(error));
        ScanSounds::install(&m_sounds);
    }

    void cleanupTestCase()
    {
        ScanSounds::install(nullptr);
        m_cups.stop();
    }

    void init()
    {
        m_folder = std::make_unique<QTemporaryDir>();
        auto started = AppContext::start(AppContext::Paths::inFolder(m_folder->path()),
                                         m_credentials, m_clock);
        QVERIFY2(started, qPrintable(started.error()));
        m_till = std::move(*started);
        m_till->notices.setTarget(&m_notices);
        AppContext &till = *m_till;
        // Its project id is used later to build the ticket's cloud path.
        m_card = openNewProject(till, u"owner@shop.co"_qs);
        QVERIFY(m_card);

        // Both products buy at 4 and sell at 6.5 with stock 0, so each unit sold makes 2.5 profit.
        for (const auto &[id, title, barcode] :
             {std::tuple {u"P-1"_qs, u"Tea"_qs, u"111"_qs},
              std::tuple {u"P-2"_qs, u"Coca Cola"_qs, u"222"_qs}}) {
            Product made;
            made.id = id;
            made.title = title;
            made.unit = UnitType::piece;
            made.buyPrice = 4;
            made.sellPrice = 6.5;
            made.barcode = barcode;
            made.stock = 0;
            made.dateTime = m_clock.currentDateTimeUtc();
            // Added to the cloud and to the local store, so both know the same products.
            QCOMPARE(QCoro::waitFor(till.productService.addProductCloud(made)).code, 0);
            QVERIFY(QCoro::waitFor(till.products.addProduct(made)).isSuccess());
        }
        // Cable technology with printer name "receipt" sends jobs to the queue started in
        // initTestCase.
        till.session.printerTechnology = u"Cable"_qs;
        till.session.cablePrinterName = u"receipt"_qs;
        till.session.ticketPaperSetting.printingIsEnabled = true;

        m_window = std::make_unique<QWidget>();
        // 1200 × 760 is wide enough for the picker to sit beside the table;
        // smallWindowPicksThroughTheDialog shrinks it.
        m_home = showHomePage(till, *m_window, QSize(1200, 760));
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanup()
    {
        m_window.reset();
        // init may fail before m_till is set, so it is checked first.
        if (m_till)
            m_till->notices.setTarget(nullptr);
        m_till.reset();
        m_folder.reset();
        m_notices.shown.clear();
    }

    void saleFromScannerToPrintedReceipt_data()
    {
        QTest::addColumn<bool>("online");
        QTest::newRow("online") << true;
        QTest::newRow("offline") << false;
    }

    void saleFromScannerToPrintedReceipt()
    {
        QFETCH(bool, online);
        // When unreachable, the ticket is expected to end in the failed-ticket list instead of the
        // cloud.
        m_till->cloud->embedded()->setReachable(online);
        SellingPage *page = sellingPage(true);
        m_home->selectEntry(u"Sale"_qs);
        SellBuyTable *table = page->table();
        QTRY_VERIFY(table->scanInput()->hasFocus());
        QVERIFY(page->picker()->isVisible());
        QCOMPARE(page->table()->width(), SellingPage::tableWidth);

        scan(table->scanInput(), u"111\n"_qs);
        QTRY_COMPARE(table->rowModel()->rowCount(), 1);
        scan(table->scanInput(), u"222\n"_qs);
        QTRY_COMPARE(table->rowModel()->rowCount(), 2);
        // The picker marks what the basket holds.
        QVERIFY(m_till->session.saleBasket.contains(u"P-2"_qs));
        table->editQuantity(1); // Tea, under the newer Coca Cola
        auto *keypad = openDialog<AlertKeypad>();
        QVERIFY(keypad);
        // Keys are fed to onKeyTap by their labels; "↵" confirms, so 3 replaces Tea's quantity.
        for (const QString &key : {u"3"_qs, u"↵"_qs})
            keypad->keypad()->onKeyTap(key);
        QTRY_VERIFY(!openDialog<AlertKeypad>());
        QCOMPARE(m_till->session.saleBasket.quantity(u"P-1"_qs), 3.0);

        QTest::mouseClick(table->saleButton(), Qt::LeftButton);
        QTRY_COMPARE(storedTickets().size(), 1);
        const Ticket ticket = storedTickets().first();
        QCOMPARE(ticket.operationType, OperationType::sell);
        QCOMPARE(ticket.items.size(), 2);
        // 3 Tea + 1 Coca Cola = 4 units × 6.5 = 26; profit 4 × (6.5 − 4) = 10.
        QCOMPARE(ticket.totalPrice, 4 * 6.5);
        QCOMPARE(ticket.totalProfit, 4 * 2.5);
        QVERIFY(m_till->session.saleBasket.isEmpty());
        QCOMPARE(table->rowModel()->rowCount(), 0);

        // Built from the same ticket, paper settings and currency, so the print can be compared
        // byte for byte.
        const auto receipt = buildTicketBytes(ticket, m_till->session.ticketPaperSetting,
                                              m_till->session.currentProject->projectCurrency);
        QVERIFY(receipt);
        // Each job replaces what the printer's device file held.
        QTRY_COMPARE_WITH_TIMEOUT(m_cups.printed(), *receipt, 15000);
        if (online) {
            QTRY_VERIFY(m_till->failedTickets.getList().isEmpty());
            const QString member = m_till->session.currentMembership->userId;
            const auto uploaded = QCoro::waitFor(m_till->cloud->documents().getDocument(
                *CloudPath::ticket(m_card->project.id, member, ticket.id)));
            QVERIFY(uploaded && *uploaded);
            // After upload the new-ticket flag is cleared; offline it stays set with the ticket id
            // kept in failedTickets.
            QVERIFY(!m_till->session.isNewTicketAvailable.value());
        } else {
            QTRY_COMPARE(m_till->failedTickets.getList(), QStringList {ticket.id});
            QVERIFY(m_till->session.isNewTicketAvailable.value());
        }
    }

    void stockPageKeepsItsOwnBasket()
    {
        SellingPage *stock = sellingPage(false);
        m_home->selectEntry(u"Stock"_qs);
        // The picker must finish loading before its tiles can be counted.
        QTRY_VERIFY(stock->picker()->isLoaded());
        SelectProductList *grid = stock->picker()->grid();
        QTRY_COMPARE(grid->productModel()->rowCount(), 2);
        // Finds the tile by id, since the grid's order is not fixed by this test.
        const QModelIndex tile = grid->productModel()->index(rowOf(grid, u"P-2"_qs), 0);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(tile).center());
        QVERIFY(m_till->session.purchaseBasket.contains(u"P-2"_qs));
        QCOMPARE(stock->table()->rowModel()->rowCount(), 1);
        // The sale page never sees the purchase.
        QVERIFY(m_till->session.saleBasket.isEmpty());
        QCOMPARE(sellingPage(true)->table()->rowModel()->rowCount(), 0);

        QTest::mouseClick(stock->table()->saleButton(), Qt::LeftButton);
        QTRY_COMPARE(storedTickets().size(), 1);
        QCOMPARE(storedTickets().first().operationType, OperationType::buy);
        Product cola;
        cola.id = u"P-2"_qs;
        // Stock started at 0; one buy ticket of a single Coca Cola gives 1.0 available.
        QCOMPARE(getAvailableStock(cola, storedTickets()), 1.0);
        QVERIFY(m_till->session.purchaseBasket.isEmpty());
        // The upload and the receipt end before the till goes.
        const auto receipt
            = buildTicketBytes(storedTickets().first(), m_till->session.ticketPaperSetting,
                               m_till->session.currentProject->projectCurrency);
        QTRY_COMPARE_WITH_TIMEOUT(m_cups.printed(), *receipt, 15000);
        QTRY_VERIFY(m_till->failedTickets.getList().isEmpty());
    }

    void smallWindowPicksThroughTheDialog()
    {
        SellingPage *page = sellingPage(true);
        m_home->selectEntry(u"Sale"_qs);
        SellBuyTable *table = page->table();
        QTRY_VERIFY(table->scanInput()->hasFocus());
        scan(table->scanInput(), u"111\n"_qs);
        QTRY_COMPARE(table->rowModel()->rowCount(), 1);

        m_window->resize(600, 700);
        // At 600 wide the page switches to its small layout: picker hidden, select button shown
        // and the table wider.
        QTRY_VERIFY(page->isSmallScreen());
        QVERIFY(!page->picker()->isVisible());
        QVERIFY(page->selectButton()->isVisible());
        QCOMPARE(table->rowModel()->rowCount(), 1); // the basket stays
        QVERIFY(table->width() > SellingPage::tableWidth);

        page->selectButton()->click();
        // QPointer turns null once the dialog is deleted, which QTRY_VERIFY(!dialog) waits for.
        QPointer<AlertSelectProduct> dialog = openDialog<AlertSelectProduct>();
        QVERIFY(dialog);
        SelectProductList *grid = dialog->picker()->grid();
        QTRY_COMPARE(grid->productModel()->rowCount(), 2);
        grid->toggle(grid->productModel()->index(rowOf(grid, u"P-2"_qs), 0));
        dialog->selectButton()->click();
        QTRY_VERIFY(!dialog);
        QCOMPARE(table->rowModel()->rowCount(), 2);

        m_window->resize(1200, 760);
        QTRY_VERIFY(!page->isSmallScreen());
        QVERIFY(page->picker()->isVisible());
        QCOMPARE(table->width(), SellingPage::tableWidth);
        QCOMPARE(m_till->session.saleBasket.productCount(), 2);
    }

private:
    SellingPage *sellingPage(bool isSale) const
    {
        // The home page keeps the sale page at index 0 and the stock page at index 1.
        return m_home->sellingPages().at(isSale ? 0 : 1);
    }

    static int rowOf(SelectProductList *grid, const QString &id)
    {
        const QList<Product> &shown = grid->productModel()->products();
        for (int row = 0; row < shown.size(); ++row)
            if (shown[row].id == id)
                return row;
        // −1 when absent, which gives an invalid model index in the callers.
        return -1;
    }

    QList<Ticket> storedTickets() const
    {
        const auto tickets = m_till->tickets.getAllActiveTickets();
        return tickets ? *tickets : QList<Ticket>();
    }

    CupsServer m_cups;
    SilentSounds m_sounds;
    // A manual clock set once at start gives the products their timestamps.
    ManualClock m_clock {QDateTime::currentDateTimeUtc()};
    MemoryCredentialStore m_credentials;
    RecordedNotices m_notices;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<AppContext> m_till;
    std::optional<ProjectCard> m_card;
    std::unique_ptr<QWidget> m_window;
    // QPointer turns null once the home page is deleted, so it never dangles.
    QPointer<HomePage> m_home;
};

QTEST_MAIN(TestSellingPages)
#include "tst_selling_pages.moc"
