// The dashboard page of an administrator with 100,000 tickets in "last30Days" made by 20
// cashiers, rendered offscreen into an image as the window would draw it: a chooser change
// (reload from the ticket box, the four graphs, their charts) until the four charts are drawn.
#include "bench_environment.h"
#include "shop_data.h"

#include "app_context.h"
#include "kit/appearance.h"
#include "kit/menu_selectable_text.h"
#include "memory_credential_store.h"
#include "screens/dashboard/dashboard_graph.h"
#include "screens/dashboard/dashboard_page.h"
#include "session/clock.h"
#include "store/user_boxes.h"

#include <QElapsedTimer>
#include <QImage>
#include <QMenu>
#include <QPainter>

#include <benchmark/benchmark.h>

using namespace Tillbook;
using namespace Tillbook::Bench;

namespace {

// Builds a shared fixture: a started till whose session is an administrator among 20 cashiers, a
// ticket box filled with tickets spread evenly over the last 30 days, and the dashboard page shown
// at 1280 by 800. Each benchmark flips one chooser back and forth, timing the triggered entry, the
// posted events and an offscreen render into one reused image. It keeps the slowest flip and the
// number of lines in the first graph. Both benchmarks end on "last30Days" and "All_separate", the
// state the fixture starts in, so neither sees the other's choice.
constexpr QSize windowSize(1280, 800);
constexpr int cashierCount = 20;

UserProject member(const QString &seller, bool isAdmin = false)
{
    UserProject made;
    made.id = QStringLiteral("M-") + seller;
    made.userEmail = seller + QStringLiteral("@shop.test");
    made.projectId = QStringLiteral("12345678");
    made.isAdmin = isAdmin;
    return made;
}

struct DashboardPageData
{
    QTemporaryDir directory = makeDataDirectory();
    // 10 April 2024 at 20:00.
    ManualClock clock {QDateTime(QDate(2024, 4, 10), QTime(20, 0), Qt::LocalTime)};
    MemoryCredentialStore credentials;
    std::unique_ptr<AppContext> till;
    std::unique_ptr<Appearance> appearance;
    std::unique_ptr<DashboardPage> page;
    QImage frame {windowSize, QImage::Format_ARGB32_Premultiplied};

    DashboardPageData()
    {
        auto started
            = AppContext::start(AppContext::Paths::inFolder(directory.path()), credentials, clock);
        if (!started)
            qFatal("Cannot start the till: %s", qPrintable(started.error()));
        till = std::move(*started);
        appearance = std::make_unique<Appearance>(till->session);
        Session &session = till->session;
        session.boxPrefix = QStringLiteral("owner_12345678");
        // cashier0 is the signed-in administrator and cashiers 1 to 19 are the others, so the
        // session knows exactly cashierCount users, the same ids the tickets get below.
        session.currentMembership = member(QStringLiteral("cashier0"), true);
        for (int cashier = 1; cashier < cashierCount; ++cashier)
            session.otherUserData.append(member(QStringLiteral("cashier%1").arg(cashier)));
        Project project;
        project.id = QStringLiteral("12345678");
        project.projectCurrency = ProjectCurrency::MAD;
        session.currentProject = project;

        // Every ticket inside the period, spread evenly over its whole days, sellers in turn.
        const AllDateInRange period = getDateRange(TimeRangeOption::last30Days, clock);
        QList<Ticket> tickets = TicketFactory(makeProducts(productCount())).take(ticketCount());
        // Stamps run from the start of the period's first day up to its end. The index is
        // multiplied before dividing, so integer division loses no spacing: ticket
        // tickets.size()/2 lands halfway through the span.
        const qint64 first = period.start.date().startOfDay().toMSecsSinceEpoch();
        const qint64 span = period.end.toMSecsSinceEpoch() - first;
        for (qsizetype index = 0; index < tickets.size(); ++index) {
            const qint64 stamp = first + span * index / tickets.size();
            tickets[index].id = QStringLiteral("T-%1").arg(stamp);
            tickets[index].dateTime = QDateTime::fromMSecsSinceEpoch(stamp, Qt::LocalTime);
            tickets[index].updatedAt = QDateTime::fromMSecsSinceEpoch(stamp + 300, Qt::UTC);
            // Sellers take turns, so index 21 goes to cashier1 and every cashier gets an equal
            // share.
            tickets[index].userId = QStringLiteral("cashier%1").arg(index % cashierCount);
        }
        // The box is written before openUserBoxes, so the opened boxes already hold every ticket
        // when the page first loads.
        fillTicketBox(till->boxes, ticketBoxName(session.boxPrefix), tickets);
        const Result opened = QCoro::waitFor(openUserBoxes(till->boxes, session.boxPrefix));
        if (!opened.isSuccess())
            qFatal("Cannot open the boxes: %s", qPrintable(opened.message));

        page = std::make_unique<DashboardPage>(*till);
        page->resize(windowSize);
        page->show();
        choose(page->periodMenu(), QStringLiteral("last30Days"));
        choose(page->userMenu(), QStringLiteral("All_separate"));
        // value(0) yields an empty graph if there is none, so this also stops when no graph was
        // built. One line per cashier shows that "All_separate" took effect.
        if (page->graphs().value(0).lines.size() != cashierCount)
            qFatal("Expected a line per cashier");
    }

    // A tap on a chooser's entry, then the page drawn.
    void choose(MenuSelectableText *chooser, const QString &choice)
    {
        QMenu *menu = chooser->buildMenu();
        // The entry is found by the choice's position in choices(), so the menu's actions must be
        // in the same order.
        menu->actions().at(chooser->choices().indexOf(choice))->trigger();
        delete menu;
        // Delivers the work the trigger queued, so the render below draws the reloaded graphs
        // rather than the old ones.
        QCoreApplication::sendPostedEvents();
        QPainter painter(&frame);
        page->render(&painter);
    }
};

DashboardPageData &data()
{
    return sharedFixture<DashboardPageData>();
}

// The period chooser between "last30Days" and "last14Days", every cashier separately.
void changePeriod(benchmark::State &state)
{
    DashboardPageData &fixture = data();
    double longest = 0;
    bool shortPeriod = true;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        fixture.choose(fixture.page->periodMenu(),
                       shortPeriod ? QStringLiteral("last14Days") : QStringLiteral("last30Days"));
        longest = std::max(longest, double(timer.nsecsElapsed()) / 1e6);
        shortPeriod = !shortPeriod;
    }
    // Puts the shared fixture back on the thirty days whichever choice the last iteration left.
    fixture.choose(fixture.page->periodMenu(), QStringLiteral("last30Days"));
    state.counters["longest_ms"] = longest;
    state.counters["lines_per_chart"] = double(fixture.page->graphs().value(0).lines.size());
}

// The user chooser between "All" and "All_separate" over the 30 days.
void changeUser(benchmark::State &state)
{
    DashboardPageData &fixture = data();
    double longest = 0;
    bool together = true;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        fixture.choose(fixture.page->userMenu(),
                       together ? QStringLiteral("All") : QStringLiteral("All_separate"));
        longest = std::max(longest, double(timer.nsecsElapsed()) / 1e6);
        together = !together;
    }
    fixture.choose(fixture.page->userMenu(), QStringLiteral("All_separate"));
    state.counters["longest_ms"] = longest;
    state.counters["lines_per_chart"] = double(fixture.page->graphs().value(0).lines.size());
}

} // namespace

// Twenty iterations alternate the two choices, ten of each, and the page returns to its starting
// choice after the last one.
BENCHMARK(changePeriod)
    ->Name("DashboardPage/change_period")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK(changeUser)
    ->Name("DashboardPage/change_user")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
