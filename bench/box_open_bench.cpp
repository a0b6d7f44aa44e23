// How long the till waits for its tickets when a project is entered: the ticket box of
// 100,000 tickets opened until every ticket is in memory, next to SQLite reading the same
// tickets into the same records.
#include "bench_environment.h"
#include "shop_data.h"
#include "sqlite_tickets.h"

#include "store/box_store.h"

#include <QCoroTask>
#include <QFileInfo>

#include <benchmark/benchmark.h>

using namespace Tillbook;
using namespace Tillbook::Bench;

namespace {

struct OpenData
{
    QTemporaryDir directory = makeDataDirectory();
    qsizetype tickets = 0;
    qint64 boxFileBytes = 0;
    qint64 databaseBytes = 0;

    OpenData()
    {
        const QList<Ticket> shopTickets
            = TicketFactory(makeProducts(productCount())).take(ticketCount());
        tickets = shopTickets.size();
        {
            BoxStore store(directory.path());
            fillTicketBox(store, shopTicketBox(), shopTickets);
        }
        {
            SqliteTickets database(databasePath());
            database.createSchema();
            database.insertAll(shopTickets);
        } // closing the last connection checkpoints the log into the database file
        boxFileBytes
            = QFileInfo(directory.filePath(shopTicketBox() + QStringLiteral(".tbox"))).size();
        databaseBytes = QFileInfo(databasePath()).size();
    }

    QString databasePath() const { return directory.filePath(QStringLiteral("tickets.sqlite")); }
};

void openBox(benchmark::State &state)
{
    const OpenData &data = sharedFixture<OpenData>();
    BoxStore store(data.directory.path());
    timeTicketBoxOpening(state, store, shopTicketBox(), data.tickets);
    state.counters["tickets"] = double(data.tickets);
    state.counters["file_MiB"] = double(data.boxFileBytes) / mebibyte;
}

void readSqlite(benchmark::State &state)
{
    const OpenData &data = sharedFixture<OpenData>();
    for (auto _ : state) {
        auto database = std::make_unique<SqliteTickets>(data.databasePath());
        QList<Ticket> tickets = database->readAll();
        state.PauseTiming();
        const bool complete = tickets.size() == data.tickets && tickets.last().items.size() == 3;
        database.reset();
        tickets.clear();
        state.ResumeTiming();
        if (!complete) {
            state.SkipWithError("the database lost tickets");
            break;
        }
    }
    state.counters["tickets"] = double(data.tickets);
    state.counters["file_MiB"] = double(data.databaseBytes) / mebibyte;
}

} // namespace

// Each opening reads a warm file (the page cache holds it after the first), the same for
// both; wall time, since the box decodes on its I/O thread.
BENCHMARK(openBox)
    ->Name("BoxOpen/box")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->MinTime(1.0)
    ->Repetitions(3);
BENCHMARK(readSqlite)
    ->Name("BoxOpen/sqlite_peer")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->MinTime(1.0)
    ->Repetitions(3);
