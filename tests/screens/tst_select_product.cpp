/*
 * Drives the product picker, SelectProduct, and its tile grid SelectProductList through real
 * clicks, keys and grabbed pixels. Each test stores products in the ShopTill fixture started by
 * init, then showPicker builds a sale picker unless the test made its own, shows it and waits
 * until it is active and loaded. The checks cover column count against width, mirroring, search
 * filtering, taps that toggle a product in a basket, reloads, ranking, pictures asked of a
 * FakePictureSource, and the dialog built by selectProductDialog. Selection is judged from colour
 * through looksSelected, so several tests sample the same spot near the top of a tile.
 */
#include "kit/card_grid.h"
#include "kit/simple_button.h"
#include "kit/simple_input.h"
#include "kit/theme.h"
#include "open_dialog.h"
#include "screens/catalogue/product_table.h"
#include "screens/selling/select_product.h"
#include "screens/selling/select_product_list.h"
#include "shop_till.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using namespace Tillbook;

namespace {

// Titles in the order given, so comparisons also check the order.
QStringList titlesOf(const QList<Product> &products)
{
    QStringList titles;
    for (const Product &each : products)
        titles.append(each.title);
    return titles;
}

// A strong red with little green and blue is taken as the selected state of a tile.
bool looksSelected(const QColor &colour)
{
    return colour.red() > 150 && colour.green() < 100 && colour.blue() < 100;
}

} // namespace

// The product picker of the sale and stock pages through its real widgets, on the embedded
// backend's product store and the session's baskets.
class TestSelectProduct : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_shop.start();
        // The Arabic test switches the application to right-to-left, so each test starts from
        // left-to-right.
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    }

    void cleanup()
    {
        // The picker is built on *m_shop.till, so it goes before the fixture it refers to.
        m_picker.reset();
        m_shop.reset();
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    }

    void columnsFollowTheWidth_data()
    {
        // The picker's panel keeps 9 pixels on each side: the grid gets 18 fewer.
        QTest::addColumn<int>("pickerWidth");
        QTest::addColumn<int>("columns");
        // The grid is 18 pixels narrower than the picker: below 261 it shows nothing, below 300
        // two columns, then one more for each 150 pixels up to 7 at 900. For example, picker 620
        // gives grid 602 and 5 columns.
        QTest::newRow("picker 260: no grid") << 260 << 0;
        QTest::newRow("grid 260: no grid") << 278 << 0;
        QTest::newRow("grid 261") << 279 << 2;
        QTest::newRow("grid 299") << 317 << 2;
        QTest::newRow("grid 300") << 318 << 3;
        QTest::newRow("grid 449") << 467 << 3;
        QTest::newRow("grid 450") << 468 << 4;
        QTest::newRow("grid 599") << 617 << 4;
        QTest::newRow("picker 620") << 620 << 5;
        QTest::newRow("grid 749") << 767 << 5;
        QTest::newRow("grid 750") << 768 << 6;
        QTest::newRow("grid 899") << 917 << 6;
        QTest::newRow("grid 900") << 918 << 7;
        QTest::newRow("grid 1382") << 1400 << 7;
    }

    void columnsFollowTheWidth()
    {
        QFETCH(int, pickerWidth);
        QFETCH(int, columns);
        QList<Product> products;
        // Nine products fill the first row even at 7 columns and still leave a product for the
        // second.
        for (int index = 0; index < 9; ++index)
            products.append(product(u"P-%1"_qs.arg(index), u"Item %1"_qs.arg(index), index));
        m_shop.store(products);
        showPicker(QSize(pickerWidth, 1200));
        SelectProductList *grid = m_picker->grid();
        QCOMPARE(grid->width(), pickerWidth - 18);
        QCOMPARE(grid->columns(), columns);
        const QImage shot = grid->viewport()->grab().toImage();
        // With no columns the viewport shows one colour throughout, sampled every 5 pixels.
        if (columns == 0) {
            const QColor background = shot.pixelColor(0, 0);
            for (int y = 0; y < shot.height(); y += 5)
                for (int x = 0; x < shot.width(); x += 5)
                    QCOMPARE(shot.pixelColor(x, y), background);
            return;
        }
        const auto cellOf = [grid](int row) {
            return grid->visualRect(grid->model()->index(row, 0));
        };
        // A full first row, the next product starting the second.
        QCOMPARE(cellOf(columns - 1).top(), cellOf(0).top());
        QVERIFY(cellOf(columns - 1).right() < grid->viewport()->width());
        // The second row begins right under the first cell and at the same left edge, so cells
        // touch.
        QCOMPARE(cellOf(columns).top(), cellOf(0).bottom() + 1);
        QCOMPARE(cellOf(columns).left(), cellOf(0).left());

        // Tiles 5 apart both ways, each a little under 195 high: 195 times its width over the
        // width's share per column.
        const QSize tile = grid->tileSize();
        // Each cell is the tile plus the 5-pixel gap to the right and below.
        QCOMPARE(cellOf(0).size(), tile + QSize(5, 5));
        const double share = double(CardGrid::layoutWidth(grid)) / columns;
        QVERIFY(tile.height() < 195);
        QVERIFY(qAbs(tile.height() - 195.0 * tile.width() / share) <= 2.0);
        const QColor plain = Theme::pick(AppColors::canvasColor2());
        const int middle = cellOf(0).top() + 5;
        // Near the top middle the tile shows the plain canvas colour; the gap right of it and the
        // gap below it do not.
        QCOMPARE(shot.pixelColor(cellOf(0).center().x(), middle).rgb(), plain.rgb());
        QVERIFY(shot.pixelColor(cellOf(0).left() + tile.width() + 2, middle).rgb() != plain.rgb());
        QVERIFY(shot.pixelColor(cellOf(0).center().x(), cellOf(0).top() + tile.height() + 2).rgb()
                != plain.rgb());
    }

    void arabicMirrorsTheGrid()
    {
        m_shop.store({product(u"P-1"_qs, u"One"_qs, 1), product(u"P-2"_qs, u"Two"_qs, 2)});
        QGuiApplication::setLayoutDirection(Qt::RightToLeft);
        // Picker 620 gives 5 columns, so both products share the first row.
        showPicker(QSize(620, 600));
        SelectProductList *grid = m_picker->grid();
        const QRect first = grid->visualRect(grid->model()->index(0, 0));
        const QRect second = grid->visualRect(grid->model()->index(1, 0));
        QCOMPARE(first.top(), second.top());
        QVERIFY(second.right() < first.left());
        // The first tile starts at the right edge, as the first column does in the language.
        QVERIFY(grid->viewport()->width() - 1 - first.right() < first.width() / 2);
        // tileRect takes the direction, since the gap falls on the other side when mirrored.
        const QRect tile = SelectProductListItem::tileRect(first, Qt::RightToLeft);
        const QImage shot = grid->viewport()->grab().toImage();
        QCOMPARE(shot.pixelColor(tile.center().x(), tile.top() + 5).rgb(),
                 Theme::pick(AppColors::canvasColor2()).rgb());
        QVERIFY(m_picker->searchInput()->layoutDirection() == Qt::RightToLeft);
    }

    void searchFoldsTitlesAndTheQueryOnly_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("found");
        const QStringList all {u"Coca Cola"_qs, u"Fresh Milk"_qs, u"bread"_qs};
        // The query is lower-cased and matched against lower-cased titles and against barcodes as
        // stored: "cd" and "XYZ9" find a barcode, but "AB12" does not find "AB12cd".
        QTest::newRow("word in capitals") << u"COLA"_qs << QStringList {u"Coca Cola"_qs};
        QTest::newRow("spaces around") << u"  milk "_qs << QStringList {u"Fresh Milk"_qs};
        QTest::newRow("barcode fragment") << u"1234"_qs << QStringList {u"Coca Cola"_qs};
        QTest::newRow("lower-case part of a barcode") << u"cd"_qs << QStringList {u"Fresh Milk"_qs};
        QTest::newRow("capitals of a barcode, never") << u"AB12"_qs << QStringList();
        QTest::newRow("capitals of a lower-case barcode")
            << u"XYZ9"_qs << QStringList {u"bread"_qs};
        QTest::newRow("nothing matches") << u"tea"_qs << QStringList();
        // An empty query shows every product in stored order.
        QTest::newRow("empty") << QString() << all;
    }

    void searchFoldsTitlesAndTheQueryOnly()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, found);
        m_shop.store({product(u"P-1"_qs, u"Coca Cola"_qs, 1, true, u"6111234"_qs),
                      product(u"P-2"_qs, u"Fresh Milk"_qs, 2, true, u"AB12cd"_qs),
                      product(u"P-3"_qs, u"bread"_qs, 3, true, u"xyz9"_qs)});
        showPicker(QSize(620, 600));
        QLineEdit *field = searchField();
        // Typing and erasing a letter makes even the empty row pass through a real text change.
        QTest::keyClick(field, Qt::Key_X);
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, typed);
        QCOMPARE(titlesOf(m_picker->shownProducts()), found);
        // The grid's model must hold the same list as the picker reports.
        QCOMPARE(titlesOf(m_picker->grid()->productModel()->products()), found);
        // A search without hits shows an empty grid, not the no-product text.
        QCOMPARE(m_picker->grid()->isVisible(), true);
        QCOMPARE(m_picker->emptyText()->isVisible(), false);
    }

    void aTapTogglesTheProductOfItsBasket_data()
    {
        QTest::addColumn<bool>("isSale");
        QTest::addColumn<int>("quantityBefore");
        QTest::newRow("sale, new product") << true << 0;
        QTest::newRow("sale, quantity 3") << true << 3;
        QTest::newRow("purchase, new product") << false << 0;
        QTest::newRow("purchase, quantity 3") << false << 3;
    }

    void aTapTogglesTheProductOfItsBasket()
    {
        QFETCH(bool, isSale);
        QFETCH(int, quantityBefore);
        QList<Product> products;
        // Each product gets its own picture address, so redraws can be counted tile by tile.
        for (int index = 0; index < 6; ++index) {
            products.append(product(u"P-%1"_qs.arg(index), u"Item %1"_qs.arg(index), index));
            products.last().imageUrl = u"file:///pictures/%1.png"_qs.arg(index);
        }
        m_shop.store(products);
        Session &session = m_shop.till->session;
        const Product other = product(u"P-other"_qs, u"Other"_qs, 9);
        // Another product enters the same basket first, so the test can see where a new one lands
        // and that it survives the tap.
        addProductToSellBuyList(session, other, isSale);
        for (int times = 0; times < quantityBefore; ++times)
            addProductToSellBuyList(session, products[2], isSale);
        // The other basket holds the same product: a tap never touches it.
        addProductToSellBuyList(session, products[2], !isSale);

        FakePictureSource pictures;
        for (const Product &each : products)
            pictures.statuses[each.imageUrl] = PictureSource::Status::Ready;
        m_picker = std::make_unique<SelectProduct>(*m_shop.till, isSale,
                                                   SelectProduct::Mode::Embedded, &pictures);
        showPicker(QSize(700, 600));
        SelectProductList *grid = m_picker->grid();
        const QModelIndex index = grid->model()->index(2, 0);
        QCOMPARE(grid->productModel()->products()[2].id, products[2].id);
        const QRect tile
            = SelectProductListItem::tileRect(grid->visualRect(index), Qt::LeftToRight);
        // The spot 5 pixels under the tile top is the plain canvas colour when unselected and
        // turns red when the product is in the basket.
        const QPoint above(tile.center().x(), tile.top() + 5);
        QCOMPARE(looksSelected(grid->viewport()->grab().toImage().pixelColor(above)),
                 quantityBefore > 0);

        QSignalSpy changed(m_picker.get(), &SelectProduct::changed);
        // The pointer comes over the tile first, as a hand does: entering the grid is no tap.
        QTest::mouseMove(grid->viewport(), tile.center());
        QTest::qWait(20);
        // Requests from the hover are cleared, so only the tap's redraw is counted.
        pictures.asked.clear();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, tile.center());
        QCOMPARE(changed.size(), 1);
        const Basket &basket = basketOf(session, isSale);
        if (quantityBefore > 0) {
            // A product already in the basket is removed whole, even at quantity 3, leaving only
            // the other product.
            QVERIFY(!basket.contains(*products[2].id));
            QCOMPARE(basket.productCount(), 1);
        } else {
            QCOMPARE(basket.quantity(*products[2].id), 1.0);
            // A new product goes in front of the one added earlier, at quantity 1.
            QCOMPARE(basket.products().first().id, products[2].id);
            QCOMPARE(basket.quantity(*other.id), 1.0);
        }
        // The other basket keeps its own copy at quantity 1.
        QCOMPARE(basketOf(session, !isSale).quantity(*products[2].id), 1.0);

        // Only the tapped tile is drawn again, now in its new state.
        QTRY_VERIFY(pictures.timesAsked(products[2].imageUrl) > 0);
        // Lets any further paint run before the other tiles' counts are read.
        QCoreApplication::processEvents();
        for (const Product &each : products) {
            if (each.id != products[2].id)
                QCOMPARE(pictures.timesAsked(each.imageUrl), 0);
        }
        QCOMPARE(looksSelected(grid->viewport()->grab().toImage().pixelColor(above)),
                 quantityBefore == 0);
    }

    void afterAPickTheWholeListComesBackWithTheTextKept()
    {
        m_shop.store({product(u"P-1"_qs, u"Coca Cola"_qs, 1), product(u"P-2"_qs, u"Milk"_qs, 2),
                      product(u"P-3"_qs, u"Bread"_qs, 3)});
        showPicker(QSize(620, 600));
        QTest::keyClicks(searchField(), u"cola"_qs);
        QCOMPARE(titlesOf(m_picker->shownProducts()), QStringList {u"Coca Cola"_qs});
        tapTile(0);
        QVERIFY(m_shop.till->session.saleBasket.contains(u"P-1"_qs));
        const QStringList all {u"Coca Cola"_qs, u"Milk"_qs, u"Bread"_qs};
        // After a pick the full list returns while the typed text stays.
        QCOMPARE(titlesOf(m_picker->shownProducts()), all);
        QCOMPARE(titlesOf(m_picker->grid()->productModel()->products()), all);
        QCOMPARE(searchField()->text(), u"cola"_qs);
        // Editing the text filters again.
        QTest::keyClick(searchField(), Qt::Key_Backspace);
        QCOMPARE(titlesOf(m_picker->shownProducts()), QStringList {u"Coca Cola"_qs});
        // The picked tile shows selected after the reload.
        const QRect tile = SelectProductListItem::tileRect(
            m_picker->grid()->visualRect(m_picker->grid()->model()->index(0, 0)), Qt::LeftToRight);
        QVERIFY(looksSelected(m_picker->grid()->viewport()->grab().toImage().pixelColor(
            tile.center().x(), tile.top() + 5)));
    }

    void inactiveProductsAreNotOfferedButStayInTheBasket()
    {
        Product milk = product(u"P-1"_qs, u"Milk"_qs, 1);
        // The false marks Old soap inactive, so the picker never offers it.
        m_shop.store(
            {milk, product(u"P-2"_qs, u"Tea"_qs, 2), product(u"P-3"_qs, u"Old soap"_qs, 3, false)});
        showPicker(QSize(620, 600));
        QCOMPARE(titlesOf(m_picker->shownProducts()), (QStringList {u"Milk"_qs, u"Tea"_qs}));
        tapTile(0);
        tapTile(1);
        milk.isActive = false;
        m_shop.store({milk});
        // Milk is now stored inactive; the reload drops it from the grid, but the basket keeps its
        // earlier active copy, behind Tea, which was picked later.
        m_picker->reloadProduct();
        QCOMPARE(titlesOf(m_picker->shownProducts()), QStringList {u"Tea"_qs});
        const Basket &basket = m_shop.till->session.saleBasket;
        QCOMPARE(titlesOf(basket.products()), (QStringList {u"Tea"_qs, u"Milk"_qs}));
        QVERIFY(basket.products().last().isActive);
        // A pick in the reloaded grid leaves the copy alone.
        tapTile(0);
        QCOMPARE(titlesOf(basket.products()), QStringList {u"Milk"_qs});
    }

    void savedRankOrdersTheTiles()
    {
        m_shop.store({product(u"P-1"_qs, u"New"_qs, 1), product(u"P-2"_qs, u"Older"_qs, 2),
                      product(u"P-3"_qs, u"Oldest"_qs, 3)});
        // Ranking up P-3 puts it first; the other two keep stored order.
        QVERIFY(m_shop.till->products.upRankProduct(u"P-3"_qs).isSuccess());
        showPicker(QSize(620, 600));
        QCOMPARE(titlesOf(m_picker->shownProducts()),
                 (QStringList {u"Oldest"_qs, u"New"_qs, u"Older"_qs}));
    }

    void loadsOnceItsFirstFrameIsUp()
    {
        m_shop.store({product(u"P-1"_qs, u"Milk"_qs, 1)});
        // Built directly rather than through showPicker, so the state before loading can be seen.
        m_picker = std::make_unique<SelectProduct>(*m_shop.till, true);
        m_picker->resize(620, 600);
        m_picker->show();
        // Shown first with nothing read: the window appears at once.
        QVERIFY(!m_picker->isLoaded());
        QVERIFY(m_picker->shownProducts().isEmpty());
        QTRY_VERIFY(m_picker->isLoaded());
        QCOMPARE(titlesOf(m_picker->shownProducts()), QStringList {u"Milk"_qs});
        // Shown again later, it reads the products anew: one added meanwhile is offered.
        m_picker->hide();
        m_shop.store({product(u"P-2"_qs, u"Tea"_qs, 0)});
        m_picker->show();
        // Checked right after show, without waiting: showing again reads the store at once, and
        // Tea comes before Milk.
        QCOMPARE(titlesOf(m_picker->shownProducts()), (QStringList {u"Tea"_qs, u"Milk"_qs}));
    }

    void withoutProductsATextStandsInForTheGrid()
    {
        // The text is set at construction, before any product is read.
        m_picker = std::make_unique<SelectProduct>(*m_shop.till, true);
        // Before the first load as well.
        QCOMPARE(m_picker->emptyText()->text(),
                 m_shop.till->translator.trans(AppStrings::NO_PRODUCT_FOUND));
        showPicker(QSize(620, 600));
        QVERIFY(m_picker->emptyText()->isVisible());
        QVERIFY(!m_picker->grid()->isVisible());
        m_shop.store({product(u"P-1"_qs, u"Milk"_qs, 1)});
        m_picker->reloadProduct();
        QVERIFY(!m_picker->emptyText()->isVisible());
        QVERIFY(m_picker->grid()->isVisible());
    }

    void picturesAreRoundedSquaresFromTheSource()
    {
        QList<Product> products {product(u"P-1"_qs, u"Pictured"_qs, 1),
                                 product(u"P-2"_qs, u"Plain"_qs, 2)};
        products[0].imageUrl = u"file:///pictures/ready.png"_qs;
        m_shop.store(products);
        FakePictureSource pictures;
        pictures.statuses[products[0].imageUrl] = PictureSource::Status::Ready;
        m_picker = std::make_unique<SelectProduct>(*m_shop.till, true,
                                                   SelectProduct::Mode::Embedded, &pictures);
        // Picker 767 gives a grid of 749 and 5 columns, where the picture square is 120 by 120.
        showPicker(QSize(767, 600));
        SelectProductList *grid = m_picker->grid();
        const auto squareOf = [grid](int row) {
            return SelectProductListItem::pictureRect(SelectProductListItem::tileRect(
                grid->visualRect(grid->model()->index(row, 0)), Qt::LeftToRight));
        };
        QCOMPARE(squareOf(0).size(), QSize(120, 120));
        QTRY_VERIFY(pictures.timesAsked(products[0].imageUrl) > 0);
        for (const auto &[address, size] : std::as_const(pictures.asked))
            QCOMPARE(size, QSize(120, 120) * grid->devicePixelRatioF());
        const QImage shot = grid->viewport()->grab().toImage();
        QCOMPARE(shot.pixelColor(squareOf(0).center()), FakePictureSource::readyColor);
        // Rounded: the very corner is the tile's, not the picture's.
        QVERIFY(shot.pixelColor(squareOf(0).topLeft()) != FakePictureSource::readyColor);
        QVERIFY(shot.pixelColor(squareOf(0).topLeft() + QPoint(10, 10))
                == FakePictureSource::readyColor);
        // The product without a picture shows the placeholder, never asked of the source.
        QCOMPARE(
            pictures.asked.size(),
            std::count_if(pictures.asked.cbegin(), pictures.asked.cend(),
                          [&](const auto &entry) { return entry.first == products[0].imageUrl; }));
        // The placeholder square differs from the picture.
        QVERIFY(shot.copy(squareOf(1)) != shot.copy(squareOf(0)));
    }

    void titleSizeFollowsItsLength_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("size");
        // Up to 5 characters the title is 18, from 6 to 12 it is 16, from 13 on it is 14.
        QTest::newRow("5 characters") << u"Bread"_qs << 18;
        QTest::newRow("6 characters") << u"Coffee"_qs << 16;
        QTest::newRow("12 characters") << u"Orange juice"_qs << 16;
        QTest::newRow("13 characters") << u"Orange juices"_qs << 14;
    }

    void titleSizeFollowsItsLength()
    {
        QFETCH(QString, title);
        QFETCH(int, size);
        QCOMPARE(SelectProductListItem::titleSize(title), size);
    }

    void theDialogTellsItsOpenerOnceWhenClosed_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("its button") << u"button"_qs;
        QTest::newRow("a click outside") << u"outside"_qs;
        QTest::newRow("Escape") << u"escape"_qs;
    }

    void theDialogTellsItsOpenerOnceWhenClosed()
    {
        QFETCH(QString, how);
        m_shop.store({product(u"P-1"_qs, u"Coca Cola"_qs, 1), product(u"P-2"_qs, u"Milk"_qs, 2)});
        QWidget window;
        window.resize(900, 700);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Counts calls of the close callback, which must happen exactly once.
        int closed = 0;
        QPointer<AlertSelectProduct> dialog = selectProductDialog(
            &window, *m_shop.till, [&] { ++closed; }, false);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        SelectProduct *picker = dialog->picker();
        QTRY_VERIFY(picker->isLoaded());
        // In the dialog the search field and button keep fixed sizes.
        QCOMPARE(picker->searchInput()->width(), 300);
        QCOMPARE(dialog->selectButton()->width(), 300);
        QCOMPARE(dialog->selectButton()->height(), 40);

        // In the dialog the search holds after a pick.
        auto *field = qobject_cast<QLineEdit *>(picker->searchInput()->editor());
        QTest::keyClicks(field, u"milk"_qs);
        SelectProductList *grid = picker->grid();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(0, 0)).center());
        // Unlike the embedded picker, the dialog keeps the list filtered after a pick.
        QCOMPARE(titlesOf(picker->shownProducts()), QStringList {u"Milk"_qs});
        QVERIFY(m_shop.till->session.purchaseBasket.contains(u"P-2"_qs));
        QVERIFY(m_shop.till->session.saleBasket.isEmpty());
        QCOMPARE(closed, 0);

        if (how == u"button")
            QTest::mouseClick(dialog->selectButton(), Qt::LeftButton);
        else if (how == u"escape")
            QTest::keyClick(field, Qt::Key_Escape);
        else
            QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
        // The QPointer turns null once the dialog is deleted, so closing destroys it.
        QTRY_VERIFY(dialog.isNull());
        // Pending events run first, so a late second call of the callback would be counted too.
        QCoreApplication::processEvents();
        QCOMPARE(closed, 1);
        QVERIFY(m_shop.till->session.purchaseBasket.contains(u"P-2"_qs));
    }

    void theDialogOnASmallWindow()
    {
        QWidget window;
        window.resize(500, 600);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // With true and no callback the dialog works on the sale basket.
        auto *dialog = selectProductDialog(&window, *m_shop.till, {}, true);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QTRY_VERIFY(dialog->picker()->isLoaded());
        // As wide as the dialog allows; with no product the text of the search stands in.
        QCOMPARE(dialog->picker()->searchInput()->width(), dialog->width() - 18);
        QVERIFY(dialog->picker()->emptyText()->isVisible());
        // With no products the dialog shows the Search text, not the no-product text of the
        // embedded picker.
        QCOMPARE(dialog->picker()->emptyText()->text(),
                 m_shop.till->translator.trans(AppStrings::Search));
        dialog->reject();
    }

private:
    void showPicker(const QSize &size)
    {
        // Tests that need another basket or a picture source build the picker before calling this.
        if (!m_picker)
            m_picker = std::make_unique<SelectProduct>(*m_shop.till, true);
        m_picker->resize(size);
        m_picker->show();
        // Made active so key and mouse events reach the picker.
        QApplication::setActiveWindow(m_picker.get());
        QVERIFY(QTest::qWaitForWindowActive(m_picker.get()));
        QTRY_VERIFY(m_picker->isLoaded());
        // The grid follows the application's layout direction.
        QCOMPARE(m_picker->grid()->layoutDirection(), QGuiApplication::layoutDirection());
    }

    QLineEdit *searchField() const
    {
        // The search input wraps a QLineEdit, which receives the typed keys.
        return qobject_cast<QLineEdit *>(m_picker->searchInput()->editor());
    }

    void tapTile(int row)
    {
        SelectProductList *grid = m_picker->grid();
        const QRect cell = grid->visualRect(grid->model()->index(row, 0));
        // The tap lands in the middle of the cell, inside its tile.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    }

    ShopTill m_shop;
    std::unique_ptr<SelectProduct> m_picker;
};

QTEST_MAIN(TestSelectProduct)
#include "tst_select_product.moc"
