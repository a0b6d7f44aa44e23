// What holding 100,000 tickets in memory costs the till: the resident size of the process
// before and after the ticket box is opened, next to the size of the box file.
#include "bench_environment.h"
#include "shop_data.h"

#include "store/box_store.h"

#include <QCoroTask>
#include <QFileInfo>

#include <benchmark/benchmark.h>

using namespace Tillbook;
using namespace Tillbook::Bench;

namespace {

struct MemoryData
{
    QTemporaryDir directory = makeDataDirectory();
    qsizetype tickets = 0;
    qint64 boxFileBytes = 0;

    MemoryData()
    {
        {
            const QList<Ticket> shopTickets
                = TicketFactory(makeProducts(productCount())).take(ticketCount());
            tickets = shopTickets.size();
            BoxStore store(directory.path());
            fillTicketBox(store, shopTicketBox(), shopTickets);
        }
        boxFileBytes
            = QFileInfo(directory.filePath(shopTicketBox() + QStringLiteral(".tbox"))).size();
    }
};

void residentMemory(benchmark::State &state)
{
    const MemoryData &data = sharedFixture<MemoryData>();
    BoxStore store(data.directory.path());
    qint64 before = 0;
    qint64 after = 0;
    qint64 peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The tickets made to fill the box are gone; what the heap still keeps of them is
        // handed back, so that `before` is the program without tickets.
        releaseFreeMemory();
        before = residentBytes();
        const bool peakReset = resetPeakResident();
        state.ResumeTiming();
        const Result opened = QCoro::waitFor(store.openBox<Ticket>(shopTicketBox()));
        state.PauseTiming();
        after = residentBytes();
        peak = peakReset ? peakResidentBytes() : -1;
        const Box<Ticket> *box = store.box<Ticket>(shopTicketBox());
        const bool complete = opened.isSuccess() && box && box->size() == data.tickets;
        state.ResumeTiming();
        if (!complete) {
            state.SkipWithError("the box did not open whole");
            break;
        }
    }
    QCoro::waitFor(store.closeBox(shopTicketBox()));
    state.counters["tickets"] = double(data.tickets);
    state.counters["rss_before_MiB"] = double(before) / mebibyte;
    state.counters["rss_after_MiB"] = double(after) / mebibyte;
    state.counters["rss_added_MiB"] = double(after - before) / mebibyte;
    // While opening, the mapped file counts too.
    state.counters["rss_peak_MiB"] = double(peak) / mebibyte;
    state.counters["bytes_per_ticket"] = double(after - before) / double(data.tickets);
    state.counters["file_MiB"] = double(data.boxFileBytes) / mebibyte;
}

} // namespace

// One opening is the measurement; its time is reported but is not what this is about.
BENCHMARK(residentMemory)
    ->Name("ResidentMemory/box")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Iterations(1);
