// The sale table of a till with 5,000 active products, drawn offscreen into an image as the
// window would draw it: a scanned code (once its quiet time is over) looked up and its row
// drawn, and a keypad entry to the row and totals drawn. Then the press on Sale until the
// ticket is safe on disk, next to the bare write + fdatasync of as many bytes in the same
// folder (the floor no store can beat).
#include "bench_environment.h"
#include "shop_data.h"

#include "owner_till.h"
#include "screens/selling/sell_buy_table.h"
#include "selling/scan_sounds.h"

#include "selling/ticket_creation_services.h"

#include <QElapsedTimer>
#include <QFile>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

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

// The till's own ticket store, noting when a ticket is on disk.
class TimedArchive final : public TicketArchive
{
public:
    explicit TimedArchive(TicketArchive &archive)
        : m_archive(archive)
    { }

    QCoro::Task<Result> addTicket(Ticket ticket) override
    {
        auto storing = m_archive.addTicket(std::move(ticket));
        const Result stored = co_await storing;
        storedNs = pressed.nsecsElapsed();
        co_return stored;
    }
    std::optional<Notice> lowStockNotice() override { return std::nullopt; }

    QElapsedTimer pressed;
    qint64 storedNs = -1;

private:
    TicketArchive &m_archive;
};

// What follows the disk (upload, receipt) is not timed: it answers at once.
class NoUpload final : public TicketUpload
{
public:
    QCoro::Task<Result> addTicketCloud(QString, Ticket) override { co_return Result::success({}); }
};

class NoPrinting final : public ReceiptPrinting
{
public:
    QCoro::Task<Result> printTicketCable(Ticket) override { co_return Result::success({}); }
};

struct SaleToDiskData
{
    SaleTableData &table = data();
    AppContext &till = *table.till;
    TimedArchive archive {till.ticketArchive};
    NoUpload upload;
    NoPrinting printing;
    TicketCreation creation {
        till.session,
        till.clock,
        till.translator,
        {till.ranking, upload, till.failedTickets, archive, printing, till.notices}};

    SaleToDiskData()
    {
        Account account;
        account.uid = QStringLiteral("owner");
        account.email = QStringLiteral("owner@shop.co");
        till.session.currentAccount = account;
    }

    // A basket of five lines, as a counter sale often is.
    void fillBasket()
    {
        table.emptyBasketNow();
        for (int turn = 0; turn < 5; ++turn)
            addProductToSellBuyList(till.session, till.session.products[turn], true);
    }

    QString floorPath() const { return table.owner.directory.filePath(QStringLiteral("floor")); }
};

SaleToDiskData &saleData()
{
    return sharedFixture<SaleToDiskData>();
}

// From the press on Sale (the ticket made from the basket) until the ticket box has it on
// disk: the wall time, as the cashier waits it.
void saleToDisk(benchmark::State &state)
{
    SaleToDiskData &fixture = saleData();
    for (auto _ : state) {
        fixture.fillBasket();
        fixture.archive.storedNs = -1;
        fixture.archive.pressed.start();
        const auto sold = QCoro::waitFor(fixture.creation.upTicket(true));
        if (!sold || fixture.archive.storedNs < 0) {
            state.SkipWithError("the sale was not stored");
            break;
        }
        state.SetIterationTime(double(fixture.archive.storedNs) / 1e9);
    }
}

// The same number of bytes as a five-line ticket's frame, appended and synced.
void saleFloor(benchmark::State &state)
{
    SaleToDiskData &fixture = saleData();
    fixture.fillBasket();
    Ticket sample = fixture.creation.ticketFromBasket(true);
    sample.id = QStringLiteral("T-1700000000000");
    const QByteArray frame = ticketFrame(sample);
    const int file = ::open(QFile::encodeName(fixture.floorPath()).constData(),
                            O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (file < 0) {
        state.SkipWithError("cannot open the floor file");
        return;
    }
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

} // namespace

BENCHMARK(scanToRowDrawn)
    ->Name("SaleTable/scan_to_row_drawn")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(200);
BENCHMARK(quantityToRowDrawn)
    ->Name("SaleTable/quantity_to_row_drawn")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(200);
// The sale, then its floor, each 200 times over.
BENCHMARK(saleToDisk)
    ->Name("SaleTable/sale_to_disk")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(200);
BENCHMARK(saleFloor)
    ->Name("SaleTable/write_fdatasync_floor")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(200);
