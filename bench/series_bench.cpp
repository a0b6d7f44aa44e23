// The dashboard's four graphs (sales, purchases, profit, tickets) over a 30-day period holding
// 100,000 tickets: loading the period's tickets and turning them into the series and totals,
// as every rebuild of the dashboard does. The SQLite peer groups the same tickets by local day
// in one query.
#include "bench_environment.h"
#include "shop_data.h"
#include "sqlite_tickets.h"

#include "prefs/preferences_store.h"
#include "reports/sales_series.h"
#include "reports/ticket_source.h"
#include "session/clock.h"
#include "session/session.h"
#include "store/box_store.h"
#include "store/product_store.h"
#include "store/ticket_store.h"
#include "store/user_boxes.h"

#include <QCoroTask>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

using namespace Tillbook;
using namespace Tillbook::Bench;

namespace {

// Builds one shop membership from a seller name: the id is the name after "M-", the e-mail is the
// name at the test domain, the project is always "shop", and only the owner is passed isAdmin
// true.
UserProject member(const QString &seller, bool isAdmin = false)
{
    UserProject made;
    made.id = QStringLiteral("M-") + seller;
    made.userEmail = seller + QStringLiteral("@shop.test");
    made.projectId = QStringLiteral("shop");
    made.isAdmin = isAdmin;
    return made;
}

// A shop's box of 100,000 tickets with the dashboard's period of 30 days, in two shapes: every
// ticket inside the period (the load the target speaks of), or a year of trade whose last 30
// days hold about 8,600 of them.
struct SeriesData
{
    // Members are built in declaration order, so the directory must come first and the stores must
    // follow what they take: preferences and boxes need the directory, products needs boxes, and
    // the ticket store needs both. Reordering these members would hand a store an unbuilt
    // reference.
    QTemporaryDir directory = makeDataDirectory();
    PreferencesStore preferences {directory.filePath(QStringLiteral("preferences.json"))};
    Session session;
    BoxStore boxes {directory.filePath(QStringLiteral("boxes"))};
    ProductStore products {boxes, preferences, session};
    TicketStore store {boxes, products, session};
    // "last30Days" on 10 April 2024 at 20:00: the clocks change on 31 March in Paris.
    ManualClock clock {QDateTime(QDate(2024, 4, 10), QTime(20, 0), Qt::LocalTime)};
    // Worked out from the clock at construction, which is why the clock is declared above it; the
    // year-of-trade shape works it out again after moving the clock.
    AllDateInRange period = getDateRange(TimeRangeOption::last30Days, clock);
    std::unique_ptr<ListTicketSource> list;
    // Filled once in the constructor from the list source; graphsOnly reads it so that its timing
    // holds no loading.
    DashboardData loaded; // "All", loaded once
    // Both stay null in the year-of-trade shape, where no peer is opened; sqlite3_finalize and
    // sqlite3_close accept null, so the destructor needs no check.
    sqlite3 *peer = nullptr;
    sqlite3_stmt *peerQuery = nullptr;

    // The default true gives the every-ticket-in-period shape; YearOfTrade passes false.
    explicit SeriesData(bool wholeBoxInPeriod = true)
    {
        session.boxPrefix = QStringLiteral("owner_shop");
        session.currentMembership = member(QStringLiteral("owner"), true);
        for (const char *seller : {"amina", "karim", "sofia", "youssef"})
            session.otherUserData.append(member(QString::fromLatin1(seller)));

        QList<Ticket> tickets = TicketFactory(makeProducts(productCount())).take(ticketCount());
        if (wholeBoxInPeriod) {
            // Spread evenly over the whole days of the period.
            const qint64 first = period.start.date().startOfDay().toMSecsSinceEpoch();
            const qint64 span = period.end.toMSecsSinceEpoch() - first;
            for (qsizetype index = 0; index < tickets.size(); ++index) {
                // The multiplication comes before the division so stamps stay spread to the
                // millisecond; e.g. a span near 30 days is about 2.6e9 ms, times index up to
                // 100,000 gives about 2.6e14, well inside qint64. Index 0 lands on the first
                // midnight and the last index just before the period's end.
                const qint64 stamp = first + span * index / tickets.size();
                tickets[index].id = QStringLiteral("T-%1").arg(stamp);
                tickets[index].dateTime = QDateTime::fromMSecsSinceEpoch(stamp, Qt::LocalTime);
                // Stored in UTC, 300 ms after the sale instant.
                tickets[index].updatedAt = QDateTime::fromMSecsSinceEpoch(stamp + 300, Qt::UTC);
            }
        } else {
            // The period ends with the last ticket.
            clock.setInstant(tickets.constLast().dateTime);
            period = getDateRange(TimeRangeOption::last30Days, clock);
        }
        // Through the box and back from disk, as the dashboard finds them after an opening.
        fillTicketBox(boxes, ticketBoxName(session.boxPrefix), tickets);
        // Blocks until the box opening finishes; a failure stops the whole run, since every
        // benchmark reads this box.
        const Result opened = QCoro::waitFor(openUserBoxes(boxes, session.boxPrefix));
        if (!opened.isSuccess())
            qFatal("Cannot open the boxes: %s", qPrintable(opened.message));
        list = std::make_unique<ListTicketSource>(tickets);
        loaded.period = period;
        // An empty period is also fatal, so no benchmark can report timings over no tickets.
        if (!generate(loaded, *list, session).isSuccess() || loaded.tickets.isEmpty())
            qFatal("No tickets in the period");

        // Only this shape gets the SQLite peer; sqlitePeer reads the inPeriod fixture alone.
        if (wholeBoxInPeriod)
            openPeer(tickets);
    }

    // The writer's scope closes before the file is reopened read-only. The query buckets by local
    // calendar day; its four value columns are the totals for operationType 1, for operationType
    // 0, the nonzero profits of operationType 1, and the row count. total() gives 0.0 for a day
    // with no matching rows.
    void openPeer(const QList<Ticket> &tickets)
    {
        const QString peerPath = directory.filePath(QStringLiteral("tickets.sqlite"));
        {
            SqliteTickets writer(peerPath);
            writer.createSchema();
            writer.insertAll(tickets);
        }
        if (sqlite3_open_v2(peerPath.toUtf8().constData(), &peer, SQLITE_OPEN_READONLY, nullptr)
                != SQLITE_OK
            || sqlite3_prepare_v2(peer, R"(
                SELECT date(dateTime / 1000, 'unixepoch', 'localtime') AS day,
                       total(CASE WHEN operationType = 1 THEN totalPrice END),
                       total(CASE WHEN operationType = 0 THEN totalPrice END),
                       total(CASE WHEN operationType = 1 AND totalProfit <> 0
                                  THEN totalProfit END),
                       count(*)
                FROM tickets
                WHERE isDeleted = 0 AND dateTime > ?1 AND dateTime < ?2
                GROUP BY day ORDER BY day)",
                                  -1, &peerQuery, nullptr)
                != SQLITE_OK)
            qFatal("SQLite peer: %s", sqlite3_errmsg(peer));
    }

    // Releases the statement before the connection that owns it.
    ~SeriesData()
    {
        sqlite3_finalize(peerQuery);
        sqlite3_close(peer);
    }
};

// Only passes false, so the year-of-trade shape has a type of its own for sharedFixture.
struct YearOfTrade : SeriesData
{
    YearOfTrade()
        : SeriesData(false)
    { }
};

// What one rebuild of the dashboard computes: the period's tickets, then the four graphs.
void generateAndGraph(benchmark::State &state, SeriesData &data, const TicketSource &source,
                      const QString &user)
{
    // One dashboard is reused across iterations; each generate call fills it again for the same
    // user selection and period.
    DashboardData dashboard;
    dashboard.userSelection = user;
    dashboard.period = data.period;
    qsizetype lines = 0;
    for (auto _ : state) {
        const Result loaded = generate(dashboard, source, data.session);
        if (!loaded.isSuccess()) {
            state.SkipWithError(qPrintable(loaded.message));
            break;
        }
        const QList<SalesGraph> graphs = buildGraphs(dashboard, true, QStringLiteral("DH"));
        // Kept only for the lines counter after the loop.
        lines = graphs.constFirst().lines.size();
        benchmark::DoNotOptimize(graphs);
    }
    // Adds the top-level tickets to every group's tickets, so the counter holds whichever way the
    // selection laid them out.
    qsizetype tickets = dashboard.tickets.size();
    for (const UserAndTicket &group : std::as_const(dashboard.groups))
        tickets += group.tickets.size();
    state.counters["tickets"] = double(tickets);
    state.counters["lines"] = double(lines);
    state.counters["days"] = double(data.period.days.size());
}

SeriesData &inPeriod()
{
    return sharedFixture<SeriesData>();
}

SeriesData &yearOfTrade()
{
    return sharedFixture<YearOfTrade>();
}

// The fixture is passed as a function so one body can serve both shapes through BENCHMARK_CAPTURE.
void throughStore(benchmark::State &state, SeriesData &(*fixture)(), const char *user)
{
    SeriesData &data = fixture();
    const StoreTicketSource source(data.store);
    generateAndGraph(state, data, source, QString::fromLatin1(user));
}

// The source the command-line report uses: instants worked out once, kept in order.
void throughList(benchmark::State &state, SeriesData &(*fixture)(), const char *user)
{
    SeriesData &data = fixture();
    generateAndGraph(state, data, *data.list, QString::fromLatin1(user));
}

// The ticket store's range query alone, to tell it from the series.
void storeQueryOnly(benchmark::State &state)
{
    SeriesData &data = inPeriod();
    // Whole-day bounds, from the first day's start to the last day's end.
    const QDateTime first = startOfDay(data.period.start);
    const QDateTime last = endOfDay(data.period.end);
    for (auto _ : state) {
        const auto tickets = data.store.getActiveTicketsBetween(first, last);
        benchmark::DoNotOptimize(tickets);
    }
}

// The four graphs from tickets already loaded.
void graphsOnly(benchmark::State &state)
{
    const SeriesData &data = inPeriod();
    for (auto _ : state) {
        const QList<SalesGraph> graphs = buildGraphs(data.loaded, true, QStringLiteral("DH"));
        benchmark::DoNotOptimize(graphs);
    }
    state.counters["tickets"] = double(data.loaded.tickets.size());
}

void sqlitePeer(benchmark::State &state)
{
    SeriesData &data = inPeriod();
    // The query's bounds are strict, so each one is widened by a second; without that a ticket at
    // the very first or last millisecond of the period would be dropped.
    const qint64 after = startOfDay(data.period.start).toMSecsSinceEpoch() - 1000;
    const qint64 before = endOfDay(data.period.end).toMSecsSinceEpoch() + 1000;
    qint64 tickets = 0;
    for (auto _ : state) {
        // The one prepared statement is reset and rebound on every pass instead of being prepared
        // again.
        sqlite3_reset(data.peerQuery);
        sqlite3_bind_int64(data.peerQuery, 1, after);
        sqlite3_bind_int64(data.peerQuery, 2, before);
        QList<std::array<double, 4>> days;
        // Zeroed each pass, so the counter gives one pass's ticket count, not the sum over
        // iterations.
        tickets = 0;
        while (sqlite3_step(data.peerQuery) == SQLITE_ROW) {
            days.append({sqlite3_column_double(data.peerQuery, 1),
                         sqlite3_column_double(data.peerQuery, 2),
                         sqlite3_column_double(data.peerQuery, 3),
                         double(sqlite3_column_int64(data.peerQuery, 4))});
            // Summing each day's count gives the period total to compare with the other sources'
            // tickets counter.
            tickets += sqlite3_column_int64(data.peerQuery, 4);
        }
        benchmark::DoNotOptimize(days);
    }
    state.counters["tickets"] = double(tickets);
}

} // namespace

// Wall time with process CPU time beside it, each figure over five repetitions; the "All" capture
// asks for every seller together.
BENCHMARK_CAPTURE(throughStore, all, inPeriod, "All")
    ->Name("Series/generate_store_all")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Repetitions(5);
// The "All_separate" selection, handed to generate as the user selection over the same store.
BENCHMARK_CAPTURE(throughStore, separate, inPeriod, "All_separate")
    ->Name("Series/generate_store_separate")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Repetitions(5);
BENCHMARK_CAPTURE(throughList, all, inPeriod, "All")
    ->Name("Series/generate_list_all")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Repetitions(5);
BENCHMARK_CAPTURE(throughList, separate, inPeriod, "All_separate")
    ->Name("Series/generate_list_separate")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Repetitions(5);
BENCHMARK(storeQueryOnly)
    ->Name("Series/store_query_only")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Repetitions(5);
BENCHMARK(graphsOnly)
    ->Name("Series/graphs_only")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Repetitions(5);
BENCHMARK(sqlitePeer)
    ->Name("Series/sqlite_peer")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Repetitions(5);
// The year shape is timed only through the store and the list with "All"; it has no peer and no
// separate variant.
BENCHMARK_CAPTURE(throughStore, year_all, yearOfTrade, "All")
    ->Name("Series/year_generate_store_all")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Repetitions(5);
BENCHMARK_CAPTURE(throughList, year_all, yearOfTrade, "All")
    ->Name("Series/year_generate_list_all")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Repetitions(5);
