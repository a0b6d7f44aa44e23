/*
 * Drives the Cashiers page of an owner's till through mouse clicks and typed keys, then checks the
 * result in four places: the notices the till shows, the session's member list, the list kept on
 * the computer, and the cloud. Before each test, init() builds a fresh till in its own temporary
 * folder on a prepared emulated cloud, opens a new project for the owner, shows the home page and
 * switches it to the Cashiers entry. After each test, cleanup() tears everything down in a fixed
 * order. The private helpers wrap the QTest check macros in lambdas so they can return values.
 * Data-driven tests get their rows from the matching _data slots.
 */
#include "app_context.h"
#include "embedded_backend.h"
#include "emulated_till.h"
#include "kit/simple_button.h"
#include "kit/simple_input.h"
#include "kit/switch_button.h"
#include "kit/theme.h"
#include "memory_credential_store.h"
#include "open_dialog.h"
#include "recorded_notices.h"
#include "screens/cashiers/alert_add_new_cashier.h"
#include "screens/cashiers/cashier_page.h"
#include "screens/cashiers/cashier_table.h"
#include "screens/home_page.h"
#include "selling/basket.h"
#include "session/clock.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

using namespace Tillbook;

namespace {

// A ticket of the project as the cashier table counts it.
struct SoldTicket
{
    // Stored as the ticket's userId. The "other sellers" row expects "Cashier" and "owner" to be
    // ignored while "cashier" is counted, so the match is exact and case-sensitive.
    QString seller;
    // Becomes totalProfit; totalPrice is set to twice its absolute value.
    double profit = 0;
    // Becomes the ticket's isDeleted flag.
    bool cancelled = false;
};

} // namespace

// Needed so QList<SoldTicket> can be a QTest data column and be read back by QFETCH. The macro
// must sit at global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(QList<SoldTicket>)

// The Cashiers page of an owner's home page through its real widgets: inviting cashiers,
// changing their rights, and what each one sold, on the embedded cloud (and, for the flow of
// an invited cashier who sells, on the Firebase emulators as well).
class TestCashierPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test function, so each test starts on an empty folder, cloud and member
    // list.
    void init()
    {
        // Calling QSKIP inside init() skips the whole current test, so the emulator run executes
        // only the invite-and-sell flow.
        if (onFirebase()
            && QTest::currentTestFunction() != QByteArray("invitedCashierSellsAndIsCounted"))
            QSKIP("the emulator run takes one flow");
        m_folder = std::make_unique<QTemporaryDir>();
        // The owner's data goes in an "owner" subfolder. The cashier's till in
        // invitedCashierSellsAndIsCounted later reuses m_paths.dataFolder.
        m_paths = AppContext::Paths::inFolder(m_folder->filePath(u"owner"_qs));
        // The cloud has to be prepared before AppContext::start reads these paths.
        QVERIFY(prepareEmulatedCloud(m_paths, m_timeSite));
        auto started = AppContext::start(m_paths, m_credentials, m_clock);
        QVERIFY2(started, qPrintable(started.error()));
        m_till = std::move(*started);
        // From here on, every notice the till raises is captured, and the tests check its title,
        // message and duration.
        m_till->notices.setTarget(&m_notices);
        // The card's project.id is the projectId that invited members are expected to carry.
        m_card = openNewProject(*m_till, u"owner@shop.co"_qs);
        QVERIFY(m_card);

        m_window = std::make_unique<QWidget>();
        // The window owns the home page and every dialog opened over it. That is why m_home and
        // m_page are QPointers.
        m_home = showHomePage(*m_till, *m_window, QSize(1100, 700));
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_home->selectEntry(u"Cashiers"_qs);
        m_page = m_home->findChild<CashierPage *>();
        QVERIFY(m_page);
        // Switching entries may take effect later, so visibility is polled rather than checked
        // once.
        QTRY_VERIFY(m_page->isVisible());
    }

    void cleanup()
    {
        // Widgets go first because they use the till. The notice target is cleared before the till
        // is dropped, and m_till may be null if init() stopped or skipped early.
        m_window.reset(); // with every dialog opened over it
        if (m_till)
            m_till->notices.setTarget(nullptr);
        m_till.reset();
        m_folder.reset();
        // m_notices is a member that outlives each test, so its record is emptied here.
        m_notices.shown.clear();
    }

    void refusesBadAddresses_data()
    {
        QTest::addColumn<QString>("typed");
        // The expected message is stored as an int because a QTest column needs a registered type.
        // It is turned back into AppStrings in the test.
        QTest::addColumn<int>("message");
        const int badForm = int(AppStrings::InvalidEmailFormat);
        QTest::newRow("two at signs") << u"cash@ier@shop.co"_qs << badForm;
        QTest::newRow("no point after the at sign") << u"cashier@shopco"_qs << badForm;
        QTest::newRow("a point only before the at sign") << u"cash.ier@shopco"_qs << badForm;
        QTest::newRow("a blank inside") << u"cash ier@shop.co"_qs << badForm;
        // A blank-only entry is treated as empty, so it gets a different message from the
        // bad-format rows.
        QTest::newRow("blanks only") << u"   "_qs << int(AppStrings::EmailIsRequired);
    }

    void refusesBadAddresses()
    {
        QFETCH(QString, typed);
        QFETCH(int, message);
        AlertAddNewCashier *dialog = openAddDialog();
        QVERIFY(dialog);
        type(dialog, typed);
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);

        QTRY_VERIFY(!m_notices.shown.isEmpty());
        const Notice &notice = m_notices.shown.last();
        QCOMPARE(notice.title, trans(AppStrings::InvalidEmail));
        QCOMPARE(notice.message, trans(AppStrings(message)));
        QCOMPARE(notice.durationMs, 4000);
        // Comparing pointers proves the same dialog instance is still open, not a new one.
        QCOMPARE(openDialog<AlertAddNewCashier>(), dialog); // still open, the entry kept
        QCOMPARE(dialog->emailInput()->text(), typed);
        QVERIFY(dialog->saveButton()->isVisible());
        QVERIFY(m_till->session.otherUserData.isEmpty());
    }

    void invitesACashierWithEveryRight()
    {
        // The blanks around the address are trimmed, but its letter case is kept in the stored
        // email.
        QVERIFY(invite(u"  Cashier@Shop.co "_qs));
        QCOMPARE(m_notices.shown.last().title, trans(AppStrings::Add_Success));

        const QList<UserProject> &members = m_till->session.otherUserData;
        QCOMPARE(members.size(), 1);
        const UserProject &member = members.first();
        QCOMPARE(member.userEmail, u"Cashier@Shop.co"_qs);
        QCOMPARE(member.projectId, m_card->project.id);
        QVERIFY(!member.id.isEmpty());
        // A new member gets every right except admin.
        QVERIFY(member.isActive && member.canSell && member.canBuy && member.canAddProduct);
        QVERIFY(!member.isAdmin);
        // Kept on this computer and in the cloud alike.
        QCOMPARE(m_till->preferences.getUsersFromLocal(), members);
        QCOMPARE(cloudMembership(member.id), member);

        QTRY_COMPARE(m_page->table()->rows().size(), 1);
        // The columns are the email, the ticket count, the profit with one decimal ("0.0" for
        // zero) and the status.
        QCOMPARE(m_page->table()->rowDelegate()->values(m_page->table()->rows().first()),
                 (QStringList {u"Cashier@Shop.co"_qs, u"0 "_qs + trans(AppStrings::Ticket),
                               u"0.0 "_qs + trans(AppStrings::DH), trans(AppStrings::Active)}));
    }

    void duplicatesAreExactMatches()
    {
        QVERIFY(invite(u"cashier@shop.co"_qs));

        AlertAddNewCashier *dialog = openAddDialog();
        // The leading blank is trimmed before the duplicate check, so this clashes with the first
        // invite. The notice message shows the trimmed address.
        type(dialog, u" cashier@shop.co"_qs);
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(m_notices.shown.last().title, trans(AppStrings::DuplicatePartner));
        QCOMPARE(m_notices.shown.last().message, u"cashier@shop.co"_qs);
        QCOMPARE(openDialog<AlertAddNewCashier>(), dialog);
        QCOMPARE(m_till->session.otherUserData.size(), 1);
        // Cancel closes the dialog without saving, and the member count stays at 1.
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!openDialog<AlertAddNewCashier>());

        // Another letter case is another address to the list.
        QVERIFY(invite(u"Cashier@shop.co"_qs));
        QCOMPARE(m_till->session.otherUserData.size(), 2);
        QTRY_COMPARE(m_page->table()->rows().size(), 2);
    }

    void editTakesRightsAwayAndTurnsTheLineRed()
    {
        QVERIFY(invite(u"cashier@shop.co"_qs));
        CashierTable *table = m_page->table();
        QTRY_COMPARE(table->rows().size(), 1);
        // Sampled before and after the edit, so the red background is shown to come from the edit.
        const QColor red = Theme::pick(AppColors::redColor());
        QVERIFY(rowBackground(0) != red);

        // Clicking a row opens the same dialog in edit mode. It has no email input and four
        // switches, all on for a new member.
        const QModelIndex row = table->model()->index(0, 0);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(row).center());
        // A QPointer, so the wait below sees the dialog deleted after the save.
        QPointer<AlertAddNewCashier> dialog;
        QTRY_VERIFY((dialog = openDialog<AlertAddNewCashier>()));
        QVERIFY(!dialog->isAddMode());
        QCOMPARE(dialog->heading()->text(), trans(AppStrings::Update_Cashier_Info));
        QVERIFY(!dialog->emailInput());
        const QList<SwitchButton *> switches = dialog->switches();
        QCOMPARE(switches.size(), 4);
        for (SwitchButton *toggle : switches)
            QVERIFY(toggle->isChecked());
        // Switch 0 is active and switch 2 is can buy. Switches 1 and 3 stay on, as the checks
        // below expect.
        QTest::mouseClick(switches[0], Qt::LeftButton); // active
        QTest::mouseClick(switches[2], Qt::LeftButton); // can buy
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!dialog);
        QCOMPARE(m_notices.shown.last().title, trans(AppStrings::Update_Success));

        QCOMPARE(m_till->session.otherUserData.size(), 1);
        const UserProject member = m_till->session.otherUserData.first();
        QVERIFY(!member.isActive && !member.canBuy);
        QVERIFY(member.canSell && member.canAddProduct && !member.isAdmin);
        QCOMPARE(cloudMembership(member.id), member);
        QCOMPARE(m_till->preferences.getUsersFromLocal(), m_till->session.otherUserData);
        QTRY_COMPARE(table->rows().first().member.isActive, false);
        QCOMPARE(table->rowDelegate()->values(table->rows().first()).last(),
                 trans(AppStrings::Not_Active));
        QCOMPARE(rowBackground(0), red);
    }

    // Profit is shown with at least one decimal and rounded to cents, as in 7.125 to "7.13" and 5
    // + 7 to "12.0". Losses keep their sign.
    void countsEachMembersTickets_data()
    {
        QTest::addColumn<QList<SoldTicket>>("tickets");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("profit");
        QTest::newRow("rounded to cents, half away from zero")
            << QList<SoldTicket> {{u"cashier"_qs, 7.125}} << u"1"_qs << u"7.13"_qs;
        QTest::newRow("whole total")
            << QList<SoldTicket> {{u"cashier"_qs, 5}, {u"cashier"_qs, 7}} << u"2"_qs << u"12.0"_qs;
        QTest::newRow("a cancelled ticket is left out")
            << QList<SoldTicket> {{u"cashier"_qs, 7}, {u"cashier"_qs, 3, true}} << u"1"_qs
            << u"7.0"_qs;
        QTest::newRow("other sellers are left out")
            << QList<SoldTicket> {{u"owner"_qs, 4}, {u"Cashier"_qs, 2}, {u"cashier"_qs, 1.5}}
            << u"1"_qs << u"1.5"_qs;
        QTest::newRow("a loss") << QList<SoldTicket> {{u"cashier"_qs, -2.5}} << u"1"_qs
                                << u"-2.5"_qs;
    }

    void countsEachMembersTickets()
    {
        QFETCH(QList<SoldTicket>, tickets);
        QFETCH(QString, count);
        QFETCH(QString, profit);
        // The member is placed straight into the session without going through the cloud, so only
        // the table's counting is tested.
        UserProject member;
        member.id = u"m-1"_qs;
        member.userEmail = u"cashier@shop.co"_qs;
        member.projectId = m_card->project.id;
        m_till->session.otherUserData = {member};
        QList<Ticket> made;
        for (const SoldTicket &sold : tickets) {
            Ticket ticket;
            // Ids run T-1700000000000, T-1700000000001 and so on, one distinct id per ticket.
            ticket.id = u"T-"_qs + QString::number(1700000000000 + made.size());
            ticket.userId = sold.seller;
            ticket.totalProfit = sold.profit;
            ticket.totalPrice = std::abs(sold.profit) * 2;
            ticket.isDeleted = sold.cancelled;
            ticket.dateTime = QDateTime::currentDateTimeUtc();
            made.append(ticket);
        }
        QVERIFY(QCoro::waitFor(m_till->tickets.addOrUpdateTickets(made)).isSuccess());
        // Tells the table to recount after the tickets were stored behind its back.
        m_till->session.refreshTableCashier.pulse();

        CashierTable *table = m_page->table();
        QTRY_COMPARE(table->rows().size(), 1);
        const QStringList values = table->rowDelegate()->values(table->rows().first());
        QCOMPARE(values[1], count + u' ' + trans(AppStrings::Ticket));
        QCOMPARE(values[2], profit + u' ' + trans(AppStrings::DH));
    }

    void offlineInviteChangesNothing()
    {
        // Makes the embedded cloud unreachable. The direct call below records the error that the
        // dialog is expected to show word for word.
        m_till->cloud->embedded()->setReachable(false);
        UserProject probe;
        probe.userEmail = u"probe@shop.co"_qs;
        probe.projectId = m_card->project.id;
        const Result offline = QCoro::waitFor(
            m_till->userProjectServices.addProjectToUser(probe.userEmail, probe, nullptr));
        // A non-zero code means the call failed, and its message is what the notice must carry.
        QVERIFY(offline.code != 0);

        AlertAddNewCashier *dialog = openAddDialog();
        type(dialog, u"cashier@shop.co"_qs);
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!m_notices.shown.isEmpty());
        QCOMPARE(m_notices.shown.last().title, trans(AppStrings::Add_Filed));
        QCOMPARE(m_notices.shown.last().message, offline.message);
        QTRY_VERIFY(dialog->saveButton()->isVisible()); // the save is over, the dialog stays
        QCOMPARE(openDialog<AlertAddNewCashier>(), dialog);
        QCOMPARE(dialog->emailInput()->text(), u"cashier@shop.co"_qs);
        QVERIFY(m_till->session.otherUserData.isEmpty());
        // A failed invite must leave nothing saved on the computer either.
        QCOMPARE(m_till->preferences.getUsersFromLocal(), QList<UserProject>());
        QCOMPARE(m_page->table()->rows().size(), 0);
    }

    void smallWindowShowsCards()
    {
        QVERIFY(invite(u"cashier@shop.co"_qs));
        CashierTable *table = m_page->table();
        // At 1100 pixels wide the table shows its column header, and the add button is 190 pixels
        // wide.
        QVERIFY(!table->isSmall());
        QVERIFY(table->columnHeader()->isVisible());
        QCOMPARE(m_page->addButton()->width(), 190);

        m_window->resize(500, 700);
        QTRY_VERIFY(m_page->isSmallScreen());
        QVERIFY(table->isSmall());
        QVERIFY(!table->columnHeader()->isVisible());
        // In the small layout the add button spans the page minus 20 pixels.
        QCOMPARE(m_page->addButton()->width(), m_page->width() - 20);
        // Four information lines make a card much taller than a row.
        QTRY_VERIFY(table->visualRect(table->model()->index(0, 0)).height() > 90);

        // Widening again must restore the header and the fixed button width.
        m_window->resize(1100, 700);
        QTRY_VERIFY(!m_page->isSmallScreen());
        QVERIFY(table->columnHeader()->isVisible());
        QCOMPARE(m_page->addButton()->width(), 190);
    }

    // The owner invites an address; its owner signs up on another till, finds the shop among
    // their projects, opens it and sells; the owner's synchronisation brings the ticket and the
    // cashier's line counts it.
    void invitedCashierSellsAndIsCounted()
    {
        QVERIFY(invite(u"cashier@shop.co"_qs));

        // The cashier's till lives in its own temporary folder and is removed when this function
        // returns.
        QTemporaryDir cashierFolder;
        AppContext::Paths paths = AppContext::Paths::inFolder(cashierFolder.path());
        // Uses the same time site as the owner's till.
        QVERIFY(joinEmulatedCloud(paths, m_timeSite));
        if (!onFirebase())
            paths.dataFolder = m_paths.dataFolder; // one embedded cloud for both tills
        // A separate keyring keeps the cashier's sign-in apart from the owner's credentials.
        MemoryCredentialStore keyring;
        auto started = AppContext::start(paths, keyring, m_clock);
        QVERIFY2(started, qPrintable(started.error()));
        // A reference into the unique_ptr held by `started`, so it stays valid until the function
        // ends.
        AppContext &cashier = **started;
        RecordedNotices cashierNotices;
        cashier.notices.setTarget(&cashierNotices);

        const QString password = u"Shop@12345"_qs;
        // A code of 0 means the sign-up succeeded.
        QCOMPARE(
            QCoro::waitFor(cashier.authentication.signUp(u"cashier@shop.co"_qs, password)).code, 0);
        // On the emulators the address is marked verified between sign-up and sign-in.
        if (onFirebase())
            verifyEmulatedEmail(u"cashier@shop.co"_qs);
        const LoginFlow::Outcome listed
            = QCoro::waitFor(cashier.loginFlow.signIn(u"cashier@shop.co"_qs, password, false));
        // The invitation shows up as exactly one project card, the owner's project.
        QCOMPARE(listed.view, LoginFlow::View::Projects);
        QCOMPARE(listed.cards.size(), 1);
        QCOMPARE(listed.cards.first().project.id, m_card->project.id);
        QVERIFY(QCoro::waitFor(cashier.loginFlow.openProject(listed.cards.first())));

        Product tea;
        tea.id = u"P-1"_qs;
        tea.title = u"Tea"_qs;
        tea.unit = UnitType::piece;
        tea.buyPrice = 4;
        tea.sellPrice = 6.5;
        tea.barcode = u"111"_qs;
        tea.dateTime = QDateTime::currentDateTimeUtc();
        addProductToSellBuyList(cashier.session, tea, true);
        // Three pieces of tea are put in the sale basket, and upTicket then turns the basket into
        // a ticket.
        cashier.session.saleBasket.setQuantity(tea.id.value(), 3);
        const auto sold = QCoro::waitFor(cashier.ticketCreation.upTicket(true));
        QVERIFY(sold);
        // Polled, because the upload can finish after upTicket returns.
        QTRY_VERIFY(cashier.failedTickets.getList().isEmpty()); // uploaded

        // The owner's till pulls the cashier's ticket from the cloud only through this run.
        const auto synchronisation = m_till->newSynchronisation();
        QVERIFY(QCoro::waitFor(synchronisation->run()));
        QCOMPARE(m_till->session.otherUserData.size(), 1);
        CashierTable *table = m_page->table();
        QTRY_COMPARE(table->rows().size(), 1);
        QTRY_COMPARE(table->rows().first().activity.tickets, 1);
        const QStringList values = table->rowDelegate()->values(table->rows().first());
        QCOMPARE(values[1], u"1 "_qs + trans(AppStrings::Ticket));
        QCOMPARE(values[2], u"7.5 "_qs + trans(AppStrings::DH)); // 3 x (6.5 - 4)
        // cashierNotices is destroyed before the cashier's till, so the till must stop pointing at
        // it first.
        cashier.notices.setTarget(nullptr);
    }

private:
    // Uses the till's own translator, so the expected texts match the language the app shows.
    QString trans(AppStrings key) const { return m_till->translator.trans(key); }

    // Each check is wrapped in a lambda because the QTest macros return from a void function when
    // they fail. A failure is still recorded, and the method returns nullptr if no dialog
    // appeared.
    AlertAddNewCashier *openAddDialog()
    {
        // A new dialog must show add mode, the New_Cashier heading and no switches.
        QTest::mouseClick(m_page->addButton(), Qt::LeftButton);
        AlertAddNewCashier *dialog = nullptr;
        [&] {
            QTRY_VERIFY((dialog = openDialog<AlertAddNewCashier>()));
        }();
        if (dialog) {
            [&] {
                QVERIFY(dialog->isAddMode());
            }();
            [&] {
                QCOMPARE(dialog->heading()->text(), trans(AppStrings::New_Cashier));
            }();
            [&] {
                QVERIFY(dialog->switches().isEmpty());
            }();
        }
        return dialog;
    }

    static void type(AlertAddNewCashier *dialog, const QString &text)
    {
        // Types into the editor inside the input widget, one key at a time.
        QTest::keyClicks(dialog->emailInput()->editor(), text);
    }

    // Through the dialog; true once it closed after a save.
    bool invite(const QString &typed)
    {
        // A QPointer becomes null once the dialog deletes itself after a successful save. The wait
        // gives up after 10 seconds.
        QPointer<AlertAddNewCashier> dialog = openAddDialog();
        if (!dialog)
            return false;
        type(dialog, typed);
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        return QTest::qWaitFor([&] { return !dialog; }, 10000);
    }

    UserProject cloudMembership(const QString &id)
    {
        UserProject stored;
        // The membership read from the cloud reaches `stored` through the callback. If the read
        // fails, `stored` stays default-built.
        const Result read = QCoro::waitFor(m_till->userProjectServices.getProject(
            id, [&stored](UserProject member) { stored = member; }));
        [&] {
            QCOMPARE(read.code, 0);
        }();
        return stored;
    }

    // The colour a row's background is painted in, inside its padding where no text goes.
    QColor rowBackground(int row)
    {
        CashierTable *table = m_page->table();
        const QRect rect = table->visualRect(table->model()->index(row, 0));
        const QImage painted = table->viewport()->grab().toImage();
        // The pixel is taken at the row's centre x and 5 pixels below its top edge.
        return painted.pixelColor(rect.center().x(), rect.top() + 5);
    }

    // Fixed at the moment the test object is built, and shared by the owner's and the cashier's
    // tills.
    ManualClock m_clock {QDateTime::currentDateTimeUtc()};
    MemoryCredentialStore m_credentials;
    RecordedNotices m_notices;
    // Used when preparing the owner's cloud and when the cashier's till joins it.
    LocalTimeSite m_timeSite;
    std::unique_ptr<QTemporaryDir> m_folder;
    AppContext::Paths m_paths;
    std::unique_ptr<AppContext> m_till;
    // Empty if openNewProject failed, which init() checks.
    std::optional<ProjectCard> m_card;
    std::unique_ptr<QWidget> m_window;
    QPointer<HomePage> m_home;
    QPointer<CashierPage> m_page;
};

// Creates the application object and runs each private slot as a test. The moc include is needed
// because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestCashierPage)
#include "tst_cashier_page.moc"
