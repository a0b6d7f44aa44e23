// What a sale costs until it is safe on disk: one ticket put into a box that already holds
// 100,000, next to the bare write + fdatasync of as many bytes at the end of a file of the same
// size (the floor no store can beat) and to SQLite committing the same ticket and lines with
// synchronous=FULL in WAL mode.
#include "bench_environment.h"
#include "shop_data.h"
#include "sqlite_tickets.h"

#include "store/box_store.h"

#include <QCoroTask>
#include <QFile>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

using namespace Tillbook;
using namespace Tillbook::Bench;

namespace {

struct AppendData
{
    QTemporaryDir directory = makeDataDirectory();
    // Each store gets tickets that follow the ones it holds, a new id every time; repetitions
    // go on where the previous one stopped.
    TicketFactory boxTickets {makeProducts(productCount())};
    TicketFactory sqliteTickets = boxTickets;
    QList<Ticket> boxAhead;
    QList<Ticket> sqliteAhead;
    QByteArray typicalFrame;
    BoxStore boxes {directory.path()};
    Box<Ticket> *box = nullptr;
    std::unique_ptr<SqliteTickets> database;

    AppendData()
    {
        const QList<Ticket> stored = boxTickets.take(ticketCount());
        sqliteTickets = boxTickets;
        typicalFrame = ticketFrame(TicketFactory(boxTickets).next());
        fillTicketBox(boxes, shopTicketBox(), stored);
        const Result opened = QCoro::waitFor(boxes.openBox<Ticket>(shopTicketBox()));
        box = boxes.box<Ticket>(shopTicketBox());
        if (!opened.isSuccess() || !box)
            qFatal("Cannot open the box: %s", qPrintable(opened.message));

        database
            = std::make_unique<SqliteTickets>(directory.filePath(QStringLiteral("tickets.sqlite")));
        database->createSchema();
        database->insertAll(stored);

        // The floor appends to a copy of the box file, so that both extend a file of the same
        // size and layout; it is synced first, so that no write of the copy is left to flush.
        const QString boxFile = directory.filePath(shopTicketBox() + QStringLiteral(".tbox"));
        QFile floor(floorPath());
        if (!QFile::copy(boxFile, floorPath()) || !floor.open(QIODevice::ReadWrite)
            || ::fsync(floor.handle()) != 0)
            qFatal("Cannot copy %s for the floor", qPrintable(boxFile));
    }

    QString floorPath() const { return directory.filePath(QStringLiteral("floor.tbox")); }
};

// The next ticket to append. Tickets are made ahead, a few thousand at a time with the clock
// stopped, so that only storing them is timed.
Ticket nextTicket(benchmark::State &state, TicketFactory &factory, QList<Ticket> &ahead)
{
    if (ahead.isEmpty()) {
        state.PauseTiming();
        ahead = factory.take(4096);
        state.ResumeTiming();
    }
    return ahead.takeFirst();
}

void putIntoBox(benchmark::State &state)
{
    AppendData &data = sharedFixture<AppendData>();
    for (auto _ : state) {
        Ticket ticket = nextTicket(state, data.boxTickets, data.boxAhead);
        const BoxKey key = ticket.id;
        const Result stored = QCoro::waitFor(data.box->put(key, std::move(ticket)));
        if (!stored.isSuccess()) {
            state.SkipWithError(qPrintable(stored.message));
            break;
        }
    }
    state.counters["frame_bytes"] = double(data.typicalFrame.size());
    state.counters["tickets_held"] = double(data.box->size());
}

void writeAndSync(benchmark::State &state)
{
    AppendData &data = sharedFixture<AppendData>();
    const int file
        = ::open(QFile::encodeName(data.floorPath()).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (file < 0) {
        state.SkipWithError("cannot open the floor file");
        return;
    }
    const QByteArray &frame = data.typicalFrame;
    for (auto _ : state) {
        if (::write(file, frame.constData(), size_t(frame.size())) != frame.size()
            || ::fdatasync(file) != 0) {
            state.SkipWithError("write or fdatasync failed");
            break;
        }
    }
    ::close(file);
    state.counters["frame_bytes"] = double(frame.size());
}

void insertIntoSqlite(benchmark::State &state)
{
    AppendData &data = sharedFixture<AppendData>();
    for (auto _ : state)
        data.database->insertOne(nextTicket(state, data.sqliteTickets, data.sqliteAhead));
    state.counters["frame_bytes"] = double(data.typicalFrame.size());
}

} // namespace

// Wall time: the box writes on its I/O thread. The run script interleaves the repetitions of
// the three at random, so a slow spell of the disk does not land on one of them only.
BENCHMARK(putIntoBox)
    ->Name("DurableAppend/box_put")
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->MinTime(1.0)
    ->Repetitions(5);
BENCHMARK(writeAndSync)
    ->Name("DurableAppend/write_fdatasync_floor")
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->MinTime(1.0)
    ->Repetitions(5);
BENCHMARK(insertIntoSqlite)
    ->Name("DurableAppend/sqlite_insert_peer")
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->MinTime(1.0)
    ->Repetitions(5);
