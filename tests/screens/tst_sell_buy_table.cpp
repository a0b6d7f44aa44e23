/*
 * Exercises SellBuyTable, the basket table of the sale and stock pages, through its real widgets.
 * Each test starts a fresh AppContext in a temporary folder, opens user boxes, signs in an account
 * with a membership and three products, and sends notices and scan sounds to recorders. showTables
 * builds a window holding a stack: page 0 is a plain line edit, and pages 1 and 2 are the sale and
 * purchase tables, with a header button and a search field beside the stack. Tests type keys with
 * scan, tap or long-press rows in the row list's viewport, and check baskets, labels, sounds,
 * notices, focus and stored tickets. cleanup undoes init in reverse order.
 */
#include "app_context.h"
#include "kit/appearance.h"
#include "kit/dialogs.h"
#include "kit/simple_button.h"
#include "kit/theme.h"
#include "memory_credential_store.h"
#include "open_dialog.h"
#include "recorded_notices.h"
#include "scanner.h"
#include "screens/home_page.h"
#include "screens/selling/keypad.h"
#include "screens/selling/sell_buy_table.h"
#include "selling/scan_sounds.h"
#include "session/clock.h"
#include "store/user_boxes.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace Tillbook;

namespace {

// Keeps each requested sound in order instead of playing it, so tests can compare the exact
// sequence of Scan and ScanFailed.
class RecordingSounds final : public ScanSounds
{
public:
    void play(ScanSound sound) override { played.append(sound); }
    QList<ScanSound> played;
};

// Builds a piece product with fixed timestamps; the title is "Product " plus the id, which is what
// the long-press message check expects to see ("Product P-2").
Product product(const QString &id, const QString &barcode, double buy, double sell,
                bool active = true)
{
    Product made;
    made.id = id;
    made.title = u"Product "_qs + id;
    made.unit = UnitType::piece;
    made.buyPrice = buy;
    made.sellPrice = sell;
    made.barcode = barcode;
    made.dateTime = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
    made.updatedAt = made.dateTime;
    made.isActive = active;
    return made;
}

// Lists basket ids in the basket's own order; a product without an id adds an empty string, so it
// still holds its place in the comparison.
QStringList idsIn(const Basket &basket)
{
    QStringList ids;
    for (const Product &each : basket.products())
        ids.append(each.id.value_or(QString()));
    return ids;
}

// Types like a keyboard-wedge scanner, or a person: one key after another, `delay` ms apart;
// a line feed is the Enter key.
} // namespace

// The basket table through its real widgets, on a till with the embedded backend and an open
// project.
class TestSellBuyTable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // A new folder per test keeps boxes and stored tickets from leaking between tests.
        m_folder = std::make_unique<QTemporaryDir>();
        auto started = AppContext::start(AppContext::Paths::inFolder(m_folder->path()),
                                         m_credentials, m_clock);
        QVERIFY2(started, qPrintable(started.error()));
        m_till = std::move(*started);
        m_appearance = std::make_unique<Appearance>(m_till->session);
        Session &session = m_till->session;
        session.boxPrefix = u"owner_12345678"_qs;
        // Opens the boxes under the prefix set just above and waits on the coroutine, so every
        // test starts with the boxes ready.
        QVERIFY(QCoro::waitFor(openUserBoxes(m_till->boxes, session.boxPrefix)).isSuccess());
        session.currentAccount = Account {u"uid-1"_qs, u"owner@shop.co"_qs, true};
        // Defaults to may sell and may buy; saleButtonFollowsRightsAndBasket overrides this before
        // building its tables.
        setMember(true, true);
        // Barcodes 123456, 111 and 222 are the codes the tests scan; prices give the totals
        // checked later, e.g. P-1 sells at 5 and buys at 3.
        session.products
            = {product(u"P-1"_qs, u"123456"_qs, 3, 5), product(u"P-2"_qs, u"111"_qs, 10, 12),
               product(u"P-3"_qs, u"222"_qs, 1, 1.25)};
        m_till->notices.setTarget(&m_notices);
        // The sound recorder is installed globally, so cleanup must install nullptr again.
        ScanSounds::install(&m_sounds);
    }

    void cleanup()
    {
        ScanSounds::install(nullptr);
        // Closing every top-level widget also reaches dialogs a test left open, such as a keypad
        // or a yes/no question, which are not children of m_window.
        const QList<QWidget *> windows = QApplication::topLevelWidgets();
        for (QWidget *window : windows)
            window->close();
        m_window.reset();
        // Runs pending deleteLater calls so widgets holding references into m_till are gone before
        // it is reset below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_till->notices.setTarget(nullptr);
        m_sounds.played.clear();
        m_notices.shown.clear();
        m_appearance.reset();
        m_till.reset();
        m_folder.reset();
    }

    // The basket must stay empty until the quiet time after the last key, then hold P-1 once;
    // waiting twice the quiet time afterwards shows the trailing line feed did not add it again.
    void scannerCodeIsAddedOnceAfterTheQuietTime()
    {
        SellBuyTable *table = showTables().first;
        QCOMPARE(QApplication::focusWidget(), table->scanInput());
        scan(QApplication::focusWidget(), u"123456\n"_qs);
        // The last key has just arrived: nothing before the quiet time is over.
        QVERIFY(basket(true).isEmpty());
        QTRY_COMPARE(idsIn(basket(true)), QStringList {u"P-1"_qs});
        QTest::qWait(2 * SellBuyTable::scanQuietMs);
        QCOMPARE(basket(true).quantity(u"P-1"_qs), 1.0);
        QCOMPARE(m_sounds.played, QList<ScanSound> {ScanSound::Scan});
        QVERIFY(m_notices.shown.isEmpty());
        QCOMPARE(table->rowModel()->rowCount(), 1);
        QVERIFY(table->scanInput()->text().isEmpty());
        QCOMPARE(QApplication::focusWidget(), table->scanInput());
    }

    void sameCodeThreeTimesIsOneRowOfThree()
    {
        SellBuyTable *table = showTables().first;
        // Each scan waits for its sound before the next starts, so the three codes arrive as
        // separate scans instead of one joined code.
        for (int scans = 1; scans <= 3; ++scans) {
            scan(table->scanInput(), u"123456\n"_qs);
            QTRY_COMPARE(m_sounds.played.size(), scans);
        }
        QCOMPARE(table->rowModel()->rowCount(), 1);
        QCOMPARE(basket(true).quantity(u"P-1"_qs), 3.0);
        QCOMPARE(m_sounds.played, QList<ScanSound>(3, ScanSound::Scan));
        QVERIFY(m_notices.shown.isEmpty());
        // Three scans of P-1 at a sell price of 5 give 15.00.
        QCOMPARE(table->totalLabel()->text(), u"15.00 "_qs + trans(AppStrings::DH));
    }

    void codesThatMatchNothingChangeNothing_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shownCode");
        QTest::newRow("spaces around, line feed") << u"  999 \n"_qs << u"999"_qs;
        // Two known codes under the quiet time apart read as one unknown code.
        QTest::newRow("two codes too close together") << u"111\n222\n"_qs << u"111222"_qs;
        QTest::newRow("a stuck key")
            << QString(3000, u'7') + u'\n' << QString(40, u'7') + QStringLiteral("…");
    }

    void codesThatMatchNothingChangeNothing()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shownCode);
        // P-3 is already in the basket, so the test can show that a failed scan leaves existing
        // rows and quantities untouched.
        addProductToSellBuyList(m_till->session, m_till->session.products[2], true);
        SellBuyTable *table = showTables().first;
        // The 3000-key input is typed with no delay to keep the test short; the others arrive 5 ms
        // apart, well inside the quiet time.
        scan(table->scanInput(), typed, typed.size() > 100 ? 0 : 5);
        QTRY_COMPARE(m_notices.shown.size(), 1);
        const Notice &notice = m_notices.shown.first();
        QCOMPARE(notice.title, trans(AppStrings::NO_PRODUCT_FOUND));
        QCOMPARE(notice.message, shownCode + u"  " + trans(AppStrings::Bar_code_none_valid));
        QCOMPARE(notice.durationMs, 1200);
        QCOMPARE(notice.background, AppColors::redColor());
        QCOMPARE(m_sounds.played, QList<ScanSound> {ScanSound::ScanFailed});
        QCOMPARE(idsIn(basket(true)), QStringList {u"P-3"_qs});
        QCOMPARE(basket(true).quantity(u"P-3"_qs), 1.0);
        // Waiting longer proves no second notice follows, for instance from the trailing line
        // feed.
        QTest::qWait(2 * SellBuyTable::scanQuietMs);
        QCOMPARE(m_notices.shown.size(), 1);
    }

    void codeTypedByHandWaitsForEnter()
    {
        SellBuyTable *table = showTables().first;
        // Slower than the quiet time between keys, as a person types.
        scan(table->scanInput(), u"123456"_qs, SellBuyTable::scanQuietMs + 60);
        QTest::qWait(2 * SellBuyTable::scanQuietMs);
        QVERIFY(basket(true).isEmpty());
        QVERIFY(m_notices.shown.isEmpty());
        QTest::keyClick(table->scanInput(), Qt::Key_Return);
        QTRY_COMPARE(idsIn(basket(true)), QStringList {u"P-1"_qs});
        QVERIFY(m_notices.shown.isEmpty());
    }

    // Page 1 is the sale table, 2 the purchase table, and 0 the plain line edit that stands for
    // any other page.
    void onlyTheShownPageReceivesTheScanner_data()
    {
        QTest::addColumn<int>("shownPage");
        QTest::addColumn<bool>("saleGets");
        QTest::addColumn<bool>("purchaseGets");
        QTest::newRow("sale page") << 1 << true << false;
        QTest::newRow("stock page") << 2 << false << true;
        QTest::newRow("another page") << 0 << false << false;
    }

    void onlyTheShownPageReceivesTheScanner()
    {
        QFETCH(int, shownPage);
        QFETCH(bool, saleGets);
        QFETCH(bool, purchaseGets);
        const auto [sale, purchase] = showTables();
        showPage(shownPage);
        // Keys go to whatever holds focus, so on page 0 they land in the line edit and neither
        // basket changes.
        scan(QApplication::focusWidget(), u"123456\n"_qs);
        QTest::qWait(2 * SellBuyTable::scanQuietMs);
        QCOMPARE(basket(true).contains(u"P-1"_qs), saleGets);
        QCOMPARE(basket(false).contains(u"P-1"_qs), purchaseGets);
        QCOMPARE(sale->scanInput()->hasFocus(), saleGets);
        QCOMPARE(purchase->scanInput()->hasFocus(), purchaseGets);
        // A sound plays only when a table took the code; page 0 gets none.
        QCOMPARE(m_sounds.played.size(), shownPage == 0 ? 0 : 1);
    }

    void clicksElsewhereKeepTheScannerFocus_data()
    {
        QTest::addColumn<bool>("onTextField");
        QTest::newRow("a button of the page header") << false;
        QTest::newRow("the picker's search field") << true;
    }

    // A click on a button should send focus back to the scan input, while a click on a text field
    // keeps focus there so typing goes to that field.
    void clicksElsewhereKeepTheScannerFocus()
    {
        QFETCH(bool, onTextField);
        SellBuyTable *table = showTables().first;
        // The cast gives both branches of the conditional the same pointer type.
        QWidget *clicked = onTextField ? static_cast<QWidget *>(m_search) : m_headerButton;
        QTest::mouseClick(clicked, Qt::LeftButton);
        QTest::qWait(20);
        QWidget *expected = onTextField ? clicked : table->scanInput();
        QCOMPARE(QApplication::focusWidget(), expected);
        scan(QApplication::focusWidget(), u"123456\n"_qs);
        QTest::qWait(2 * SellBuyTable::scanQuietMs);
        QCOMPARE(basket(true).contains(u"P-1"_qs), !onTextField);
    }

    // The emitted indices, 2 for Stock and 1 for Sale, match the stack positions showTables uses
    // for the two tables.
    void homePageTellsThePageChosen()
    {
        HomePage home(*m_till, u"1.0"_qs);
        QSignalSpy chosen(&home, &HomePage::pageChanged);
        home.selectEntry(u"Stock"_qs);
        home.selectEntry(u"Sale"_qs);
        QCOMPARE(chosen.size(), 2);
        QCOMPARE(chosen[0][0].toInt(), 2);
        QCOMPARE(chosen[1][0].toInt(), 1);
    }

    // P-1 is added twice (quantity 2) after P-2, so it is row 0; the test expects the newest
    // product on top.
    void tapReplacesTheQuantity()
    {
        Session &session = m_till->session;
        addProductToSellBuyList(session, session.products[1], true);
        addProductToSellBuyList(session, session.products[0], true);
        addProductToSellBuyList(session, session.products[0], true);
        SellBuyTable *table = showTables().first;
        tap(table, 0);
        auto *keypad = openDialog<AlertKeypad>();
        QVERIFY(keypad);
        // Types "0,5" with a comma as decimal separator, which the test expects to read as 0.5.
        for (const char key : {'0', ',', '5'})
            QTest::keyClick(QApplication::focusWidget(), key);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(basket(true).quantity(u"P-1"_qs), 0.5);
        QCOMPARE(basket(true).quantity(u"P-2"_qs), 1.0);
        // 0.5 × 5 for P-1 plus 1 × 12 for P-2 gives 14.50.
        QCOMPARE(table->totalLabel()->text(), u"14.50 "_qs + trans(AppStrings::DH));
        const QList<InfoRow> lines = table->rowDelegate()->rowLines(session.products[0], 0.5);
        QCOMPARE(lines[2].value(), u"x 0.5 "_qs + trans(AppStrings::piece));
        QCOMPARE(lines[3].value(), u"2.50 "_qs + trans(AppStrings::DH));
        QTRY_COMPARE(QApplication::focusWidget(), table->scanInput());
    }

    void longPressAsksBeforeRemoving_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("yes") << true << QStringList {u"P-3"_qs, u"P-1"_qs};
        QTest::newRow("no") << false << QStringList {u"P-3"_qs, u"P-2"_qs, u"P-1"_qs};
    }

    void longPressAsksBeforeRemoving()
    {
        QFETCH(bool, yes);
        QFETCH(QStringList, left);
        Session &session = m_till->session;
        for (const Product &each : session.products)
            addProductToSellBuyList(session, each, true);
        SellBuyTable *table = showTables().first;
        QSignalSpy changed(table, &SellBuyTable::changed);
        QWidget *viewport = table->rowList()->viewport();
        const QPoint middle = rowCentre(table, 1);
        // The button is held without release until the question appears; the later release must
        // not count as a tap and open the keypad.
        QTest::mousePress(viewport, Qt::LeftButton, {}, middle);
        QTRY_VERIFY(openDialog<YesNoDialog>());
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, middle);
        YesNoDialog *question = openDialog<YesNoDialog>();
        QCOMPARE(question->messageLabel()->text(),
                 trans(AppStrings::Delete) + u" Product P-2 " + trans(AppStrings::from_list));
        // The hold opened no keypad on release.
        QVERIFY(!openDialog<AlertKeypad>());
        QTest::mouseClick(yes ? question->yesButton() : question->noButton(), Qt::LeftButton);

        QCOMPARE(idsIn(basket(true)), left);
        QCOMPARE(table->rowModel()->rowCount(), left.size());
        QCOMPARE(changed.size(), yes ? 1 : 0);
        // Yes removes P-2 (12), leaving 1.25 + 5 = 6.25; no keeps all three, 18.25.
        const double total = yes ? 1.25 + 5 : 1.25 + 12 + 5;
        QCOMPARE(table->countLabel()->text(),
                 QString::number(left.size()) + u' ' + trans(AppStrings::Product));
        QCOMPARE(table->totalLabel()->text(),
                 QString::number(total, 'f', 2) + u' ' + trans(AppStrings::DH));
    }

    // Each row sets the right this table needs to the expected button state and the other right to
    // its opposite, so only the matching right can make the button appear.
    void saleButtonFollowsRightsAndBasket_data()
    {
        QTest::addColumn<bool>("isSale");
        QTest::addColumn<bool>("canSell");
        QTest::addColumn<bool>("canBuy");
        QTest::addColumn<bool>("hasButton");
        QTest::newRow("sale, may sell") << true << true << false << true;
        QTest::newRow("sale, may not sell") << true << false << true << false;
        QTest::newRow("purchase, may buy") << false << false << true << true;
        QTest::newRow("purchase, may not buy") << false << true << false << false;
    }

    void saleButtonFollowsRightsAndBasket()
    {
        QFETCH(bool, isSale);
        QFETCH(bool, canSell);
        QFETCH(bool, canBuy);
        QFETCH(bool, hasButton);
        setMember(canSell, canBuy);
        const auto tables = showTables();
        SellBuyTable *table = isSale ? tables.first : tables.second;
        showPage(isSale ? 1 : 2);
        QCOMPARE(table->saleButton() != nullptr, hasButton);
        if (!hasButton) {
            // Calls sell() directly since there is no button to press; the basket was empty and
            // must stay empty.
            table->sell();
            QVERIFY(basket(isSale).isEmpty());
            return;
        }
        QCOMPARE(table->saleButton()->text(), trans(isSale ? AppStrings::Sale : AppStrings::Stock));
        QCOMPARE(table->saleButton()->background(), AppColors::canvasColor2());
        // An empty basket makes no ticket.
        QSignalSpy changed(table, &SellBuyTable::changed);
        // With an empty basket a click must emit no changed signal.
        QTest::mouseClick(table->saleButton(), Qt::LeftButton);
        QCOMPARE(changed.size(), 0);

        // Focus sits on the shown table's scan input after showPage, so code 111 goes to this
        // table's basket.
        scan(QApplication::focusWidget(), u"111\n"_qs);
        QTRY_VERIFY(!basket(isSale).isEmpty());
        // Once the basket holds something, the button turns red on the sale table and green on the
        // purchase table.
        QCOMPARE(table->saleButton()->background(),
                 isSale ? AppColors::redColor() : AppColors::greenColor());
    }

    void saleRecordsTheTicketAndEmptiesTheBasket()
    {
        SellBuyTable *table = showTables().first;
        QSignalSpy changed(table, &SellBuyTable::changed);
        scan(table->scanInput(), u"123456\n"_qs);
        QTRY_COMPARE(m_sounds.played.size(), 1);
        scan(table->scanInput(), u"111\n"_qs);
        QTRY_COMPARE(m_sounds.played.size(), 2);
        tap(table, 1);
        QVERIFY(openDialog<AlertKeypad>());
        // The line feed after "2" acts as Enter and confirms the keypad; no delay is needed since
        // the keypad does not use the scanner quiet time.
        scan(QApplication::focusWidget(), u"2\n"_qs, 0);
        QCOMPARE(basket(true).quantity(u"P-1"_qs), 2.0);

        QTest::mouseClick(table->saleButton(), Qt::LeftButton);
        // The click finishes its work on the basket at once: not busy and already empty, while the
        // stored ticket is polled with QTRY below.
        QVERIFY(!table->isBusy());
        QVERIFY(basket(true).isEmpty());
        QCOMPARE(changed.size(), 1);
        QCOMPARE(table->countLabel()->text(), u"0 "_qs + trans(AppStrings::Product));
        QCOMPARE(table->totalLabel()->text(), u"0.00 "_qs + trans(AppStrings::DH));
        QVERIFY(table->emptyText()->isVisible());
        QCOMPARE(table->saleButton()->background(), AppColors::canvasColor2());

        QTRY_COMPARE(storedTickets().size(), 1);
        const Ticket ticket = storedTickets().first();
        QCOMPARE(ticket.operationType, OperationType::sell);
        QCOMPARE(ticket.items.size(), 2);
        QCOMPARE(ticket.items[0].productId, u"P-2"_qs);
        QCOMPARE(ticket.items[0].quantity, 1.0);
        QCOMPARE(ticket.items[1].productId, u"P-1"_qs);
        QCOMPARE(ticket.items[1].quantity, 2.0);
        // Price 12 + 2 × 5 = 22; profit (12 − 10) + 2 × (5 − 3) = 6.
        QCOMPARE(ticket.totalPrice, 12.0 + 2 * 5.0);
        QCOMPARE(ticket.totalProfit, 2.0 + 2 * 2.0);
    }

private:
    QString trans(AppStrings key) const { return m_till->translator.trans(key); }

    Basket &basket(bool isSale) { return basketOf(m_till->session, isSale); }

    // Returns an empty list when reading fails, so QTRY size checks keep polling instead of
    // dereferencing an error.
    QList<Ticket> storedTickets() const
    {
        const auto tickets = m_till->tickets.getAllActiveTickets();
        return tickets ? *tickets : QList<Ticket>();
    }

    void setMember(bool canSell, bool canBuy)
    {
        // Matches account uid-1 and the project id after "owner_" in the box prefix; isAdmin is
        // false, so only the two flags given vary between tests.
        UserProject member;
        member.userId = u"uid-1"_qs;
        member.userEmail = u"owner@shop.co"_qs;
        member.projectId = u"12345678"_qs;
        member.isAdmin = false;
        member.canSell = canSell;
        member.canBuy = canBuy;
        m_till->session.currentMembership = member;
    }

    // A window with the two tables on pages 1 and 2 of a stack, as the home page keeps them,
    // the sale page shown.
    std::pair<SellBuyTable *, SellBuyTable *> showTables()
    {
        // Replacing m_window deletes any earlier window together with its tables.
        m_window = std::make_unique<QWidget>();
        m_stack = new QStackedWidget(m_window.get());
        m_stack->addWidget(new QLineEdit);
        // The third argument equals the stack index each table is added at.
        auto *sale = new SellBuyTable(*m_till, true, 1);
        auto *purchase = new SellBuyTable(*m_till, false, 2);
        m_stack->addWidget(sale);
        m_stack->addWidget(purchase);
        m_tables = {sale, purchase};
        // What else a sale page holds: a header button and the picker's search field.
        m_headerButton = new QPushButton(u"Sync"_qs);
        m_search = new QLineEdit;
        auto *layout = new QVBoxLayout(m_window.get());
        layout->addWidget(m_headerButton);
        layout->addWidget(m_search);
        layout->addWidget(m_stack);
        m_window->resize(360, 640);
        m_stack->setCurrentIndex(1);
        m_window->show();
        // Only warns; a window that never became active makes the later focus checks fail on their
        // own.
        if (!QTest::qWaitForWindowActive(m_window.get()))
            qWarning("the window did not become active");
        showPage(1);
        return m_tables;
    }

    void showPage(int page)
    {
        m_stack->setCurrentIndex(page);
        // Both tables are told of every page change, as the home page would do, since each decides
        // alone whether to take the scanner.
        m_tables.first->selectedPageChanged(page);
        m_tables.second->selectedPageChanged(page);
        if (page == 0)
            m_stack->widget(0)->setFocus();
        // Lets focus and visibility changes settle before the test types or clicks.
        QCoreApplication::processEvents();
    }

    static QPoint rowCentre(SellBuyTable *table, int row)
    {
        // Centre of the row in viewport coordinates, where mouse events must be sent.
        return table->rowList()->visualRect(table->rowModel()->index(row)).center();
    }

    static void tap(SellBuyTable *table, int row)
    {
        QTest::mouseClick(table->rowList()->viewport(), Qt::LeftButton, {}, rowCentre(table, row));
    }

    // Declared before m_till, so the clock and credential store are destroyed after the context
    // that was started with them.
    SystemClock m_clock;
    MemoryCredentialStore m_credentials;
    RecordedNotices m_notices;
    RecordingSounds m_sounds;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<AppContext> m_till;
    std::unique_ptr<Appearance> m_appearance;
    std::unique_ptr<QWidget> m_window;
    // Owned by m_window through parenting; these pointers are valid only until that window is
    // reset.
    QStackedWidget *m_stack = nullptr;
    QPushButton *m_headerButton = nullptr;
    QLineEdit *m_search = nullptr;
    std::pair<SellBuyTable *, SellBuyTable *> m_tables;
};

QTEST_MAIN(TestSellBuyTable)
#include "tst_sell_buy_table.moc"
