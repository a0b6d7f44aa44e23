/*
 * Drives the ticket page through its real widgets on a fixed clock. Each test stores tickets in
 * the local ticket box and builds a fresh TicketPage with showPage. It then acts through the
 * search field, the operation menu, the date pickers, row taps and long presses, and checks the
 * table's shown tickets. init starts an AppContext in a new temporary folder, puts an admin owner,
 * a membership and a project in the session, and opens that user's boxes; cleanup tears these down
 * page first. The helpers answer the page's yes/no questions by finding the visible YesNoDialog
 * among the top-level widgets.
 */
#include "app_context.h"
#include "cloud_path.h"
#include "cups_server.h"
#include "embedded_backend.h"
#include "kit/appearance.h"
#include "kit/date_picker.h"
#include "kit/dialogs.h"
#include "kit/menu_selectable_text.h"
#include "kit/simple_button.h"
#include "kit/simple_input.h"
#include "memory_credential_store.h"
#include "receipt/receipt_builder.h"
#include "reports/ticket_list.h"
#include "screens/tickets/ticket_page.h"
#include "screens/tickets/ticket_table.h"
#include "session/clock.h"
#include "store/user_boxes.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QTest>

using namespace Tillbook;

namespace {

// Project id shared by the membership, the session's project, the box prefix and the cloud path
// read in the offline test.
const QString projectId = QStringLiteral("12345678");
// The till's "now": 2 March 2026 at 15:00, local time.
const QDateTime now(QDate(2026, 3, 2), QTime(15, 0), Qt::LocalTime);
// The range the page is expected to open on: the first and last millisecond of the day that holds
// now.
const QDateTime dayStart(QDate(2026, 3, 2), QTime(0, 0), Qt::LocalTime);
const QDateTime dayEnd(QDate(2026, 3, 2), QTime(23, 59, 59, 999), Qt::LocalTime);

// Builds a ticket with a single Tomatoes line and the given total, 5 by default; updatedAt is the
// same instant as dateTime, expressed in UTC.
Ticket ticket(const QString &id, const QDateTime &when,
              OperationType operation = OperationType::sell, const QString &seller = u"owner"_qs,
              double total = 5)
{
    Ticket made;
    made.id = id;
    made.dateTime = when;
    made.updatedAt = when.toUTC();
    made.operationType = operation;
    made.userId = seller;
    made.items = {TicketItem {u"P-1"_qs, u"kg"_qs, u"Tomatoes"_qs, total / 2, 2}};
    made.totalPrice = total;
    return made;
}

// Ticket ids in list order, so a comparison checks both which tickets are shown and their order.
QStringList idsOf(const QList<Ticket> &tickets)
{
    QStringList ids;
    for (const Ticket &each : tickets)
        ids.append(each.id);
    return ids;
}

// The question dialog on show, if any.
YesNoDialog *openQuestion()
{
    // Returns the first visible YesNoDialog among the top-level widgets, or null. A dialog that
    // still exists but is hidden is skipped, so a closed question no longer counts.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *dialog = dynamic_cast<YesNoDialog *>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

} // namespace

// The ticket page through its real widgets, on the embedded backend and the ticket box.
class TestTicketPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test. The manual clock is set before the context starts, and each test gets
    // a fresh folder, so tickets never carry over between tests.
    void init()
    {
        m_clock.setInstant(now);
        m_folder = std::make_unique<QTemporaryDir>();
        auto started = AppContext::start(AppContext::Paths::inFolder(m_folder->path()),
                                         m_credentials, m_clock);
        // A failed start reports its error text and stops the test.
        QVERIFY2(started, qPrintable(started.error()));
        m_till = std::move(*started);
        m_appearance = std::make_unique<Appearance>(m_till->session);
        Session &session = m_till->session;
        // The signed-in owner is an admin member of the project. The box prefix joins the user id
        // and the project id, and the boxes it names must be open before any ticket is stored.
        session.currentAccount = Account {u"uid-owner"_qs, u"owner@shop.co"_qs, true};
        session.currentLocalUser = LocalUser {u"uid-owner"_qs, u"owner"_qs};
        UserProject member;
        member.userEmail = u"owner@shop.co"_qs;
        member.userId = u"uid-owner"_qs;
        member.projectId = projectId;
        member.isAdmin = true;
        session.currentMembership = member;
        Project project;
        project.id = projectId;
        session.currentProject = project;
        session.boxPrefix = u"uid-owner_"_qs + projectId;
        // waitFor runs the coroutine to completion, so the boxes are open when init returns.
        QVERIFY(QCoro::waitFor(openUserBoxes(m_till->boxes, session.boxPrefix)).isSuccess());
    }

    // A question left open by a failed test is closed first. The page is released before the
    // appearance and the context it was built on, and the folder goes last.
    void cleanup()
    {
        if (YesNoDialog *left = openQuestion())
            left->close();
        m_page.reset();
        m_appearance.reset();
        m_till.reset();
        m_folder.reset();
    }

    // Runs the opening check once in a wide window and once at 500 pixels, where the page is
    // expected to use its small-screen layout.
    void opensOnTodaysTicketsNewestFirst_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("small");
        QTest::newRow("wide") << 900 << false;
        QTest::newRow("small") << 500 << true;
    }
    void opensOnTodaysTicketsNewestFirst()
    {
        QFETCH(int, width);
        QFETCH(bool, small);
        // Only today's tickets may show: T-yesterday is a minute before dayStart and T-tomorrow a
        // minute after dayEnd. T-bought at 14:00 comes before T-morning at 09:00, so the list is
        // newest first, and a purchase is listed alongside sales.
        store({ticket(u"T-morning"_qs, now.addSecs(-6 * 3600)),
               ticket(u"T-yesterday"_qs, dayStart.addSecs(-60)),
               ticket(u"T-bought"_qs, now.addSecs(-3600), OperationType::buy),
               ticket(u"T-tomorrow"_qs, dayEnd.addSecs(60))});
        showPage(QSize(width, 700));
        QCOMPARE(idsOf(m_page->table()->shownTickets()),
                 (QStringList {u"T-bought"_qs, u"T-morning"_qs}));
        QCOMPARE(m_page->start(), dayStart);
        QCOMPARE(m_page->end(), dayEnd);
        QCOMPARE(m_page->startPicker()->shownText(), u"02/03/2026"_qs);
        QCOMPARE(m_page->isSmallScreen(), small);
        // The column header is visible only in the wide layout.
        QCOMPARE(m_page->table()->columnHeader()->isVisible(), !small);
        const TicketRowDelegate *rows = m_page->table()->rowDelegate();
        const Ticket &bought = m_page->table()->shownTickets().first();
        // A buy ticket is labelled with the Stock text and a sell ticket with the Sale text.
        QCOMPARE(rows->typeText(bought), m_till->translator.trans(AppStrings::Stock));
        QCOMPARE(rows->typeText(m_page->table()->shownTickets().last()),
                 m_till->translator.trans(AppStrings::Sale));
        // A card stacks its information lines: taller than a row of six columns.
        const int height
            = m_page->table()->visualRect(m_page->table()->model()->index(0, 0)).height();
        // The view's row height must agree with what the delegate reports for that ticket.
        QCOMPARE(height, rows->rowHeight(bought));
        QVERIFY(small ? height > 150 : height < 60);
    }

    void searchAndOperationTogether_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QStringList>("expected");
        // T-17 matches part of an id, so T-2000 drops out. ANNA matches both Anna and joanna
        // regardless of case. An empty search with Buy keeps only the purchase. Results are newest
        // first: T-1790 at now-100s, T-1720 at -200s, T-1710 at -300s.
        QTest::newRow("id") << u"T-17"_qs << u"All"_qs
                            << QStringList {u"T-1790"_qs, u"T-1720"_qs, u"T-1710"_qs};
        QTest::newRow("cashier in any case")
            << u"ANNA"_qs << u"All"_qs << QStringList {u"T-1790"_qs, u"T-1720"_qs};
        QTest::newRow("purchases") << QString() << u"Buy"_qs << QStringList {u"T-1720"_qs};
        QTest::newRow("sales of anna") << u"anna"_qs << u"Sale"_qs << QStringList {u"T-1790"_qs};
    }
    void searchAndOperationTogether()
    {
        QFETCH(QString, typed);
        QFETCH(QString, operation);
        QFETCH(QStringList, expected);
        store({ticket(u"T-1710"_qs, now.addSecs(-300), OperationType::sell, u"omar"_qs),
               ticket(u"T-1720"_qs, now.addSecs(-200), OperationType::buy, u"Anna"_qs),
               ticket(u"T-1790"_qs, now.addSecs(-100), OperationType::sell, u"joanna"_qs),
               ticket(u"T-2000"_qs, now.addSecs(-50), OperationType::sell, u"omar"_qs)});
        showPage();
        auto *line = m_page->searchInput()->findChild<QLineEdit *>();
        QVERIFY(line);
        // Typing an empty string clicks no keys, which leaves the search empty.
        QTest::keyClicks(line, typed);
        // The menu's actions follow the order of TicketPage::operations(), so the operation's
        // index there picks its action; the menu is built here and deleted after triggering.
        QMenu *menu = m_page->operationChooser()->buildMenu();
        menu->actions().at(TicketPage::operations().indexOf(operation))->trigger();
        delete menu;
        QCOMPARE(idsOf(m_page->table()->shownTickets()), expected);
    }

    void rangeEdgesFollowTheStore_data()
    {
        // The expected edges: a ticket up to 999 milliseconds past dayEnd or before dayStart is
        // still listed, while one a full second beyond either edge is not. For example, dayEnd
        // plus 999 ms is 00:00:00.998 the next day and is still listed.
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<bool>("listed");
        QTest::newRow("exactly the end") << dayEnd << true;
        QTest::newRow("under a second after the end") << dayEnd.addMSecs(999) << true;
        QTest::newRow("a second after the end") << dayEnd.addMSecs(1000) << false;
        QTest::newRow("exactly the start") << dayStart << true;
        QTest::newRow("under a second before the start") << dayStart.addMSecs(-999) << true;
        QTest::newRow("a second before the start") << dayStart.addMSecs(-1000) << false;
    }
    void rangeEdgesFollowTheStore()
    {
        QFETCH(QDateTime, when);
        QFETCH(bool, listed);
        store({ticket(u"T-edge"_qs, when)});
        showPage();
        QCOMPARE(m_page->table()->shownTickets().size(), listed ? 1 : 0);
    }

    void pickedDaysSetTheRange()
    {
        // Tickets on 2 March, 28 February and 23 February, each at 15:00.
        store({ticket(u"T-today"_qs, now), ticket(u"T-last-week"_qs, now.addDays(-7)),
               ticket(u"T-two-days"_qs, now.addDays(-2))});
        showPage();
        // Moving the start to 23 February at midnight takes in all three tickets, newest first.
        pickDay(m_page->startPicker(), QDate(2026, 2, 23));
        QCOMPARE(m_page->start(), QDateTime(QDate(2026, 2, 23), QTime(0, 0), Qt::LocalTime));
        QCOMPARE(idsOf(m_page->table()->shownTickets()),
                 (QStringList {u"T-today"_qs, u"T-two-days"_qs, u"T-last-week"_qs}));
        // An end on 28 February stops at 23:59:59.999 that day, which drops T-today.
        pickDay(m_page->endPicker(), QDate(2026, 2, 28));
        QCOMPARE(idsOf(m_page->table()->shownTickets()),
                 (QStringList {u"T-two-days"_qs, u"T-last-week"_qs}));

        // An end day before the start leaves the list as it was; the picker shows the day.
        pickDay(m_page->endPicker(), QDate(2026, 2, 20));
        QCOMPARE(m_page->endPicker()->shownText(), u"20/02/2026"_qs);
        // The stored end stays at the last accepted day, 28 February.
        QCOMPARE(m_page->end(), QDateTime(QDate(2026, 2, 28), QTime(23, 59, 59, 999)));
        QCOMPARE(idsOf(m_page->table()->shownTickets()),
                 (QStringList {u"T-two-days"_qs, u"T-last-week"_qs}));
    }

    // The calendar runs from 1 January 2000 to 5 March 2026, three days after now, and opens on
    // today's date.
    void datePickerOffersTheDaysUntilThreeDaysAhead()
    {
        showPage();
        DatePicker *picker = m_page->startPicker();
        QTest::mouseClick(picker, Qt::LeftButton);
        QCalendarWidget *calendar = picker->calendar();
        QVERIFY(calendar);
        QTRY_VERIFY(calendar->isVisible());
        QCOMPARE(calendar->minimumDate(), QDate(2000, 1, 1));
        QCOMPARE(calendar->maximumDate(), QDate(2026, 3, 5));
        QCOMPARE(calendar->selectedDate(), QDate(2026, 3, 2));
        QSignalSpy picked(picker, &DatePicker::datePicked);
        // Closing the calendar without a day changes nothing.
        QTest::keyClick(calendar, Qt::Key_Escape);
        // The picker drops its calendar once it closes, so calendar() turns null.
        QTRY_VERIFY(!picker->calendar());
        QVERIFY(picked.isEmpty());
        QVERIFY(!picker->pickedDate());
    }

    void offlineCancelTurnsRedAtOnceAndQueues()
    {
        // The ticket is stored locally and uploaded once while the cloud is reachable. The cloud's
        // updatedAt at that point is kept, to show later that the restore did not write to the
        // cloud.
        const Ticket sold = ticket(u"T-sold"_qs, now.addSecs(-60));
        store({sold});
        // Who may write is the access rules' test; here nobody signed in, so calls go unchecked.
        m_till->cloud->embedded()->setCaller({});
        QCOMPARE(QCoro::waitFor(m_till->ticketService.addTicketCloud(u"uid-owner"_qs, sold)).code,
                 0);
        // Reads the ticket's updatedAt from its cloud document; an invalid QVariant means the read
        // failed or no document exists.
        const auto cloudTime = [this] {
            const auto path = CloudPath::ticket(projectId, u"uid-owner"_qs, u"T-sold"_qs);
            const auto read = QCoro::waitFor(m_till->cloud->documents().getDocument(*path));
            return read && *read ? (*read)->fields.value(u"updatedAt"_qs) : QVariant();
        };
        const QVariant uploaded = cloudTime();
        QVERIFY(uploaded.isValid());
        showPage();
        // With the cloud unreachable and the clock a minute on, the delete cannot upload and is
        // expected to land in the failed-tickets queue.
        m_till->cloud->embedded()->setReachable(false);
        m_clock.advance(60'000);

        // Counts ticketChanged emissions: one after the delete, two after the restore.
        QSignalSpy changed(m_page.get(), &TicketPage::ticketChanged);
        longPressRow(0);
        answerYes(AppStrings::want_delete_ticket);
        QTRY_COMPARE(changed.size(), 1);
        QVERIFY(m_page->table()->shownTickets().first().isDeleted);
        QCOMPARE(m_till->failedTickets.getList(), QStringList {u"T-sold"_qs});
        // The flag records that a ticket is waiting to be synchronised.
        QVERIFY(m_till->session.isNewTicketAvailable.value());

        // Restoring before the synchronisation leaves the cloud alone: the queue sends it.
        m_till->cloud->embedded()->setReachable(true);
        m_clock.advance(60'000);
        longPressRow(0);
        answerYes(AppStrings::want_restore_ticket);
        QTRY_COMPARE(changed.size(), 2);
        QVERIFY(!m_page->table()->shownTickets().first().isDeleted);
        QCOMPARE(m_till->failedTickets.getList(), QStringList {u"T-sold"_qs});
        QCOMPARE(cloudTime(), uploaded);
        // The local box holds the restored ticket, no longer deleted.
        const auto stored = m_till->tickets.getTicket(u"T-sold"_qs);
        QVERIFY(stored && *stored && !(*stored)->isDeleted);
    }

    void reprintReachesThePrinterUnlessBelowThePrice()
    {
        // A local print server with one queue named receipt; what it receives is compared byte for
        // byte with the built receipt.
        CupsServer cups;
        QString error;
        QVERIFY2(cups.start(u"receipt"_qs, &error), qPrintable(error));
        Session &session = m_till->session;
        session.cablePrinterName = u"receipt"_qs;
        session.ticketPaperSetting.printingIsEnabled = true;
        // With the price condition on at 10, the expectations here are that a ticket totalling
        // exactly 10 prints nothing while the one totalling 25 prints.
        session.ticketPaperSetting.priceConditionIsActive = true;
        session.ticketPaperSetting.price = 10;
        const Ticket small
            = ticket(u"T-small"_qs, now.addSecs(-60), OperationType::sell, u"owner"_qs, 10);
        const Ticket large
            = ticket(u"T-large"_qs, now.addSecs(-120), OperationType::sell, u"owner"_qs, 25);
        store({small, large});
        showPage();
        QCOMPARE(idsOf(m_page->table()->shownTickets()),
                 (QStringList {u"T-small"_qs, u"T-large"_qs}));

        // At the price condition's price: nothing is printed, nothing is said.
        tapRow(0);
        answerYes(AppStrings::print_ticket);
        tapRow(1);
        answerYes(AppStrings::print_ticket);
        // The server must end up with exactly the large ticket's receipt bytes, so any output from
        // the small ticket would fail the comparison.
        const auto expected = buildTicketBytes(large, session.ticketPaperSetting,
                                               session.currentProject->projectCurrency);
        QVERIFY(expected);
        QTRY_COMPARE(cups.printed(), *expected);
    }

    void exportWritesTheShownTicketsLines()
    {
        store({ticket(u"T-1"_qs, now.addSecs(-60), OperationType::buy),
               ticket(u"T-2"_qs, now.addSecs(-120)), ticket(u"T-3"_qs, now.addSecs(-180))});
        showPage();
        // After choosing Sale only sales are shown, so the buy ticket T-1 is left out of the file.
        QMenu *menu = m_page->operationChooser()->buildMenu();
        menu->actions().at(TicketPage::operations().indexOf(u"Sale"_qs))->trigger();
        delete menu;
        const QString path = m_folder->filePath(u"tickets.csv"_qs);
        QVERIFY(m_page->exportTo(path));
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QByteArray content = written.readAll();
        // The file must equal ticketLinesCsv of the table's shown tickets, in which ids appear as
        // quoted fields.
        QCOMPARE(content, ticketLinesCsv(m_page->table()->shownTickets()));
        QVERIFY(content.contains("\"T-2\"") && content.contains("\"T-3\""));
        QVERIFY(!content.contains("\"T-1\""));
    }

private:
    // Writes the tickets to the local box and waits for the result; a failure fails the running
    // test.
    void store(const QList<Ticket> &tickets)
    {
        QVERIFY(QCoro::waitFor(m_till->tickets.addOrUpdateTickets(tickets)).isSuccess());
    }

    // Builds a new page on each call; the default 900 by 700 is the wide layout. Waiting for
    // exposure makes row geometry valid before any click.
    void showPage(const QSize &size = QSize(900, 700))
    {
        m_page = std::make_unique<TicketPage>(*m_till);
        m_page->resize(size);
        m_page->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
    }

    void pickDay(DatePicker *picker, QDate day)
    {
        // Opens the calendar directly, selects the day, then presses Return on the calendar's
        // inner day view.
        QCalendarWidget *calendar = picker->openCalendar();
        QTRY_VERIFY(calendar->isVisible());
        calendar->setSelectedDate(day);
        // Enter on the selected day answers, as a click on it does.
        auto *days = calendar->findChild<QAbstractItemView *>();
        QVERIFY(days);
        QTest::keyClick(days, Qt::Key_Return);
        QCOMPARE(picker->pickedDate(), std::optional(day));
    }

    // Centre of the row's first cell in viewport coordinates, which is where the mouse events are
    // sent.
    QPoint rowCentre(int row) const
    {
        TicketTable *table = m_page->table();
        return table->visualRect(table->model()->index(row, 0)).center();
    }

    void tapRow(int row)
    {
        QTest::mouseClick(m_page->table()->viewport(), Qt::LeftButton, {}, rowCentre(row));
    }

    // Holds the press until the page's question dialog opens, then releases, so the press counts
    // as a long press rather than a tap.
    void longPressRow(int row)
    {
        QWidget *viewport = m_page->table()->viewport();
        QTest::mousePress(viewport, Qt::LeftButton, {}, rowCentre(row));
        QTRY_VERIFY(openQuestion());
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, rowCentre(row));
    }

    // Waits for the question, checks that its text is the translated expected question, answers
    // yes and waits for the dialog to close.
    void answerYes(AppStrings question)
    {
        QTRY_VERIFY(openQuestion());
        YesNoDialog *dialog = openQuestion();
        QCOMPARE(dialog->messageLabel()->text(), m_till->translator.trans(question));
        QTest::mouseClick(dialog->yesButton(), Qt::LeftButton);
        QTRY_VERIFY(!openQuestion());
    }

    // Set in init and moved forward by advance in the offline test; declared before m_till, so it
    // is destroyed after it.
    ManualClock m_clock;
    MemoryCredentialStore m_credentials;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<AppContext> m_till;
    std::unique_ptr<Appearance> m_appearance;
    std::unique_ptr<TicketPage> m_page;
};

QTEST_MAIN(TestTicketPage)
#include "tst_ticket_page.moc"
