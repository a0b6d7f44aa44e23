/*
 * Exercises the product page through its real widgets on a ShopTill fixture: rights, search,
 * filters with their orders, stock thresholds and colours, grid layout by width, pictures,
 * reloading and the empty state, plus the home page hosting it. Each test stores products and
 * tickets through the fixture, then showPage builds the page if none exists, shows it and waits
 * until loading ends. Tests that need a picture source build m_page themselves before calling
 * showPage, which then reuses it. m_till is a reference to the fixture's context pointer, so both
 * names reach the same context.
 */
#include "app_context.h"
#include "i18n/translate_text_menu.h"
#include "kit/menu_selectable_text.h"
#include "kit/simple_button.h"
#include "kit/simple_input.h"
#include "kit/theme.h"
#include "screens/catalogue/product_page.h"
#include "screens/catalogue/product_table.h"
#include "screens/home_page.h"
#include "screens/user_panel.h"
#include "shop_till.h"

#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

using namespace Tillbook;

namespace {

// Builds a ticket at a fixed instant, with updatedAt equal to it, and one kg line per (product id,
// quantity) pair; cancelled sets isDeleted.
Ticket ticket(const QString &id, OperationType operation,
              const QList<std::pair<QString, double>> &lines, bool cancelled = false)
{
    Ticket made;
    made.id = id;
    made.dateTime = QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);
    made.updatedAt = made.dateTime;
    made.operationType = operation;
    made.userId = u"owner"_qs;
    made.isDeleted = cancelled;
    for (const auto &[productId, quantity] : lines)
        made.items.append({productId, u"kg"_qs, productId, 1.0, quantity});
    return made;
}

// A product without an id contributes an empty string, so the list keeps one entry per product for
// comparison.
QStringList idsOf(const QList<Product> &products)
{
    QStringList ids;
    for (const Product &each : products)
        ids.append(each.id.value_or(QString()));
    return ids;
}

// Titles in the table model's order, which is the order the grid shows.
QStringList titlesShown(ProductPage *page)
{
    QStringList titles;
    for (const Product &each : page->table()->productModel()->products())
        titles.append(each.title);
    return titles;
}

} // namespace

// The product page through its real widgets, on the embedded backend's stores.
class TestProductPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { m_shop.start(); }

    // The page goes before the fixture because it was built on the fixture's context.
    void cleanup()
    {
        m_page.reset();
        m_shop.reset();
    }

    void rightsDecideAddingEditingAndStock_data()
    {
        QTest::addColumn<bool>("admin");
        QTest::addColumn<bool>("canAddProduct");
        QTest::newRow("administrator") << true << true;
        QTest::newRow("cashier who may add") << false << true;
        QTest::newRow("cashier who may not add") << false << false;
    }

    // Add emits editRequested with no product, and a click on the first card emits it with that
    // product; a member who may not add gets neither. An administrator's card has six lines ending
    // with Stock, while others have five ending with the barcode caption.
    void rightsDecideAddingEditingAndStock()
    {
        QFETCH(bool, admin);
        QFETCH(bool, canAddProduct);
        setMember(admin, canAddProduct);
        store({product(u"P-1"_qs, u"Milk"_qs, 0)}, {});
        showPage();
        QCOMPARE(m_page->addButton()->isVisible(), canAddProduct);

        QSignalSpy edits(m_page.get(), &ProductPage::editRequested);
        m_page->addButton()->click();
        ProductTable *table = m_page->table();
        const QRect card = table->visualRect(table->model()->index(0, 0));
        // A click at the centre of row 0's rectangle lands on the first card.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, card.center());
        if (canAddProduct) {
            QCOMPARE(edits.size(), 2);
            QVERIFY(!edits[0][0].value<std::optional<Product>>());
            const auto edited = edits[1][0].value<std::optional<Product>>();
            QVERIFY(edited);
            QCOMPARE(edited->id, u"P-1"_qs);
        } else {
            QCOMPARE(edits.size(), 0);
        }

        const QList<ProductCardLine> lines = table->cardLines(0);
        QCOMPARE(lines.size(), admin ? 6 : 5);
        QCOMPARE(lines.last().caption,
                 m_till->translator.trans(admin ? AppStrings::Stock : AppStrings::CODE_BAR));
    }

    void searchFoldsTitlesButNotBarcodes_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("found");
        // Titles match whatever their case, barcodes only as stored; 1234 lies inside 6111234; the
        // query is trimmed; an empty query keeps all three.
        const QStringList all {u"Fresh Milk"_qs, u"Green Tea"_qs, u"bread"_qs};
        QTest::newRow("lower-case word of a capitalised title")
            << u"milk"_qs << QStringList {u"Fresh Milk"_qs};
        QTest::newRow("upper-case query of a lower-case title")
            << u"BREAD"_qs << QStringList {u"bread"_qs};
        QTest::newRow("barcode fragment") << u"1234"_qs << QStringList {u"Green Tea"_qs};
        QTest::newRow("barcode letters as stored") << u"AB12"_qs << QStringList {u"Fresh Milk"_qs};
        QTest::newRow("lower-case letters of an upper-case barcode") << u"ab12"_qs << QStringList();
        QTest::newRow("upper-case letters of a lower-case barcode") << u"XYZ"_qs << QStringList();
        QTest::newRow("lower-case barcode as stored") << u"xyz"_qs << QStringList {u"bread"_qs};
        QTest::newRow("spaces around the query") << u"  tea  "_qs << QStringList {u"Green Tea"_qs};
        QTest::newRow("empty query") << QString() << all;
    }

    void searchFoldsTitlesButNotBarcodes()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, found);
        store({product(u"P-1"_qs, u"Fresh Milk"_qs, 1, true, u"AB12cd"_qs),
               product(u"P-2"_qs, u"Green Tea"_qs, 2, true, u"6111234"_qs),
               product(u"P-3"_qs, u"bread"_qs, 3, true, u"xyz9"_qs)},
              {});
        showPage();
        // The cast fails the test if the editor is not a QLineEdit.
        auto *field = qobject_cast<QLineEdit *>(m_page->searchInput()->editor());
        QVERIFY(field);
        // A query to change from, even for the empty one.
        QTest::keyClick(field, Qt::Key_X);
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, typed);
        QCOMPARE(titlesShown(m_page.get()), found);
        QCOMPARE(m_page->currentList().size(), found.size());
    }

    void filtersListInTheirOrders_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("ids");
        // P-1 newest ... P-5 oldest; P-4 and P-5 inactive; ranks: P-3 twice, P-2 and P-5 once.
        QTest::newRow("All: newest first, ranks ignored")
            << u"All"_qs << QStringList {u"P-1"_qs, u"P-2"_qs, u"P-3"_qs, u"P-4"_qs, u"P-5"_qs};
        QTest::newRow("Active: newest first, then by rank")
            << u"Active"_qs << QStringList {u"P-3"_qs, u"P-2"_qs, u"P-1"_qs};
        QTest::newRow("Not_Active: newest first, then by rank")
            << u"Not_Active"_qs << QStringList {u"P-5"_qs, u"P-4"_qs};
        QTest::newRow("Low_stock: newest first, then by rank")
            << u"Low_stock"_qs << QStringList {u"P-3"_qs, u"P-1"_qs};
    }

    void filtersListInTheirOrders()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, ids);
        // The purchase of 8 gives P-2 stock, so P-1 and P-3 stay low and active while P-2 does
        // not; P-4 and P-5 are inactive.
        store({product(u"P-1"_qs, u"One"_qs, 1), product(u"P-2"_qs, u"Two"_qs, 2),
               product(u"P-3"_qs, u"Three"_qs, 3), product(u"P-4"_qs, u"Four"_qs, 4, false),
               product(u"P-5"_qs, u"Five"_qs, 5, false)},
              {ticket(u"T-1"_qs, OperationType::buy, {{u"P-2"_qs, 8}})});
        // Ranks are raised before the page is shown, so its first load already sorts by them.
        for (const QString &id : {u"P-3"_qs, u"P-3"_qs, u"P-2"_qs, u"P-5"_qs})
            QVERIFY(m_till->products.upRankProduct(id).isSuccess());
        showPage();
        chooseFilter(filter);
        QCOMPARE(m_page->filter(), filter);
        QCOMPARE(idsOf(m_page->table()->productModel()->products()), ids);
        // The session's own list is left in the same order as the grid.
        QCOMPARE(idsOf(m_till->session.allProducts), ids);
    }

    void lowStockIsBelowFiveAndActive()
    {
        // Stocks: Half 10 - 5.5 = 4.5 is low; Five at exactly 5 is not; Off is inactive; None has
        // no stock and is low; Back stays at 5 because its sale is cancelled.
        store({product(u"P-half"_qs, u"Half"_qs, 1), product(u"P-five"_qs, u"Five"_qs, 2),
               product(u"P-off"_qs, u"Off"_qs, 3, false), product(u"P-none"_qs, u"None"_qs, 4),
               product(u"P-back"_qs, u"Back"_qs, 5)},
              {ticket(u"T-1"_qs, OperationType::buy,
                      {{u"P-half"_qs, 10}, {u"P-five"_qs, 5}, {u"P-back"_qs, 5}}),
               ticket(u"T-2"_qs, OperationType::sell, {{u"P-half"_qs, 5.5}}),
               // A cancelled sale gives its goods back.
               ticket(u"T-3"_qs, OperationType::sell, {{u"P-back"_qs, 3}}, true)});
        showPage();
        chooseFilter(u"Low_stock"_qs);
        QCOMPARE(idsOf(m_page->currentList()), (QStringList {u"P-half"_qs, u"P-none"_qs}));
        const QList<ProductCardLine> half = m_page->table()->cardLines(0);
        // The stock line shows the amount with one decimal and three spaces before the translated
        // unit, on orange.
        QCOMPARE(half.last().value, u"4.5   "_qs + translateTextMenu(u"kg"_qs, m_till->translator));
        QCOMPARE(half.last().background, AppColors::orangeColor());
    }

    void cardLinesAndStockColours_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("dark") << true;
        QTest::newRow("light") << false;
    }

    void cardLinesAndStockColours()
    {
        QFETCH(bool, dark);
        // Switches the theme so that each row checks the painted colour from the dark or the light
        // pair.
        m_till->session.isDark.setValue(dark);
        store({product(u"P-1"_qs, u"Extra Virgin Olive Oil"_qs, 1),
               product(u"P-2"_qs, u"Salt"_qs, 2), product(u"P-3"_qs, u"Old stock"_qs, 3, false)},
              {ticket(u"T-1"_qs, OperationType::buy, {{u"P-1"_qs, 5}, {u"P-2"_qs, 4.99}})});
        showPage(QSize(1200, 700));
        ProductTable *table = m_page->table();
        const Translator &t = m_till->translator;
        const QList<ProductCardLine> lines = table->cardLines(0);
        QCOMPARE(lines[0].caption, t.trans(AppStrings::TITLE));
        // Three words of eighteen characters: cut to twelve.
        QCOMPARE(lines[0].value, u"Extra Virgin..."_qs);
        QCOMPARE(lines[1].value, translateTextMenu(u"kg"_qs, t));
        QCOMPARE(lines[2].value, u"10.0 "_qs + t.trans(AppStrings::DH));
        QCOMPARE(lines[3].value, u"12.5 "_qs + t.trans(AppStrings::DH));
        QCOMPARE(lines[4].value, u"none"_qs);
        QCOMPARE(table->cardLines(2).last().value, translateTextMenu(u"Not_Active"_qs, t));

        // The stock line's own background, as painted, for each state.
        const QImage shot = table->viewport()->grab().toImage();
        const QList<std::pair<int, ColorPair>> expected {{0, AppColors::greenColor()},
                                                         {1, AppColors::orangeColor()},
                                                         {2, AppColors::redColor()}};
        for (const auto &[row, colour] : expected) {
            const QRect cell = table->visualRect(table->model()->index(row, 0));
            // The rectangle of the last of six lines, sampled 3 px in from its left at its
            // vertical centre to read background, not text.
            const QRect stockLine = ProductCardDelegate::lineRect(cell, Qt::LeftToRight, 5, 6);
            const QColor painted = shot.pixelColor(stockLine.left() + 3, stockLine.center().y());
            QCOMPARE(painted.rgb(), colour.pick(dark).rgb());
        }
    }

    // Boundaries shown: 1150 gives three columns and 1149 two, 739 and 261 one, and 260 no cards
    // at all.
    void gridColumnsFollowTheWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("800") << 800 << 2;
        QTest::newRow("1150") << 1150 << 3;
        QTest::newRow("1149") << 1149 << 2;
        QTest::newRow("739") << 739 << 1;
        QTest::newRow("261") << 261 << 1;
        QTest::newRow("260") << 260 << 0;
    }

    void gridColumnsFollowTheWidth()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QList<Product> products;
        for (int index = 0; index < 4; ++index)
            products.append(product(u"P-%1"_qs.arg(index), u"Item %1"_qs.arg(index), index));
        store(products, {});
        showPage(QSize(1400, 1200));
        ProductTable *table = m_page->table();
        // Cleared so the fixed width below can go under the table's usual minimum.
        table->setMinimumSize(0, 0);
        table->setFixedSize(width, 900); // four cards never need a scroll bar here
        // Waits for the layout to give the viewport the new width before grabbing it.
        QTRY_COMPARE(table->viewport()->width(), width);
        const QImage shot = table->viewport()->grab().toImage();
        // With no room for a card nothing is drawn: every seventh pixel in both directions equals
        // the corner's colour.
        if (columns == 0) {
            QVERIFY(!table->showsCards());
            const QColor background = shot.pixelColor(0, 0);
            for (int y = 0; y < shot.height(); y += 7)
                for (int x = 0; x < shot.width(); x += 7)
                    QCOMPARE(shot.pixelColor(x, y), background);
            return;
        }
        QCOMPARE(table->columns(), columns);
        const auto cellOf = [table](int row) {
            return table->visualRect(table->model()->index(row, 0));
        };
        for (int row = 0; row < 4; ++row) {
            // Cards fill rows of columns cells of cardHeight each; with three columns, row 3
            // starts at one cardHeight down.
            QCOMPARE(cellOf(row).top(), (row / columns) * ProductTable::cardHeight);
            QCOMPARE(cellOf(row).height(), ProductTable::cardHeight);
            QVERIFY(cellOf(row).right() < width);
        }
        // The first card is painted: its border colour at its top edge.
        const QColor border = Theme::pick(AppColors::accentCanvasColor());
        // Four pixels below the first card's top, at its centre, lies its border.
        QCOMPARE(shot.pixelColor(cellOf(0).center().x(), cellOf(0).top() + 4).rgb(), border.rgb());
    }

    void picturesComeFromTheSource()
    {
        // Three products with a picture address and one without; the fake source reports a fixed
        // status per address.
        const QString ready = u"file:///pictures/ready.png"_qs;
        const QString loading = u"http://127.0.0.1:9/loading.png"_qs;
        const QString failed = u"http://127.0.0.1:9/failed.png"_qs;
        QList<Product> products {
            product(u"P-1"_qs, u"Ready"_qs, 1), product(u"P-2"_qs, u"Loading"_qs, 2),
            product(u"P-3"_qs, u"Failed"_qs, 3), product(u"P-4"_qs, u"Without"_qs, 4)};
        products[0].imageUrl = ready;
        products[1].imageUrl = loading;
        products[2].imageUrl = failed;
        store(products, {});
        FakePictureSource pictures;
        pictures.statuses = {{ready, PictureSource::Status::Ready},
                             {loading, PictureSource::Status::Loading},
                             {failed, PictureSource::Status::Failed}};
        m_page = std::make_unique<ProductPage>(*m_till, &pictures);
        showPage(QSize(1300, 700));
        ProductTable *table = m_page->table();
        const auto squareOf = [table](int row) {
            return ProductCardDelegate::pictureRect(
                table->visualRect(table->model()->index(row, 0)), Qt::LeftToRight);
        };
        QTRY_VERIFY(pictures.timesAsked(failed) > 0);
        const QSize asked(ProductCardDelegate::pictureSize, ProductCardDelegate::pictureSize);
        // Only addresses it holds are asked for, each at pictureSize scaled by the device pixel
        // ratio.
        for (const auto &[address, size] : std::as_const(pictures.asked)) {
            QVERIFY(address == ready || address == loading || address == failed);
            QCOMPARE(size, asked * table->devicePixelRatioF());
        }

        QImage shot = table->viewport()->grab().toImage();
        // Ready fills its square with readyColor, loading shows canvasColor2 near its corner, and
        // failed shows more than 100 red pixels.
        QCOMPARE(shot.pixelColor(squareOf(0).center()), FakePictureSource::readyColor);
        QCOMPARE(shot.pixelColor(squareOf(1).topLeft() + QPoint(2, 2)),
                 Theme::pick(AppColors::canvasColor2()));
        QVERIFY(countPixels(shot, squareOf(2), Theme::pick(AppColors::redColor())) > 100);
        // The placeholder asset, cut to the square.
        QImage placeholder(u":/assets/images/no_product_image.png"_qs);
        // Only checks that the placeholder resource loads; the fourth square must show no
        // readyColor and must differ from the failed square.
        QVERIFY(!placeholder.isNull());
        QVERIFY(countPixels(shot, squareOf(3), FakePictureSource::readyColor) == 0);
        QVERIFY(shot.copy(squareOf(3)) != shot.copy(squareOf(2)));

        // The loading picture arrives: its card, and only its card, is painted again.
        pictures.statuses[loading] = PictureSource::Status::Ready;
        const int loadingAsked = pictures.timesAsked(loading);
        const int failedAsked = pictures.timesAsked(failed);
        // Signalling one address makes the page ask again for that picture only; the failed one is
        // not asked again.
        Q_EMIT pictures.pictureChanged(loading);
        QTRY_VERIFY(pictures.timesAsked(loading) > loadingAsked);
        QCOMPARE(pictures.timesAsked(failed), failedAsked);
        shot = table->viewport()->grab().toImage();
        QCOMPARE(shot.pixelColor(squareOf(1).center()), FakePictureSource::readyColor);
        // The page is reset here because it was built with a pointer to pictures, a local that is
        // destroyed at the end of this scope.
        m_page.reset();
    }

    void withoutPictureSourceCardsShowThePlaceholder()
    {
        Product pictured = product(u"P-1"_qs, u"Pictured"_qs, 1);
        pictured.imageUrl = u"file:///pictures/a.png"_qs;
        store({pictured, product(u"P-2"_qs, u"Plain"_qs, 2)}, {});
        showPage(QSize(1300, 700));
        ProductTable *table = m_page->table();
        const QImage shot = table->viewport()->grab().toImage();
        const QRect first = ProductCardDelegate::pictureRect(
            table->visualRect(table->model()->index(0, 0)), Qt::LeftToRight);
        const QRect second = ProductCardDelegate::pictureRect(
            table->visualRect(table->model()->index(1, 0)), Qt::LeftToRight);
        // With no source, a card with a picture address paints the same square as one without.
        QCOMPARE(shot.copy(first), shot.copy(second));
    }

    void loadsOnShowAndAgainWithNewSales()
    {
        setMember(true, true);
        store({product(u"P-1"_qs, u"Milk"_qs, 1)}, {});
        m_page = std::make_unique<ProductPage>(*m_till);
        // A page that is built but not yet shown is still loading, and so is its table.
        QVERIFY(m_page->isLoading());
        QVERIFY(m_page->table()->isLoading());
        showPage();
        QCOMPARE(m_page->table()->cardLines(0).last().value.split(u' ').first(), u"0.0"_qs);

        // A purchase made while the page was hidden shows when it is shown again.
        m_page->hide();
        store({}, {ticket(u"T-1"_qs, OperationType::buy, {{u"P-1"_qs, 7}})});
        m_page->show();
        QCOMPARE(m_page->table()->cardLines(0).last().value.split(u' ').first(), u"7.0"_qs);
        QCOMPARE(m_page->table()->cardLines(0).last().background, AppColors::greenColor());
    }

    void emptyCatalogueSaysSo()
    {
        showPage();
        ProductTable *table = m_page->table();
        QCOMPARE(table->model()->rowCount(), 0);
        const QImage shot = table->viewport()->grab().toImage();
        // The empty-list text, centred: ink across the middle of the grid.
        int ink = 0;
        // Counts pixels in a 25-pixel band around the middle whose grey differs from the corner's
        // by more than 40; more than 50 means text is drawn there.
        const int middle = shot.height() / 2;
        for (int y = middle - 12; y <= middle + 12; ++y)
            for (int x = 0; x < shot.width(); ++x)
                ink += qAbs(qGray(shot.pixel(x, y)) - qGray(shot.pixel(0, 0))) > 40;
        QVERIFY(ink > 50);
        // A filter with nothing in it says the same.
        chooseFilter(u"Low_stock"_qs);
        QCOMPARE(table->model()->rowCount(), 0);
    }

    void searchSurvivesAFilterChange()
    {
        // Tea is inactive, so the Active filter hides it while the typed query stays in force.
        store({product(u"P-1"_qs, u"Milk"_qs, 1), product(u"P-2"_qs, u"Tea"_qs, 2, false)}, {});
        showPage();
        QTest::keyClicks(m_page->searchInput()->editor(), u"tea"_qs);
        QCOMPARE(titlesShown(m_page.get()), QStringList {u"Tea"_qs});
        chooseFilter(u"Active"_qs);
        QCOMPARE(titlesShown(m_page.get()), QStringList());
        chooseFilter(u"Not_Active"_qs);
        QCOMPARE(titlesShown(m_page.get()), QStringList {u"Tea"_qs});
    }

    void syncedProductsReachTheGrid()
    {
        store({product(u"P-1"_qs, u"Milk"_qs, 1)}, {});
        showPage();
        // Tickets come down before the products, as a synchronisation brings them.
        store({}, {ticket(u"T-1"_qs, OperationType::buy, {{u"P-2"_qs, 3}})});
        // P-2 arrives after its ticket, yet its stock counts that purchase of 3, and it is listed
        // before Milk.
        store({product(u"P-2"_qs, u"Tea"_qs, 0)}, {});
        QCOMPARE(titlesShown(m_page.get()), (QStringList {u"Tea"_qs, u"Milk"_qs}));
        QCOMPARE(m_page->table()->cardLines(0).last().value.split(u' ').first(), u"3.0"_qs);
    }

    void homePageShowsTheProductPage()
    {
        store({product(u"P-1"_qs, u"Milk"_qs, 1)}, {});
        HomePage home(*m_till, u"1.0.0"_qs);
        home.resize(1024, 700);
        home.show();
        QVERIFY(QTest::qWaitForWindowExposed(&home));
        // Products is page index 3 of the home stack.
        home.selectEntry(u"Products"_qs);
        QCOMPARE(home.currentPage(), 3);
        ProductPage *page = home.productPage();
        QVERIFY(page);
        QVERIFY(page->isVisible());
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(titlesShown(page), QStringList {u"Milk"_qs});
        // The home page's header stays above it: title, user panel, menu button when small.
        QVERIFY(home.userPanelOf(3)->isVisible());
        // At 600 px wide the header shows its menu button.
        home.resize(600, 700);
        QTRY_VERIFY(home.menuButtonOf(3)->isVisible());
    }

private:
    void setMember(bool admin, bool canAddProduct) { m_shop.setMember(admin, canAddProduct); }

    void store(const QList<Product> &products, const QList<Ticket> &tickets)
    {
        m_shop.store(products, tickets);
    }

    void showPage(const QSize &size = QSize(900, 700))
    {
        if (!m_page)
            m_page = std::make_unique<ProductPage>(*m_till);
        m_page->resize(size);
        m_page->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
        QTRY_VERIFY(!m_page->isLoading());
    }

    // Triggers the menu action at the filter's position in ProductPage::filters(), so this relies
    // on the menu listing its actions in that same order; the menu is deleted here once used.
    void chooseFilter(const QString &filter)
    {
        QMenu *menu = m_page->filterMenu()->buildMenu();
        const int position = int(ProductPage::filters().indexOf(filter));
        QVERIFY(position >= 0);
        menu->actions().at(position)->trigger();
        delete menu;
        QCOMPARE(m_page->filter(), filter);
    }

    // Bounds are inclusive, and colours compare by exact RGB value, so anti-aliased pixels do not
    // count.
    static int countPixels(const QImage &image, const QRect &area, const QColor &colour)
    {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                count += image.pixelColor(x, y).rgb() == colour.rgb();
        return count;
    }

    ShopTill m_shop;
    // Declared after m_shop so that it binds to the fixture's pointer; m_page, declared last, is
    // destroyed first.
    std::unique_ptr<AppContext> &m_till = m_shop.till;
    std::unique_ptr<ProductPage> m_page;
};

QTEST_MAIN(TestProductPage)
#include "tst_product_page.moc"
