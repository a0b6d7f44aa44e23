// The low-stock list an administrator sees after each sale: 5,000 products against the stock
// derived from 100,000 tickets.
#include "bench_environment.h"
#include "shop_data.h"

#include "prefs/preferences_store.h"
#include "session/session.h"
#include "store/box_store.h"
#include "store/product_store.h"
#include "store/ticket_store.h"
#include "store/user_boxes.h"

#include <QCoroTask>

#include <benchmark/benchmark.h>

using namespace Tillbook;
using namespace Tillbook::Bench;

namespace {

struct LowStockData
{
    QTemporaryDir directory = makeDataDirectory();
    PreferencesStore preferences {directory.filePath(QStringLiteral("preferences.json"))};
    Session session;
    BoxStore boxes {directory.filePath(QStringLiteral("boxes"))};
    ProductStore products {boxes, preferences, session};
    // The active tickets, as the callers pass them.
    QList<Ticket> tickets;
    qsizetype lines = 0;

    LowStockData()
    {
        session.boxPrefix = QStringLiteral("owner_shop");
        const QList<Product> shopProducts = makeProducts(productCount());
        // The tickets go through the ticket box and come back from disk, so that every line
        // holds its own strings, as after a real opening.
        fillTicketBox(boxes, ticketBoxName(session.boxPrefix),
                      TicketFactory(shopProducts).take(ticketCount()));
        const Result opened = QCoro::waitFor(openUserBoxes(boxes, session.boxPrefix));
        if (!opened.isSuccess())
            qFatal("Cannot open the boxes: %s", qPrintable(opened.message));
        const Result stored = QCoro::waitFor(products.addOrUpdateProducts(shopProducts));
        if (!stored.isSuccess())
            qFatal("Cannot store the products: %s", qPrintable(stored.message));
        const auto active = TicketStore(boxes, products, session).getAllActiveTickets();
        if (!active)
            qFatal("Cannot list the tickets: %s", qPrintable(active.error()));
        tickets = *active;
        for (const Ticket &ticket : std::as_const(tickets))
            lines += ticket.items.size();
    }
};

void lowStockList(benchmark::State &state)
{
    const LowStockData &data = sharedFixture<LowStockData>();
    qsizetype found = 0;
    for (auto _ : state) {
        const auto lowStock = data.products.getActiveLowStockProductsForStock(data.tickets);
        if (!lowStock) {
            state.SkipWithError(qPrintable(lowStock.error()));
            break;
        }
        found = lowStock->size();
        benchmark::DoNotOptimize(lowStock);
    }
    state.counters["products"] = double(productCount());
    state.counters["tickets"] = double(data.tickets.size());
    state.counters["low_stock"] = double(found);
}

// The pass over the ticket lines alone, to tell it from the work on the products.
void derivedStocksOnly(benchmark::State &state)
{
    const LowStockData &data = sharedFixture<LowStockData>();
    for (auto _ : state) {
        const QHash<QString, double> stocks = derivedStocks(data.tickets);
        benchmark::DoNotOptimize(stocks);
    }
    state.counters["lines"] = double(data.lines);
}

} // namespace

BENCHMARK(lowStockList)
    ->Name("LowStock/list")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Repetitions(3);
BENCHMARK(derivedStocksOnly)
    ->Name("LowStock/derived_stocks_only")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Repetitions(3);
