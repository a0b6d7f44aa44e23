/*
 * Runs a whole shop through three TillWindow devices in sequence. Each test slot builds on what
 * the previous one left, with m_projectId, the two user ids and m_soldOffline carried forward and
 * checked at the start of later slots. Every Device has its own folder, keyring and AppContext,
 * and the devices meet only through the cloud. That cloud is either the Firebase emulators,
 * reached through one TcpRelay per emulator so a device can be cut off, or one embedded cloud
 * folder shared by all. A fake CUPS server with queues till-a and till-b receives the receipts,
 * while helpers drive dialogs, pages and the scanner as a user would.
 */
#include "app_context.h"
#include "catalogue/product_rules.h"
#include "cloud_path.h"
#include "cups_server.h"
#include "embedded_backend.h"
#include "emulated_till.h"
#include "kit/dialogs.h"
#include "kit/password.h"
#include "kit/simple_button.h"
#include "kit/simple_input.h"
#include "memory_credential_store.h"
#include "open_dialog.h"
#include "receipt/receipt_builder.h"
#include "receipt/ticket_paper_setting.h"
#include "reports/sales_series.h"
#include "scanner.h"
#include "screens/account_dialogs.h"
#include "screens/alert_async_data.h"
#include "screens/cashiers/alert_add_new_cashier.h"
#include "screens/cashiers/cashier_page.h"
#include "screens/cashiers/cashier_table.h"
#include "screens/catalogue/product_draft.h"
#include "screens/catalogue/product_page.h"
#include "screens/catalogue/product_table.h"
#include "screens/dashboard/dashboard_page.h"
#include "screens/home_dialogs.h"
#include "screens/home_page.h"
#include "screens/login_page.h"
#include "screens/project_table.h"
#include "screens/right_menu.h"
#include "screens/selling/sell_buy_table.h"
#include "screens/selling/selling_page.h"
#include "screens/tickets/ticket_page.h"
#include "screens/tickets/ticket_table.h"
#include "screens/till_window.h"
#include "screens/user_panel.h"
#include "selling/scan_sounds.h"
#include "session/clock.h"
#include "tcp_relay.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <vector>

using namespace Tillbook;

namespace {

// One password for every account the tests create and sign in with.
const QString password = QStringLiteral("Shop@12345");
const QString ownerEmail = QStringLiteral("owner@shop.co");
const QString cashierEmail = QStringLiteral("cashier@shop.co");

// Scan sounds that play nothing, installed for the whole run.
class SilentSounds : public ScanSounds
{
public:
    void play(ScanSound) override { }
};

// One computer of the shop: its own folders, preferences, keyring and window. On the emulator
// run it reaches the cloud through a line of its own, which the test can pull.
struct Device
{
    // Each device keeps its data in its own temporary folder, so on the emulator run the tills
    // share nothing on disk.
    QTemporaryDir folder;
    MemoryCredentialStore keyring;
    // One relay per emulator host on the Firebase run; empty on the embedded run.
    std::vector<std::unique_ptr<TcpRelay>> line;
    std::unique_ptr<AppContext> till;
    // Declared after till, so it is destroyed before the context it shows.
    std::unique_ptr<TillWindow> window;

    HomePage *home() const { return window->homePage(); }
    LoginPage *login() const { return window->loginPage(); }
};

// A 320 by 240 single-colour image encoded as JPEG, used as the first product's picked picture.
QByteArray jpegPicture()
{
    QImage image(320, 240, QImage::Format_RGB32);
    image.fill(QColor(200, 120, 40));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

} // namespace

// Two tills of one shop and the owner's second computer, side by side with nothing shared but
// the cloud: the owner sets the shop up on till A, the cashier sells on till B while its line
// is down, and after synchronising every device tells the same story, down to the cancelled
// ticket. Driven through the windows a person uses.
class TestTwoTills : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Both print queues exist before any device chooses a printer. On the emulator run, documents
    // and accounts are cleared first, so signing up the two emails starts fresh.
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_cups.start(u"till-a"_qs, &error), qPrintable(error));
        QVERIFY2(m_cups.addQueue(u"till-b"_qs, &error), qPrintable(error));
        ScanSounds::install(&m_sounds);
        if (onFirebase()) {
            clearEmulatedDocuments();
            clearEmulatedAccounts();
        }
    }

    void cleanupTestCase()
    {
        // Windows go before their contexts, and the second computer and the cashier are torn down
        // before the owner. Devices never started hold null pointers, which reset leaves alone.
        for (Device *device : {&m_second, &m_cashier, &m_owner}) {
            device->window.reset();
            device->till.reset();
        }
        ScanSounds::install(nullptr);
        m_cups.stop();
    }

    void ownerSetsUpTheShop()
    {
        startDevice(m_owner);
        // Sign-up leads back to the login form, where the owner then signs in; a new account lists
        // no projects.
        signUpThroughTheDialog(m_owner, ownerEmail);
        LoginPage *login = m_owner.login();

        signInThroughTheForm(m_owner, ownerEmail);
        QCOMPARE(login->projectTable()->cardModel()->rowCount(), 0);
        login->newProjectButton()->click();
        QPointer<CreateNewProject> wizard = openDialog<CreateNewProject>(m_owner.window.get());
        QVERIFY(wizard);
        wizard->nameInput()->setText(u"Corner shop"_qs);
        wizard->nextButton()->click();
        // wizard is a QPointer, so it turns null if the dialog closes. The wait ends either way,
        // and the next check fails if the dialog closed instead of reaching step 2.
        QTRY_VERIFY_WITH_TIMEOUT(!wizard || wizard->step() == 2, 15000);
        QVERIFY(wizard);
        wizard->finishButton()->click();
        QTRY_COMPARE(login->projectTable()->cardModel()->rowCount(), 1);
        // The project's id is kept for the later slots and for the cloud paths.
        m_projectId = login->projectTable()->cardModel()->cards().first().project.id;
        openTheOnlyProject(m_owner);
        m_ownerUserId = m_owner.till->session.currentMembership->userId;

        // Three products, the first with a picture, saved as the product editor saves them.
        AppContext &owner = *m_owner.till;
        // Profit per piece is sell minus buy: Tea 6.5-4 = 2.5, Coca Cola 8-5 = 3, Bread 1.5-1 =
        // 0.5. The totals checked later are built from these.
        const struct
        {
            QString title, buy, sell, barcode;
            bool picture;
        } catalogue[] = {{u"Tea"_qs, u"4"_qs, u"6.5"_qs, u"111"_qs, true},
                         {u"Coca Cola"_qs, u"5"_qs, u"8"_qs, u"222"_qs, false},
                         {u"Bread"_qs, u"1"_qs, u"1.5"_qs, u"333"_qs, false}};
        for (const auto &entry : catalogue) {
            ProductDraft draft;
            draft.title = entry.title;
            draft.unitName = u"piece"_qs;
            draft.buyPrice = entry.buy;
            draft.sellPrice = entry.sell;
            draft.barcode = entry.barcode;
            if (entry.picture) {
                draft.pickedBytes = jpegPicture();
                draft.pickedMimeType = u"image/jpeg"_qs;
            }
            // An empty result from checkProductDraft means the draft passes its checks.
            QVERIFY(!checkProductDraft(draft));
            const QString id = newProductId(m_clock);
            const ProductSaveOutcome outcome
                = QCoro::waitFor(saveProduct(owner, draft, id, std::nullopt));
            QVERIFY(outcome.saved);
            QTest::qWait(2); // a new id is the time in milliseconds
        }
        QCOMPARE(owner.session.allProducts.size(), 3);

        // Till A prints to its own queue, so receipts from the two tills can be told apart.
        owner.printers->chooseCablePrinter(u"till-a"_qs, owner.preferences);
        enablePrinting(owner);

        m_owner.home()->selectEntry(u"Cashiers"_qs);
        auto *cashiers = m_owner.home()->findChild<CashierPage *>();
        QVERIFY(cashiers);
        QTRY_VERIFY(cashiers->isVisible());
        QTest::mouseClick(cashiers->addButton(), Qt::LeftButton);
        QPointer<AlertAddNewCashier> invitation;
        // The dialog may take a moment to open, hence the retry that assigns inside the condition.
        QTRY_VERIFY((invitation = openDialog<AlertAddNewCashier>(m_owner.window.get())));
        QTest::keyClicks(invitation->emailInput()->editor(), cashierEmail);
        QTest::mouseClick(invitation->saveButton(), Qt::LeftButton);
        // Saving closes the dialog once the invitation is stored; the owner's session then lists
        // the cashier as its one other user.
        QTRY_VERIFY_WITH_TIMEOUT(!invitation, 15000);
        QCOMPARE(owner.session.otherUserData.size(), 1);
        QCOMPARE(owner.session.otherUserData.first().userEmail, cashierEmail);
    }

    void cashierSellsOfflineOnTillB()
    {
        QVERIFY(!m_projectId.isEmpty());
        startDevice(m_cashier);
        signUpThroughTheDialog(m_cashier, cashierEmail);
        LoginPage *login = m_cashier.login();

        // The invitation is waiting: the shop is listed, and opening it brings its products.
        signInThroughTheForm(m_cashier, cashierEmail);
        QCOMPARE(login->projectTable()->cardModel()->rowCount(), 1);
        QCOMPARE(login->projectTable()->cardModel()->cards().first().project.id, m_projectId);
        openTheOnlyProject(m_cashier);
        AppContext &cashier = *m_cashier.till;
        m_cashierUserId = cashier.session.currentMembership->userId;
        // The cashier is a different account from the owner, which cloudCopies relies on when it
        // searches two folders.
        QVERIFY(!m_cashierUserId.isEmpty() && m_cashierUserId != m_ownerUserId);
        QCOMPARE(cashier.session.allProducts.size(), 3);
        // productsOf sorts its lines, so both tills must hold the same products with the same ids,
        // prices and picture URLs.
        QCOMPARE(productsOf(cashier), productsOf(*m_owner.till));
        // The picture comes down to this till's own cache.
        const QString picture = productWithBarcode(cashier.session.allProducts, u"111"_qs).imageUrl;
        QVERIFY(!picture.isEmpty());
        const auto pictureStatus = [&] {
            return cashier.pictureLoader.picture(picture, QSize(128, 128)).status;
        };
        // The picture is polled until the loader reports it Ready, for up to 15 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(pictureStatus(), PictureSource::Status::Ready, 15000);
        cashier.printers->chooseCablePrinter(u"till-b"_qs, cashier.preferences);
        enablePrinting(cashier);

        // The sale happens while this till is cut off, so its ticket is expected to queue: 6.5 + 8
        // = 14.5 total and 2.5 + 3 = 5.5 profit.
        setOnline(m_cashier, false);
        const Ticket sold = sellByScanning(m_cashier, {u"111"_qs, u"222"_qs});
        QCOMPARE(sold.items.size(), 2);
        QCOMPARE(sold.totalPrice, 6.5 + 8);
        QCOMPARE(sold.totalProfit, 2.5 + 3);
        QCOMPARE(cashier.failedTickets.getList(), QStringList {sold.id});
        QVERIFY(cashier.session.isNewTicketAvailable.value());
        const auto receipt = buildTicketBytes(sold, cashier.session.ticketPaperSetting,
                                              cashier.session.currentProject->projectCurrency);
        QVERIFY(receipt);
        // The receipt prints locally even while offline, reaching queue till-b and nothing at
        // till-a.
        QTRY_COMPARE_WITH_TIMEOUT(m_cups.printedAt(u"till-b"_qs), *receipt, 15000);
        QVERIFY(m_cups.printedAt(u"till-a"_qs).isEmpty());
        m_soldOffline = sold;

        // Back online, the synchronisation sends what waited.
        setOnline(m_cashier, true);
        synchroniseThroughThePanel(m_cashier);
        // After synchronising, the queue is empty, the waiting flag is cleared and exactly one
        // cloud copy exists.
        QCOMPARE(cashier.failedTickets.getList(), QStringList());
        QVERIFY(!cashier.session.isNewTicketAvailable.value());
        QCOMPARE(cloudCopies(sold.id), 1);
    }

    void ownerSeesTheSaleEverywhere()
    {
        QVERIFY(!m_soldOffline.id.isEmpty());
        AppContext &owner = *m_owner.till;
        // The owner's till learns of the cashier's sale only by synchronising.
        synchroniseThroughThePanel(m_owner);

        TicketPage *tickets = showPage<TicketPage>(m_owner, u"Tickets"_qs);
        QVERIFY(tickets);
        QTRY_VERIFY(idsOf(tickets->table()->shownTickets()).contains(m_soldOffline.id));

        DashboardPage *dashboard = showPage<DashboardPage>(m_owner, u"Dashboard"_qs);
        QVERIFY(dashboard);
        // The dashboard's first sell total must read 14.5 and its profit total 5.5, each formatted
        // by totalText with the DH currency text.
        QTRY_COMPARE(totalShown(dashboard, TicketType::sell),
                     totalText(6.5 + 8, TicketType::sell, owner.translator.trans(AppStrings::DH)));
        QCOMPARE(totalShown(dashboard, TicketType::profit),
                 totalText(2.5 + 3, TicketType::profit, owner.translator.trans(AppStrings::DH)));

        CashierPage *cashiers = showPage<CashierPage>(m_owner, u"Cashiers"_qs);
        QVERIFY(cashiers);
        // The cashiers table lists the one cashier, with one ticket and that ticket's profit.
        QTRY_COMPARE(cashiers->table()->rows().size(), 1);
        QTRY_COMPARE(cashiers->table()->rows().first().activity.tickets, 1);
        QCOMPARE(cashiers->table()->rows().first().activity.profit, 2.5 + 3);

        ProductPage *products = showPage<ProductPage>(m_owner, u"Products"_qs);
        QVERIFY(products);
        ProductTable *grid = products->table();
        QTRY_COMPARE(grid->productModel()->products().size(), 3);
        // Every product starts with no stock, so selling one Tea and one Coca Cola leaves -1 each,
        // while Bread stays at 0.
        for (const auto &[barcode, stock] :
             {std::pair {u"111"_qs, -1.0}, std::pair {u"222"_qs, -1.0},
              std::pair {u"333"_qs, 0.0}}) {
            const Product product = productWithBarcode(grid->productModel()->products(), barcode);
            QTRY_COMPARE(grid->productModel()->stockOf(product), stock);
        }
    }

    void ownerCancelsAndTheSecondComputerAgrees()
    {
        QVERIFY(!m_soldOffline.id.isEmpty());
        AppContext &owner = *m_owner.till;
        TicketPage *tickets = showPage<TicketPage>(m_owner, u"Tickets"_qs);
        QVERIFY(tickets);
        const int row = idsOf(tickets->table()->shownTickets()).indexOf(m_soldOffline.id);
        QVERIFY(row >= 0);
        QSignalSpy changed(tickets, &TicketPage::ticketChanged);
        // Cancelling goes through the same long press and question as on the ticket page.
        longPressRow(m_owner, tickets, row);
        answerYes(m_owner, AppStrings::want_delete_ticket);
        QTRY_COMPARE_WITH_TIMEOUT(changed.size(), 1, 15000);
        QVERIFY(tickets->table()->shownTickets().at(row).isDeleted);
        QCOMPARE(owner.failedTickets.getList(), QStringList()); // the cloud took it at once

        // The second computer signs in as the owner without signing up and starts from an empty
        // folder, so everything it shows comes from the cloud.
        startDevice(m_second);
        signInThroughTheForm(m_second, ownerEmail);
        QCOMPARE(m_second.login()->projectTable()->cardModel()->rowCount(), 1);
        openTheOnlyProject(m_second);
        TicketPage *seen = showPage<TicketPage>(m_second, u"Tickets"_qs);
        QVERIFY(seen);
        QTRY_VERIFY(idsOf(seen->table()->shownTickets()).contains(m_soldOffline.id));
        const QList<Ticket> shown = seen->table()->shownTickets();
        // The ticket arrives already marked deleted.
        QVERIFY(shown.at(idsOf(shown).indexOf(m_soldOffline.id)).isDeleted);

        DashboardPage *dashboard = showPage<DashboardPage>(m_second, u"Dashboard"_qs);
        QVERIFY(dashboard);
        // With the only sale cancelled, the sell total reads as zero and the cashier's ticket
        // count drops to 0.
        const QString zero
            = totalText(0, TicketType::sell, m_second.till->translator.trans(AppStrings::DH));
        QTRY_COMPARE(totalShown(dashboard, TicketType::sell), zero);
        CashierPage *cashiers = showPage<CashierPage>(m_second, u"Cashiers"_qs);
        QVERIFY(cashiers);
        QTRY_COMPARE(cashiers->table()->rows().size(), 1);
        QCOMPARE(cashiers->table()->rows().first().activity.tickets, 0);

        // Cancelling must leave a single cloud copy, so no second document appears in either
        // member's folder.
        QCOMPARE(cloudCopies(m_soldOffline.id), 1);
    }

    void logoutWaitsForTheQueue()
    {
        QVERIFY(!m_soldOffline.id.isEmpty());
        AppContext &cashier = *m_cashier.till;
        // Bread is sold offline, so one ticket waits in the cashier's queue.
        setOnline(m_cashier, false);
        const Ticket waiting = sellByScanning(m_cashier, {u"333"_qs});
        QCOMPARE(cashier.failedTickets.getList(), QStringList {waiting.id});

        // Offline with a ticket waiting: refused, everything stays.
        QPointer<AlertLogout> logout = askLogout(m_cashier);
        QVERIFY(logout);
        logout->yesButton()->click();
        // isBusy covers the logout's attempt to send the queue. Once it ends, the till is still on
        // the home page and signed in, with the ticket still queued.
        QTRY_VERIFY_WITH_TIMEOUT(!logout->isBusy(), 30000);
        QVERIFY(m_cashier.home());
        QVERIFY(cashier.session.currentAccount);
        QCOMPARE(cashier.failedTickets.getList(), QStringList {waiting.id});
        // Declining closes the dialog, and the QPointer turns null when the dialog is destroyed.
        logout->noButton()->click();
        QTRY_VERIFY(!logout);

        // Online again: the ticket goes out, then the account signs out.
        setOnline(m_cashier, true);
        logout = askLogout(m_cashier);
        QVERIFY(logout);
        logout->yesButton()->click();
        // The login page appears only after the queued ticket has reached the cloud and the
        // account has signed out.
        QTRY_VERIFY_WITH_TIMEOUT(m_cashier.login(), 30000);
        QCOMPARE(cashier.failedTickets.getList(), QStringList());
        QVERIFY(!cashier.session.currentAccount);
        QCOMPARE(cloudCopies(waiting.id), 1);

        // The owner's queue is empty: logout goes through at once.
        QCOMPARE(m_owner.till->failedTickets.getList(), QStringList());
        logout = askLogout(m_owner);
        QVERIFY(logout);
        logout->yesButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(m_owner.login(), 30000);
        QVERIFY(!m_owner.till->session.currentAccount);
    }

private:
    // On the Firebase run, each emulator host variable is pointed at a new relay to the same host
    // and port, split at the last colon. Only this device's context gets the changed environment,
    // so setOnline can cut off this device alone.
    void startDevice(Device &device)
    {
        AppContext::Paths paths = AppContext::Paths::inFolder(device.folder.path());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (onFirebase()) {
            QVERIFY(joinEmulatedCloud(paths, m_timeSite));
            for (const char *variable : {"FIRESTORE_EMULATOR_HOST", "FIREBASE_AUTH_EMULATOR_HOST",
                                         "FIREBASE_STORAGE_EMULATOR_HOST"}) {
                const QString target = environment.value(QLatin1StringView(variable));
                const qsizetype colon = target.lastIndexOf(u':');
                QVERIFY2(colon > 0, variable);
                auto relay = std::make_unique<TcpRelay>(target.left(colon),
                                                        target.mid(colon + 1).toUShort());
                QVERIFY(relay->start());
                environment.insert(QLatin1StringView(variable), relay->address());
                device.line.push_back(std::move(relay));
            }
        } else {
            paths.dataFolder = m_cloud.path(); // one embedded cloud for every device
        }
        auto started = AppContext::start(paths, device.keyring, m_clock, environment);
        QVERIFY2(started, qPrintable(started.error()));
        device.till = std::move(*started);
        // English is set in both the preferences and the session, so entry names such as Cashiers
        // and the translated questions match.
        device.till->preferences.saveLanguage(u"en"_qs);
        device.till->session.currentLanguage = u"en"_qs;
        // The window is sized and shown, and the test waits for it to be exposed, so its widgets
        // have geometry for clicks.
        device.window = std::make_unique<TillWindow>(*device.till, u"1.0.0"_qs);
        device.window->resize(1100, 720);
        device.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(device.window.get()));
    }

    // The device's window takes the keyboard, as the one a person works at.
    static void bringToFront(Device &device)
    {
        device.window->activateWindow();
        // The test fails if the window does not become active.
        QVERIFY(QTest::qWaitForWindowActive(device.window.get()));
    }

    // Pulls or puts back the device's line to the cloud.
    static void setOnline(Device &device, bool online)
    {
        if (onFirebase()) {
            for (const auto &relay : device.line)
                relay->setConnected(online);
        } else {
            device.till->cloud->embedded()->setReachable(online);
        }
    }

    static void signUpThroughTheDialog(Device &device, const QString &email)
    {
        LoginPage *login = device.login();
        // The sign-up link belongs to the login form, so the form must be showing first.
        QTRY_COMPARE(login->view(), LoginPage::Form);
        login->signUpLink()->click();
        auto *signUp = openDialog<AlertSignUpReset>(device.window.get());
        QVERIFY(signUp);
        signUp->emailInput()->setText(email);
        signUp->emailConfirmationInput()->setText(email);
        signUp->passwordInput()->setText(password);
        signUp->passwordConfirmationInput()->setText(password);
        signUp->actionButton()->click();
        // The dialog must close once sign-up is done, within 15 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!openDialog<AlertSignUpReset>(device.window.get()), 15000);
        if (onFirebase())
            verifyEmulatedEmail(email); // its owner follows the link
    }

    static void signInThroughTheForm(Device &device, const QString &email)
    {
        LoginPage *login = device.login();
        QVERIFY(login);
        QTRY_COMPARE(login->view(), LoginPage::Form);
        login->emailInput()->setText(email);
        login->passwordInput()->setText(password);
        login->signInButton()->click();
        // A good sign-in switches the login page from its form to the project list.
        QTRY_COMPARE_WITH_TIMEOUT(login->view(), LoginPage::Projects, 15000);
    }

    // Opens the one listed project; the opening synchronisation hands over to the home page.
    static void openTheOnlyProject(Device &device)
    {
        LoginPage *login = device.login();
        login->openProject(login->projectTable()->cardModel()->cards().first());
        QTRY_VERIFY_WITH_TIMEOUT(device.home(), 30000);
        QVERIFY(device.till->session.currentProject);
    }

    static void enablePrinting(AppContext &till)
    {
        Session &session = till.session;
        session.ticketPaperSetting.printingIsEnabled = true;
        // The setting is saved through the preferences store as well as set in the session; a
        // failed save fails the test.
        QVERIFY(TicketPaperSettingPrefs::save(session.ticketPaperSetting, till.preferencesStore,
                                              session.ticketPaperSetting));
    }

    // The sale page's scanner input, one code after the other, then the sale button.
    static Ticket sellByScanning(Device &device, const QStringList &codes)
    {
        bringToFront(device);
        HomePage *home = device.home();
        home->selectEntry(u"Sale"_qs);
        SellBuyTable *table = home->sellingPages().at(0)->table();
        Ticket made;
        // QTRY and QCOMPARE macros return with no value on failure, which a function returning
        // Ticket cannot do, so the checks run in a void lambda; on failure made stays a default
        // Ticket.
        [&] {
            QTRY_VERIFY(table->scanInput()->hasFocus());
            for (qsizetype index = 0; index < codes.size(); ++index) {
                // Each code ends with a newline, and each scan is expected to add one row to the
                // sale table.
                scan(table->scanInput(), codes[index] + u'\n');
                QTRY_COMPARE(table->rowModel()->rowCount(), index + 1);
            }
            // The new ticket is the one stored ticket whose id was not there before the sale
            // button was pressed.
            const QStringList before = idsOf(storedTickets(*device.till));
            QTest::mouseClick(table->saleButton(), Qt::LeftButton);
            QTRY_COMPARE_WITH_TIMEOUT(storedTickets(*device.till).size(), before.size() + 1, 15000);
            for (const Ticket &ticket : storedTickets(*device.till)) {
                if (!before.contains(ticket.id))
                    made = ticket;
            }
            QCOMPARE(made.operationType, OperationType::sell);
            // The table is expected to empty once the sale is done.
            QTRY_COMPARE(table->rowModel()->rowCount(), 0);
        }();
        return made;
    }

    static void synchroniseThroughThePanel(Device &device)
    {
        HomePage *home = device.home();
        QVERIFY(home);
        // The sync button is taken from the user panel of whichever page is current.
        home->userPanelOf(home->currentPage())->syncButton()->click();
        QPointer<AlertAsyncData> dialog;
        QTRY_VERIFY((dialog = openDialog<AlertAsyncData>(device.window.get())));
        // The dialog stays open after synchronising; its status must end as success, and cancel
        // then closes it.
        QTRY_VERIFY_WITH_TIMEOUT(dialog->status() != SyncStatus::loading, 30000);
        QCOMPARE(dialog->status(), SyncStatus::success);
        dialog->cancelButton()->click();
        QTRY_VERIFY(!dialog);
    }

    template<typename Page>
    static Page *showPage(Device &device, const QString &entry)
    {
        device.home()->selectEntry(entry);
        // None when the page is missing or never comes into view.
        Page *page = device.home()->findChild<Page *>();
        if (page && !QTest::qWaitFor([page] { return page->isVisible(); }))
            return nullptr;
        return page;
    }

    // Text of the first total of the first graph of this type that has any totals. It is empty
    // when there is none, which lets QTRY_COMPARE keep polling.
    static QString totalShown(DashboardPage *page, TicketType type)
    {
        for (const SalesGraph &graph : page->graphs()) {
            if (graph.type == type && !graph.totals.isEmpty())
                return graph.totals.first().text;
        }
        return {};
    }

    // Same long press as on the ticket page, with the dialog looked up under this device's window.
    static void longPressRow(Device &device, TicketPage *page, int row)
    {
        QWidget *viewport = page->table()->viewport();
        const QPoint centre
            = page->table()->visualRect(page->table()->model()->index(row, 0)).center();
        QTest::mousePress(viewport, Qt::LeftButton, {}, centre);
        QTRY_VERIFY(openDialog<YesNoDialog>(device.window.get()));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, centre);
    }

    // Answers yes without waiting for the dialog to close; callers wait on the effect instead.
    static void answerYes(Device &device, AppStrings question)
    {
        YesNoDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = openDialog<YesNoDialog>(device.window.get())));
        QCOMPARE(dialog->messageLabel()->text(), device.till->translator.trans(question));
        QTest::mouseClick(dialog->yesButton(), Qt::LeftButton);
    }

    // The dialog is returned as soon as it is looked up and may be null, so callers check it.
    static AlertLogout *askLogout(Device &device)
    {
        device.home()->sideMenu()->logoutButton()->click();
        return openDialog<AlertLogout>(device.window.get());
    }

    // Active tickets from the local box, or an empty list when reading fails.
    static QList<Ticket> storedTickets(AppContext &till)
    {
        const auto all = till.tickets.getAllActiveTickets();
        return all ? *all : QList<Ticket>();
    }

    static QStringList idsOf(const QList<Ticket> &tickets)
    {
        QStringList ids;
        for (const Ticket &ticket : tickets)
            ids.append(ticket.id);
        return ids;
    }

    // What a device knows of the catalogue, in id order.
    static QStringList productsOf(AppContext &till)
    {
        // Each product becomes one line of id, title, barcode, sell price and picture URL; sorting
        // makes two tills comparable whatever their list order.
        QStringList products;
        for (const Product &product : till.session.allProducts)
            products.append(QStringList {product.id.value_or(QString()), product.title,
                                         product.barcode, QString::number(product.sellPrice),
                                         product.imageUrl}
                                .join(u'|'));
        products.sort();
        return products;
    }

    // Returns a default Product when no barcode matches.
    static Product productWithBarcode(const QList<Product> &products, const QString &barcode)
    {
        for (const Product &product : products) {
            if (product.barcode == barcode)
                return product;
        }
        return {};
    }

    // How many documents of the project, in the owner's and the cashier's folders, hold the
    // ticket, as the owner's till reads them.
    int cloudCopies(const QString &ticketId)
    {
        // Lists the project's ticket folders of the owner and of the cashier through the owner's
        // till and counts the documents with this id. Returns -1 if a path cannot be built or a
        // listing fails; 1 means the ticket exists exactly once.
        int copies = 0;
        for (const QString &member : {m_ownerUserId, m_cashierUserId}) {
            const auto path = CloudPath::tickets(m_projectId, member);
            if (!path)
                return -1;
            const auto listed
                = QCoro::waitFor(m_owner.till->cloud->documents().listDocuments(*path));
            if (!listed)
                return -1;
            for (const Document &document : listed->documents)
                copies += document.id == ticketId;
        }
        return copies;
    }

    // Handed to joinEmulatedCloud on the emulator run.
    LocalTimeSite m_timeSite;
    // Real time, since a new product id is the time in milliseconds.
    SystemClock m_clock;
    CupsServer m_cups;
    SilentSounds m_sounds;
    // The shared cloud folder of the embedded run; declared before the devices, so it outlives
    // them.
    QTemporaryDir m_cloud;
    Device m_owner;
    Device m_cashier;
    Device m_second;
    QString m_projectId;
    QString m_ownerUserId;
    QString m_cashierUserId;
    Ticket m_soldOffline;
};

QTEST_MAIN(TestTwoTills)
#include "tst_two_tills.moc"
