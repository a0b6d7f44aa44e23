// The product page of an administrator (a stock line on every card) with 5,000 products over
// 100,000 tickets, rendered offscreen into an image as the window would draw it: choosing the
// page, one search keystroke, and scrolling the whole grid frame by frame.
#include "bench_environment.h"
#include "shop_data.h"

#include "kit/simple_input.h"
#include "owner_till.h"
#include "screens/catalogue/product_page.h"
#include "screens/catalogue/product_table.h"
#include "screens/home_page.h"

#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QTest>

#include <benchmark/benchmark.h>

#include <ctime>

using namespace Tillbook;
using namespace Tillbook::Bench;

namespace {

constexpr QSize windowSize(1280, 800);

struct ProductPageData
{
    OwnerTill owner {windowSize};
    std::unique_ptr<AppContext> &till = owner.till;
    std::unique_ptr<HomePage> home;

    ProductPageData()
    {
        const QList<Product> products = makeProducts(productCount());
        fillTicketBox(till->boxes, ticketBoxName(till->session.boxPrefix),
                      TicketFactory(products).take(ticketCount()));
        owner.openBoxesWith(products);

        home = std::make_unique<HomePage>(*till, QStringLiteral("1.0.0"));
        home->resize(windowSize);
        home->show();
        settle();
    }

    ProductPage *page() const { return home->productPage(); }

    static void settle()
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    void draw(QWidget *widget) { owner.draw(widget); }

    // From the menu entry to the grid drawn, the page's first load included when it is the
    // first time (the spinner frame, then the load).
    void choosePage()
    {
        home->selectEntry(QStringLiteral("Products"));
        waitUntil([this] { return !page()->isLoading(); });
        draw(home.get());
    }
};

ProductPageData &data()
{
    return sharedFixture<ProductPageData>();
}

void choosePage(benchmark::State &state)
{
    ProductPageData &fixture = data();
    QElapsedTimer first;
    first.start();
    fixture.choosePage();
    const double firstMs = double(first.nsecsElapsed()) / 1e6;
    for (auto _ : state) {
        state.PauseTiming();
        fixture.home->selectEntry(QStringLiteral("Dashboard"));
        fixture.draw(fixture.home.get());
        state.ResumeTiming();
        fixture.choosePage();
    }
    state.counters["first_time_ms"] = firstMs;
    state.counters["products"] = double(fixture.page()->currentList().size());
}

// The page's load alone (store lists, active tickets, derived stock, the model), undrawn.
void loadProduct(benchmark::State &state)
{
    ProductPageData &fixture = data();
    fixture.choosePage();
    for (auto _ : state)
        fixture.page()->loadProduct();
}

// One key typed into the search field, then the grid drawn: alternately a letter that narrows
// the 5,000 products and the backspace that brings them all back.
void searchKeystroke(benchmark::State &state)
{
    ProductPageData &fixture = data();
    fixture.choosePage();
    QWidget *field = fixture.page()->searchInput()->findChild<QLineEdit *>();
    QTest::keyClicks(field, QStringLiteral("ri"));
    qsizetype narrowed = 0;
    double longest = 0;
    bool typeLetter = true;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        if (typeLetter)
            QTest::keyClick(field, Qt::Key_C);
        else
            QTest::keyClick(field, Qt::Key_Backspace);
        if (typeLetter)
            narrowed = fixture.page()->currentList().size();
        fixture.draw(fixture.page()->table());
        longest = std::max(longest, double(timer.nsecsElapsed()) / 1e6);
        typeLetter = !typeLetter;
    }
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Backspace);
    state.counters["longest_ms"] = longest;
    state.counters["narrowed_to"] = double(narrowed);
}

// The whole grid scrolled 60 pixels a frame (a brisk flick), each frame drawn; the time is
// that of the whole pass, the counters give the average and the longest frame.
void scrollFrames(benchmark::State &state)
{
    ProductPageData &fixture = data();
    fixture.choosePage();
    ProductTable *table = fixture.page()->table();
    QScrollBar *bar = table->verticalScrollBar();
    double longest = 0;
    double longestCpu = 0;
    double total = 0;
    qint64 frames = 0;
    qint64 over = 0;
    qint64 overCpu = 0;
    for (auto _ : state) {
        for (int position = 0; position <= bar->maximum(); position += 60) {
            QElapsedTimer timer;
            timer.start();
            const double cpuStart = threadCpuMilliseconds();
            bar->setValue(position);
            fixture.draw(table);
            const double ms = double(timer.nsecsElapsed()) / 1e6;
            const double cpuMs = threadCpuMilliseconds() - cpuStart;
            longest = std::max(longest, ms);
            longestCpu = std::max(longestCpu, cpuMs);
            over += ms > 16.0;
            overCpu += cpuMs > 16.0;
            total += ms;
            ++frames;
        }
        bar->setValue(0);
    }
    state.counters["longest_frame_ms"] = longest;
    // On a shared machine a frame can wait for the processor: the thread's own CPU time per
    // frame tells the program's share.
    state.counters["longest_frame_cpu_ms"] = longestCpu;
    state.counters["frames_over_16ms"] = double(over);
    state.counters["frames_over_16ms_cpu"] = double(overCpu);
    state.counters["mean_frame_ms"] = frames ? total / double(frames) : 0.0;
    state.counters["frames"] = double(frames);
}

} // namespace

BENCHMARK(choosePage)
    ->Name("ProductPage/choose_page")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK(loadProduct)
    ->Name("ProductPage/load_only")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK(searchKeystroke)
    ->Name("ProductPage/search_keystroke")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40);
BENCHMARK(scrollFrames)
    ->Name("ProductPage/scroll_frame")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
