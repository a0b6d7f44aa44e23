// The ticket page over a range holding 100,000 tickets, rendered offscreen into an image as the
// window would draw it: an operation filter change, one search keystroke, and scrolling the
// list frame by frame.
#include "bench_environment.h"
#include "shop_data.h"

#include "app_context.h"
#include "kit/appearance.h"
#include "kit/simple_input.h"
#include "memory_credential_store.h"
#include "screens/tickets/ticket_page.h"
#include "screens/tickets/ticket_table.h"
#include "session/clock.h"
#include "store/user_boxes.h"

#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QTest>

#include <benchmark/benchmark.h>

using namespace Tillbook;
using namespace Tillbook::Bench;

namespace {

constexpr QSize windowSize(1280, 800);

struct TicketPageData
{
    QTemporaryDir directory = makeDataDirectory();
    SystemClock clock;
    MemoryCredentialStore credentials;
    std::unique_ptr<AppContext> till;
    std::unique_ptr<Appearance> appearance;
    std::unique_ptr<TicketPage> page;
    QImage frame {windowSize, QImage::Format_ARGB32_Premultiplied};

    TicketPageData()
    {
        auto started
            = AppContext::start(AppContext::Paths::inFolder(directory.path()), credentials, clock);
        if (!started)
            qFatal("Cannot start the till: %s", qPrintable(started.error()));
        till = std::move(*started);
        appearance = std::make_unique<Appearance>(till->session);
        Session &session = till->session;
        session.boxPrefix = QStringLiteral("owner_12345678");
        UserProject owner;
        owner.userEmail = QStringLiteral("owner@shop.co");
        owner.projectId = QStringLiteral("12345678");
        owner.isAdmin = true;
        session.currentMembership = owner;

        const QList<Product> products = makeProducts(productCount());
        fillTicketBox(till->boxes, ticketBoxName(session.boxPrefix),
                      TicketFactory(products).take(ticketCount()));
        const Result opened = QCoro::waitFor(openUserBoxes(till->boxes, session.boxPrefix));
        if (!opened.isSuccess())
            qFatal("Cannot open the boxes: %s", qPrintable(opened.message));

        page = std::make_unique<TicketPage>(*till);
        page->resize(windowSize);
        page->show();
        // A range that holds every ticket of the box.
        page->setStartDay(QDate(2000, 1, 1));
        page->setEndDay(QDate::currentDate().addYears(50));
        settle();
        if (page->table()->shownTickets().size() != ticketCount())
            qFatal("The range shows %d tickets", int(page->table()->shownTickets().size()));
    }

    static void settle()
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    void draw(QWidget *widget)
    {
        QPainter painter(&frame);
        widget->render(&painter);
    }
};

TicketPageData &data()
{
    return sharedFixture<TicketPageData>();
}

// "Sale", then "All" again, each followed by the table drawn.
void filterChange(benchmark::State &state)
{
    TicketPageData &fixture = data();
    bool sales = true;
    double longest = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        fixture.page->setOperation(sales ? QStringLiteral("Sale") : QStringLiteral("All"));
        fixture.draw(fixture.page->table());
        longest = std::max(longest, double(timer.nsecsElapsed()) / 1e6);
        sales = !sales;
    }
    fixture.page->setOperation(QStringLiteral("All"));
    state.counters["longest_ms"] = longest;
}

// One key typed into the search field, then the table drawn: alternately a digit that narrows
// the list and the backspace that brings it back.
void searchKeystroke(benchmark::State &state)
{
    TicketPageData &fixture = data();
    QWidget *field = fixture.page->searchInput()->findChild<QLineEdit *>();
    // The start of a real id, so the digit typed narrows to a part of the list, not to nothing.
    const QString id = fixture.page->table()->shownTickets().constFirst().id;
    QTest::keyClicks(field, id.left(6));
    const auto digit = Qt::Key(Qt::Key_0 + id.at(6).digitValue());
    bool typeDigit = true;
    double longest = 0;
    qsizetype narrowed = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QTest::keyClick(field, typeDigit ? digit : Qt::Key_Backspace);
        if (typeDigit)
            narrowed = fixture.page->table()->shownTickets().size();
        fixture.draw(fixture.page->table());
        longest = std::max(longest, double(timer.nsecsElapsed()) / 1e6);
        typeDigit = !typeDigit;
    }
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Backspace);
    state.counters["longest_ms"] = longest;
    state.counters["narrowed_to"] = double(narrowed);
}

// 600 frames scrolled 60 pixels each from the middle of the list, each frame drawn.
void scrollFrames(benchmark::State &state)
{
    TicketPageData &fixture = data();
    TicketTable *table = fixture.page->table();
    // Every batch of the lay-out done first, as it is once the page has been idle a moment.
    while (table->verticalScrollBar()->maximum() < ticketCount() * 40)
        QCoreApplication::processEvents();
    QScrollBar *bar = table->verticalScrollBar();
    double longest = 0;
    double total = 0;
    qint64 frames = 0;
    qint64 over = 0;
    for (auto _ : state) {
        const int from = bar->maximum() / 2;
        for (int step = 0; step < 600; ++step) {
            QElapsedTimer timer;
            timer.start();
            bar->setValue(from + step * 60);
            fixture.draw(table);
            const double ms = double(timer.nsecsElapsed()) / 1e6;
            longest = std::max(longest, ms);
            over += ms > 16.0;
            total += ms;
            ++frames;
        }
    }
    state.counters["longest_frame_ms"] = longest;
    state.counters["frames_over_16ms"] = double(over);
    state.counters["mean_frame_ms"] = frames ? total / double(frames) : 0.0;
}

} // namespace

BENCHMARK(filterChange)
    ->Name("TicketPage/filter_change")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK(searchKeystroke)
    ->Name("TicketPage/search_keystroke")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK(scrollFrames)
    ->Name("TicketPage/scroll_frame")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
