// The sale table of a till with 5,000 active products, drawn offscreen into an image as the
// window would draw it: a scanned code (once its quiet time is over) looked up and its row
// drawn, and a keypad entry to the row and totals drawn.
#include "bench_environment.h"
#include "shop_data.h"

#include "owner_till.h"
#include "screens/selling/scan_sounds.h"
#include "screens/selling/sell_buy_table.h"

#include <QElapsedTimer>

#include <benchmark/benchmark.h>

using namespace Tillbook;
using namespace Tillbook::Bench;

namespace {

constexpr QSize tableSize(330, 700);
// Codes scanned in turn: a basket of a big shopping trip, then emptied.
constexpr int basketLines = 40;

class Silent final : public ScanSounds
{
public:
    void play(ScanSound) override { }
};

struct SaleTableData
{
    OwnerTill owner {tableSize};
    std::unique_ptr<AppContext> &till = owner.till;
    Silent silent;
    std::unique_ptr<SellBuyTable> table;
    // The program's first row drawn (fonts, the placeholder picture made), not in the timing.
    double firstMs = 0;

    SaleTableData()
    {
        ScanSounds::install(&silent);
        Session &session = till->session;
        // Every product active and findable: the lookup walks the whole list for the last one.
        QList<Product> products = makeProducts(productCount());
        for (int index = 0; index < products.size(); ++index) {
            products[index].isActive = true;
            products[index].barcode = QStringLiteral("611%1").arg(index, 10, 10, QLatin1Char('0'));
        }
        owner.openBoxesWith(products);
        session.products = products;
        table = std::make_unique<SellBuyTable>(*till, true, 1);
        table->resize(tableSize);
        table->show();
        settle();
        QElapsedTimer first;
        first.start();
        table->doSomething(code(0));
        draw();
        firstMs = double(first.nsecsElapsed()) / 1e6;
        emptyBasketNow();
    }

    ~SaleTableData() { ScanSounds::install(nullptr); }

    static void settle()
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    void draw() { owner.draw(table.get()); }

    // The code of a product towards the end of the list, where the lookup takes longest.
    QString code(int turn) const
    {
        const QList<Product> &products = till->session.products;
        return products[products.size() - 1 - turn % basketLines].barcode;
    }

    void emptyBasketNow()
    {
        videTableAfterSellOrBuyDone(till->session, true);
        table->reload();
        settle();
    }
};

SaleTableData &data()
{
    return sharedFixture<SaleTableData>();
}

// The quiet time is over: the code is looked up among 5,000 products, the product goes into
// the basket and the table is drawn with its new row.
void scanToRowDrawn(benchmark::State &state)
{
    SaleTableData &fixture = data();
    fixture.emptyBasketNow();
    double longest = 0;
    double longestCpu = 0;
    int turn = 0;
    for (auto _ : state) {
        if (turn > 0 && turn % basketLines == 0) {
            state.PauseTiming();
            fixture.emptyBasketNow();
            state.ResumeTiming();
        }
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = threadCpuMilliseconds();
        fixture.table->doSomething(fixture.code(turn));
        fixture.draw();
        longest = std::max(longest, double(timer.nsecsElapsed()) / 1e6);
        longestCpu = std::max(longestCpu, threadCpuMilliseconds() - cpuStart);
        ++turn;
    }
    state.counters["longest_ms"] = longest;
    state.counters["longest_cpu_ms"] = longestCpu;
    state.counters["products"] = double(fixture.till->session.products.size());
    state.counters["first_ms"] = fixture.firstMs;
}

// A quantity typed on the keypad replaces a row's quantity: the totals and the row drawn.
void quantityToRowDrawn(benchmark::State &state)
{
    SaleTableData &fixture = data();
    fixture.emptyBasketNow();
    for (int turn = 0; turn < basketLines; ++turn)
        fixture.table->doSomething(fixture.code(turn));
    Basket &basket = fixture.till->session.saleBasket;
    const QString productId = *basket.products().first().id;
    double longest = 0;
    double longestCpu = 0;
    double quantity = 1;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = threadCpuMilliseconds();
        basket.setQuantity(productId, quantity += 0.5);
        Q_EMIT fixture.table->rowModel()->dataChanged(fixture.table->rowModel()->index(0),
                                                      fixture.table->rowModel()->index(0));
        fixture.table->refreshTotal();
        fixture.draw();
        longest = std::max(longest, double(timer.nsecsElapsed()) / 1e6);
        longestCpu = std::max(longestCpu, threadCpuMilliseconds() - cpuStart);
    }
    state.counters["longest_ms"] = longest;
    state.counters["longest_cpu_ms"] = longestCpu;
}

} // namespace

BENCHMARK(scanToRowDrawn)
    ->Name("SaleTable/scan_to_row_drawn")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(200);
BENCHMARK(quantityToRowDrawn)
    ->Name("SaleTable/quantity_to_row_drawn")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(200);
