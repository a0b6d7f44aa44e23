/*
 * Tests the dashboard page through its real widgets, on an application context started in a
 * temporary folder with a manual clock fixed at `now` and the process time zone set to UTC. Each
 * test stores tickets in the ticket box, shows the page and picks menu entries. It then reads back
 * chart axes, line series, totals, legend names, cell layout and the printed summary. init starts
 * a fresh AppContext for each test, opens the user boxes under the owner's prefix and fills the
 * session with an administrator owner, three other members and a project priced in MAD. cleanup
 * destroys these in reverse order of dependence. store, showPage and choose are the helpers every
 * test goes through.
 */
#include "app_context.h"
#include "cups_server.h"
#include "kit/appearance.h"
#include "kit/menu_selectable_text.h"
#include "kit/simple_button.h"
#include "memory_credential_store.h"
#include "receipt/receipt_builder.h"
#include "reports/series_colors.h"
#include "screens/dashboard/dashboard_graph.h"
#include "screens/dashboard/dashboard_page.h"
#include "screens/dashboard/summary_preview.h"
#include "session/clock.h"
#include "store/user_boxes.h"

#include <QCategoryAxis>
#include <QLineSeries>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QValueAxis>

using namespace Tillbook;

// Registers Ticket with the meta-type system, so QList<Ticket> can serve as a QTest data column.
Q_DECLARE_METATYPE(Tillbook::Ticket)

namespace {

// Sunday 15 March 2026 at 18:00, in a zone without daylight saving.
const QDateTime now(QDate(2026, 3, 15), QTime(18, 0), Qt::UTC);

UserProject member(const QString &name, bool admin = false)
{
    UserProject made;
    // Every member belongs to project 12345678, the project init puts in the session, and the
    // email is the name followed by @shop.co, as the user menu lists it.
    made.id = u"M-"_qs + name;
    made.userId = name;
    made.userEmail = name + u"@shop.co"_qs;
    made.projectId = u"12345678"_qs;
    made.isAdmin = admin;
    return made;
}

// A ticket of one line made by `seller` `minutesAgo` before now.
Ticket ticket(const QString &id, const QString &seller, OperationType operation, double price,
              double profit, int minutesAgo, bool cancelled = false)
{
    Ticket made;
    made.id = id;
    // The ticket's time is counted back from `now`: 90 minutes gives 16:30 on 15 March.
    made.dateTime = now.addSecs(-60 * minutesAgo);
    made.updatedAt = made.dateTime;
    made.operationType = operation;
    made.userId = seller;
    made.isDeleted = cancelled;
    made.totalPrice = price;
    made.totalProfit = profit;
    made.items.append({u"P-1"_qs, u"kg"_qs, u"Milk"_qs, price, 1.0});
    return made;
}

QStringList totalsOf(DashboardPage *page)
{
    QStringList totals;
    // One text per cell in cell order; the expected lists below show that order to be sales,
    // purchases, profit, then the ticket count.
    for (const GraphCell *cell : page->graphArea()->cells())
        totals.append(cell->totalText());
    return totals;
}

} // namespace

// The dashboard page through its real widgets, on the embedded backend's ticket box.
class TestDashboard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // With UTC, the hour and day slots the charts use match the times built from `now`.
    void initTestCase() { ManualClock::setProcessTimeZone("UTC"); }
    void cleanupTestCase() { ManualClock::setProcessTimeZone({}); }

    void init()
    {
        m_folder = std::make_unique<QTemporaryDir>();
        // Starts the whole application on files inside the temporary folder, with the in-memory
        // credentials and the manual clock.
        auto started = AppContext::start(AppContext::Paths::inFolder(m_folder->path()),
                                         m_credentials, m_clock);
        // A failed start aborts the test and reports the returned error.
        QVERIFY2(started, qPrintable(started.error()));
        m_till = std::move(*started);
        m_appearance = std::make_unique<Appearance>(m_till->session);
        Session &session = m_till->session;
        session.boxPrefix = u"owner_12345678"_qs;
        // The boxes must be open under this prefix before store writes any ticket.
        QVERIFY(QCoro::waitFor(openUserBoxes(m_till->boxes, session.boxPrefix)).isSuccess());
        session.currentMembership = member(u"owner"_qs, true);
        session.otherUserData = {member(u"anna"_qs), member(u"bob"_qs), member(u"carl"_qs)};
        Project project;
        project.id = u"12345678"_qs;
        project.businessTitle = u"Corner Shop"_qs;
        project.projectCurrency = ProjectCurrency::MAD;
        session.currentProject = project;
    }

    void cleanup()
    {
        // The page holds a reference to the context and is destroyed first, then the appearance
        // built from the session, then the context, and the folder last because the context's
        // files live in it.
        m_page.reset();
        m_appearance.reset();
        m_till.reset();
        m_folder.reset();
    }

    void periodsDrawTheirPositions_data()
    {
        QTest::addColumn<QString>("period");
        QTest::addColumn<QStringList>("labels");
        // 25 labels: an empty one, then 00 to 23.
        QStringList hours {QString()};
        for (int hour = 0; hour < 24; ++hour)
            hours.append(QStringLiteral("%1").arg(hour, 2, 10, QLatin1Char('0')));
        QStringList days {QString()};
        // 31 labels: an empty one, then 14/02 to 15/03, since February 2026 has 28 days (15 days,
        // then 15 days in March).
        for (QDate day(2026, 2, 14); day <= now.date(); day = day.addDays(1))
            days.append(day.toString(u"dd/MM"_qs));
        QTest::newRow("today: the hours") << u"today"_qs << hours;
        QTest::newRow("last30Days: the days") << u"last30Days"_qs << days;
    }

    void periodsDrawTheirPositions()
    {
        QFETCH(QString, period);
        QFETCH(QStringList, labels);
        store({ticket(u"T-1"_qs, u"owner"_qs, OperationType::sell, 20, 4, 60),
               ticket(u"T-2"_qs, u"anna"_qs, OperationType::buy, 50, 0, 90)});
        showPage();
        choose(m_page->periodMenu(), period);
        const QList<GraphCell *> &cells = m_page->graphArea()->cells();
        // Four graphs: sales, purchases, profit and ticket count.
        QCOMPARE(cells.size(), 4);
        for (const GraphCell *cell : cells) {
            QVERIFY2(cell->chart(), qPrintable(cell->title()));
            QCategoryAxis *axis = cell->chart()->bottomAxis();
            QCOMPARE(axis->categoriesLabels(), labels);
            QCOMPARE(axis->labelsAngle(), -65);
            QCOMPARE(axis->min(), 0.0);
            // The axis runs from 0 to the last label index: 24 for hours, 30 for days.
            QCOMPARE(axis->max(), double(labels.size() - 1));
            QVERIFY(!cell->chart()->leftAxis()->labelsVisible());
            const auto series = cell->chart()->chart()->series();
            QCOMPARE(series.size(), 1);
            auto *line = qobject_cast<QLineSeries *>(series.first());
            QCOMPARE(line->count(), labels.size());
            QCOMPARE(line->pen().width(), 2);
            QVERIFY(line->pointsVisible());
        }
        // The sale of an hour ago shows at its hour or its day.
        auto *sales = qobject_cast<QLineSeries *>(cells.at(0)->chart()->chart()->series().first());
        // The sale at 17:00 sits at index 18, because label 0 is empty and "17" is the 19th label;
        // over 30 days it sits at the last index, 30, for 15/03.
        const int position = period == u"today" ? 18 : int(labels.size() - 1);
        QCOMPARE(sales->at(position).y(), 20.0);
        // Sales 20 and purchases 50 are summed apart, the profit is 4 from the sale alone, and
        // both tickets count, which makes 2.
        QCOMPARE(totalsOf(m_page.get()),
                 (QStringList {u"20.00 DH"_qs, u"50.00 DH"_qs, u"4.00 DH"_qs, u"2"_qs}));
    }

    void lossShowsBelowZero()
    {
        store({ticket(u"T-1"_qs, u"owner"_qs, OperationType::sell, 10, -6, 30)});
        showPage();
        const GraphCell *profit = m_page->graphArea()->cells().at(2);
        QVERIFY(profit->chart());
        // With only a loss, the profit axis runs from the loss up to zero, so zero stays on the
        // scale.
        QCOMPARE(profit->chart()->leftAxis()->min(), -6.0);
        QCOMPARE(profit->chart()->leftAxis()->max(), 0.0);
        QCOMPARE(profit->totalText(), u"-6.00 DH"_qs);
    }

    void separatedDrawsALinePerCashier()
    {
        store({ticket(u"T-1"_qs, u"anna"_qs, OperationType::sell, 10, 1, 30),
               ticket(u"T-2"_qs, u"bob"_qs, OperationType::sell, 20, 2, 40),
               ticket(u"T-3"_qs, u"carl"_qs, OperationType::sell, 30, 3, 50),
               ticket(u"T-4"_qs, u"carl"_qs, OperationType::buy, 7, 0, 3000),
               // The owner's only ticket is cancelled: no line for the owner.
               ticket(u"T-5"_qs, u"owner"_qs, OperationType::sell, 99, 9, 20, true)});
        showPage();
        choose(m_page->userMenu(), u"All_separate"_qs);
        DashboardGraph *area = m_page->graphArea();
        // The legend lists only members with an uncancelled ticket, so the owner, whose only
        // ticket is cancelled, has no line.
        QCOMPARE(area->legendNames(), (QStringList {u"anna"_qs, u"bob"_qs, u"carl"_qs}));
        const bool dark = m_till->session.isDark.value();
        for (const GraphCell *cell : area->cells()) {
            const auto series = cell->chart()->chart()->series();
            QCOMPARE(series.size(), 3);
            for (int group = 0; group < 3; ++group) {
                auto *line = qobject_cast<QLineSeries *>(series.at(group));
                // Line colours come from the series palette by position, in the dark or light
                // variant the session chose.
                QCOMPARE(line->pen().color(), seriesColor(group).pick(dark));
            }
        }
        SwitchTotalCashier *sales = area->cells().at(0)->switchTotal();
        QVERIFY(sales);
        const QStringList expected {u"10.00 DH"_qs, u"20.00 DH"_qs, u"30.00 DH"_qs, u"10.00 DH"_qs};
        // Each click moves the sales total on to the next cashier and wraps after the third: anna
        // 10, bob 20, carl 30, then anna 10 again, with the colour of series tap % 3.
        for (qsizetype tap = 0; tap < expected.size(); ++tap) {
            QCOMPARE(sales->text(), expected.at(tap));
            QCOMPARE(sales->palette().color(QPalette::WindowText), seriesColor(tap % 3).pick(dark));
            QTest::mouseClick(sales, Qt::LeftButton);
        }
        // Each graph steps on its own.
        QCOMPARE(area->cells().at(1)->switchTotal()->text(), u"0.00 DH"_qs);
        QCOMPARE(area->cells().at(3)->switchTotal()->text(), u"1"_qs);
    }

    void onlyAdministratorsChooseWhom_data()
    {
        QTest::addColumn<bool>("admin");
        QTest::addColumn<QStringList>("choices");
        QTest::newRow("administrator")
            << true << QStringList {u"All"_qs,          u"All_separate"_qs, u"owner@shop.co"_qs,
                                    u"anna@shop.co"_qs, u"bob@shop.co"_qs,  u"carl@shop.co"_qs};
        // A cashier gets only the combined view.
        QTest::newRow("cashier") << false << QStringList {u"All"_qs};
    }

    void onlyAdministratorsChooseWhom()
    {
        QFETCH(bool, admin);
        QFETCH(QStringList, choices);
        m_till->session.currentMembership->isAdmin = admin;
        showPage();
        // buildMenu returns a new menu that the caller deletes.
        QMenu *menu = m_page->userMenu()->buildMenu();
        QCOMPARE(menu->actions().size(), choices.size());
        delete menu;
        QCOMPARE(m_page->userMenu()->choices(), choices);
    }

    void oneMemberShowsOnlyTheirTickets()
    {
        store({ticket(u"T-1"_qs, u"anna"_qs, OperationType::sell, 10, 1, 30),
               ticket(u"T-2"_qs, u"bob"_qs, OperationType::sell, 20, 2, 40)});
        showPage();
        choose(m_page->userMenu(), u"bob@shop.co"_qs);
        // Choosing bob keeps only bob's 20 in sales, and a single member's view shows no legend.
        QCOMPARE(totalsOf(m_page.get()).first(), u"20.00 DH"_qs);
        QCOMPARE(m_page->graphArea()->legendNames(), QStringList());
    }

    void columnsFollowTheWindowWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        // Columns by width: below 600 gives one, 600 to 1199 gives two, 1200 and more gives three.
        QTest::newRow("599") << 599 << 1;
        QTest::newRow("600") << 600 << 2;
        QTest::newRow("1000") << 1000 << 2;
        QTest::newRow("1199") << 1199 << 2;
        QTest::newRow("1200") << 1200 << 3;
    }

    void columnsFollowTheWindowWidth()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        store({ticket(u"T-1"_qs, u"anna"_qs, OperationType::sell, 10, 1, 30)});
        showPage(QSize(width, 800));
        DashboardGraph *area = m_page->graphArea();
        QTRY_COMPARE(area->columns(), columns);
        const QList<GraphCell *> &cells = area->cells();
        // The cells of a row share their top; the next row starts below.
        for (int index = 1; index < 4; ++index) {
            // Index / columns is the row: with two columns, cell 1 shares the first row and cells
            // 2 and 3 start the second; with three, only cell 3 moves down.
            const bool sameRow = index / columns == 0;
            QCOMPARE(cells.at(index)->y() == cells.at(0)->y(), sameRow);
            // Cells are square at every width.
            QCOMPARE(cells.at(index)->width(), cells.at(index)->height());
        }
        // A resize moves the cells; it does not make new graphs.
        const int rebuilds = m_page->rebuildCount();
        // Each resize crosses a threshold: 1200 drops to 590 for one column, and the others grow
        // to 1250 for three.
        m_page->resize(width == 1200 ? 590 : 1250, 800);
        QTRY_COMPARE(area->columns(), width == 1200 ? 1 : 3);
        QCOMPARE(m_page->rebuildCount(), rebuilds);
    }

    void emptyPeriodShowsNoData_data()
    {
        QTest::addColumn<QString>("selection");
        QTest::addColumn<QList<Ticket>>("tickets");
        QTest::addColumn<QStringList>("totals");
        const QStringList together {u"0.00 DH"_qs, u"0.00 DH"_qs, u"0.00 DH"_qs, u"0"_qs};
        // Separated totals with no data show no decimals ("0 DH"), unlike the combined view.
        const QStringList separate {u"0 DH"_qs, u"0 DH"_qs, u"0 DH"_qs, u"0"_qs};
        const QList<Ticket> cancelled {
            ticket(u"T-1"_qs, u"anna"_qs, OperationType::sell, 10, 1, 30, true)};
        // Eight days ago: before "last7Days".
        const QList<Ticket> old {
            ticket(u"T-1"_qs, u"anna"_qs, OperationType::sell, 10, 1, 8 * 24 * 60)};
        QTest::newRow("All, no ticket") << u"All"_qs << QList<Ticket>() << together;
        QTest::newRow("All, a cancelled sale") << u"All"_qs << cancelled << together;
        QTest::newRow("All, a sale before the period") << u"All"_qs << old << together;
        QTest::newRow("separated, no ticket") << u"All_separate"_qs << QList<Ticket>() << separate;
        QTest::newRow("separated, a cancelled sale") << u"All_separate"_qs << cancelled << separate;
    }

    void emptyPeriodShowsNoData()
    {
        QFETCH(QString, selection);
        QFETCH(QList<Ticket>, tickets);
        QFETCH(QStringList, totals);
        store(tickets);
        showPage();
        choose(m_page->userMenu(), selection);
        for (const GraphCell *cell : m_page->graphArea()->cells()) {
            // A period with no counted ticket has no chart, only a visible, translated no-data
            // label.
            QVERIFY(!cell->chart());
            QVERIFY(cell->noDataLabel());
            QVERIFY(cell->noDataLabel()->isVisible());
            QCOMPARE(cell->noDataLabel()->text(),
                     m_till->translator.trans(AppStrings::NO_DATA_YET));
        }
        QCOMPARE(totalsOf(m_page.get()), totals);
        QCOMPARE(m_page->graphArea()->legendNames(), QStringList());
    }

    void currencyChangesEveryAmountAtOnce()
    {
        store({ticket(u"T-1"_qs, u"anna"_qs, OperationType::sell, 10, 1, 30),
               ticket(u"T-2"_qs, u"bob"_qs, OperationType::buy, 4, 0, 40)});
        showPage();
        QCOMPARE(m_page->currencyMenu()->selectedText(), u"MAD"_qs);
        choose(m_page->currencyMenu(), u"EURO"_qs);
        // Switching to EURO reformats every total at once and writes the currency into the
        // session's project.
        QCOMPARE(totalsOf(m_page.get()),
                 (QStringList {u"10.00 €"_qs, u"4.00 €"_qs, u"1.00 €"_qs, u"2"_qs}));
        QCOMPARE(m_till->session.currentProject->projectCurrency, ProjectCurrency::EURO);
        // Separated totals follow too.
        choose(m_page->userMenu(), u"All_separate"_qs);
        QCOMPARE(m_page->graphArea()->cells().at(0)->totalText(), u"10.00 €"_qs);
    }

    void synchronisationPulseReloads()
    {
        store({ticket(u"T-1"_qs, u"anna"_qs, OperationType::sell, 10, 1, 30)});
        showPage();
        const int rebuilds = m_page->rebuildCount();
        // Stored after the page was built, so it shows only after a reload.
        store({ticket(u"T-2"_qs, u"bob"_qs, OperationType::sell, 5, 1, 20)});
        m_till->session.refreshDashboard.pulse();
        QTRY_COMPARE(totalsOf(m_page.get()).first(), u"15.00 DH"_qs);
        // The pulse's two assignments make one reload.
        QTest::qWait(20);
        QCOMPARE(m_page->rebuildCount(), rebuilds + 1);
    }

    void summaryReachesThePrinterAsBuilt_data()
    {
        QTest::addColumn<QString>("selection");
        QTest::newRow("All") << u"All"_qs;
        QTest::newRow("separated") << u"All_separate"_qs;
    }

    void summaryReachesThePrinterAsBuilt()
    {
        QFETCH(QString, selection);
        // A local print server with a printer named counter that records the bytes it receives.
        CupsServer cups;
        QString error;
        QVERIFY2(cups.start(u"counter"_qs, &error), qPrintable(error));
        // Points printing at the cable printer counter, on 58 mm paper.
        m_till->session.printerTechnology = u"Cable"_qs;
        m_till->session.cablePrinterName = u"counter"_qs;
        m_till->session.ticketPaperSetting.ticketSize = TicketSize::mm58;
        store({ticket(u"T-1"_qs, u"anna"_qs, OperationType::sell, 10, 2.5, 30),
               ticket(u"T-2"_qs, u"anna"_qs, OperationType::buy, 4, 0, 35),
               ticket(u"T-3"_qs, u"bob"_qs, OperationType::sell, 20, 5, 40),
               ticket(u"T-4"_qs, u"bob"_qs, OperationType::sell, 80, 9, 45, true),
               // Nine days ago: outside the period.
               ticket(u"T-5"_qs, u"bob"_qs, OperationType::sell, 300, 30, 9 * 24 * 60)});
        showPage();
        choose(m_page->userMenu(), selection);
        m_page->printSummaryButton()->click();
        auto *preview = m_page->findChild<AlertSummaryPreview *>();
        QVERIFY(preview);
        QVERIFY(!preview->picture()->pixmap().isNull());

        SalesSummary anna;
        anna.saleTickets = 1;
        anna.purchaseTickets = 1;
        anna.sales = 10;
        anna.purchases = 4;
        anna.profit = 2.5;
        SalesSummary bob;
        bob.saleTickets = 1;
        bob.sales = 20;
        bob.profit = 5;
        bob.cancelledTickets = 1;
        SummaryReport report;
        // Overall: 2 sales (T-1, T-3), 1 purchase (T-2), sales 10 + 20 = 30, purchases 4, profit
        // 2.5 + 5 = 7.5, and 1 cancelled (T-4); T-5 falls outside the period.
        report.overall = {2, 1, 30, 4, 7.5, 1};
        // Only the separated view adds a section for each member.
        if (selection == u"All_separate")
            report.members = {{member(u"anna"_qs), anna}, {member(u"bob"_qs), bob}};
        const auto expected
            = buildSummaryBytes(u"Corner Shop"_qs, m_page->data().period, selection, report,
                                m_till->session.ticketPaperSetting, ProjectCurrency::MAD);
        QVERIFY(expected);
        QCOMPARE(preview->bytes(), *expected);
        preview->printButton()->click();
        // Printing is asynchronous, so the printer's received bytes are polled.
        QTRY_COMPARE(cups.printed(), *expected);
    }

private:
    void store(const QList<Ticket> &tickets)
    {
        // An empty list writes nothing, so the empty rows of a data-driven test need no special
        // case.
        if (!tickets.isEmpty())
            QVERIFY(QCoro::waitFor(m_till->tickets.addOrUpdateTickets(tickets)).isSuccess());
    }

    void showPage(const QSize &size = QSize(900, 700))
    {
        // The page is built once per test; later calls only resize it and show it again.
        if (!m_page)
            m_page = std::make_unique<DashboardPage>(*m_till);
        m_page->resize(size);
        m_page->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
    }

    // Picks an entry of a chooser's menu, as a tap on it would.
    void choose(MenuSelectableText *chooser, const QString &choice)
    {
        QMenu *menu = chooser->buildMenu();
        // Assumes the menu's actions follow the order of choices(); an unknown choice fails with
        // its name.
        const int position = int(chooser->choices().indexOf(choice));
        QVERIFY2(position >= 0, qPrintable(choice));
        menu->actions().at(position)->trigger();
        delete menu;
        // The chooser must show the picked entry once the action has run.
        QCOMPARE(chooser->selectedText(), choice);
    }

    // Declared before m_till, so the clock and the credential store are destroyed after the
    // context.
    ManualClock m_clock {now};
    MemoryCredentialStore m_credentials;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<AppContext> m_till;
    std::unique_ptr<Appearance> m_appearance;
    std::unique_ptr<DashboardPage> m_page;
};

QTEST_MAIN(TestDashboard)
#include "tst_dashboard.moc"
