// From choosing a store on the project list to its home page drawn, on the embedded backend:
// the owner's store of 100,000 tickets and 5,000 products, held both in the cloud database and
// in the till's boxes, with nothing new to download. The window is drawn offscreen as the
// program draws it; the clock stops once a frame of the home page has been painted.
#include "bench_environment.h"
#include "shop_data.h"

#include "backup_archive.h"
#include "cloud_path.h"
#include "owner_till.h"
#include "screens/home_page.h"
#include "screens/login_page.h"
#include "screens/project_table.h"
#include "screens/till_window.h"

#include <QDir>
#include <QElapsedTimer>

#include <optional>

#include <benchmark/benchmark.h>

using namespace Tillbook;
using namespace Tillbook::Bench;

namespace {

constexpr QSize windowSize(1024, 700);

// Notes when a widget of the home page is first painted, counted from the store chosen.
class HomePainted : public QObject
{
public:
    explicit HomePainted(const TillWindow &window)
        : m_window(window)
    {
        m_chosen.start();
    }

    // Nanoseconds from the store chosen to the first paint; none before it.
    std::optional<qint64> paintedAfter;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!paintedAfter && event->type() == QEvent::Paint && m_window.homePage()
            && (watched == m_window.homePage()
                || m_window.homePage()->isAncestorOf(qobject_cast<QWidget *>(watched))))
            paintedAfter = m_chosen.nsecsElapsed();
        return QObject::eventFilter(watched, event);
    }

private:
    const TillWindow &m_window;
    QElapsedTimer m_chosen;
};

struct StoreData
{
    OwnerTill owner {windowSize};
    AppContext &till = *owner.till;
    QString backupFolder;
    qsizetype tickets = 0;
    qsizetype products = 0;
    std::unique_ptr<TillWindow> window;

    StoreData()
    {
        // Written a day ago, as a shop's data is: the opening's download, which takes again
        // what the last minutes wrote, has nothing to take.
        owner.clock.behindMSecs = 24 * 3600 * 1000;
        // The owner signed up on this till and remembered, with a store of their own.
        const std::optional<ProjectCard> card = owner.signUpWithNewStore();
        if (!card)
            qFatal("Cannot create the owner's store");
        const QString uid = till.session.currentAccount->uid;
        const QString projectId = card->project.id;
        const QString boxPrefix = uid + u'_' + projectId;

        const QList<Product> shopProducts = makeProducts(productCount());
        const QList<Ticket> shopTickets = TicketFactory(shopProducts).take(ticketCount());
        products = shopProducts.size();
        tickets = shopTickets.size();

        // The cloud holds what the till holds.
        for (qsizetype at = 0; at < shopProducts.size(); at += DocumentStore::maxBatchWrites) {
            const Result stored = QCoro::waitFor(till.productService.addProductsCloud(
                shopProducts.mid(at, DocumentStore::maxBatchWrites)));
            if (!stored.isSuccess())
                qFatal("Cannot store the products in the cloud: %s", qPrintable(stored.message));
        }
        QDateTime lastWrite;
        for (qsizetype at = 0; at < shopTickets.size(); at += DocumentStore::maxBatchWrites) {
            DocumentWrites writes;
            for (const Ticket &ticket : shopTickets.mid(at, DocumentStore::maxBatchWrites))
                writes.append(
                    {CloudPath::ticket(projectId, uid, ticket.id).value(), ticket.toMap()});
            const auto written
                = QCoro::waitFor(till.cloud->documents().setDocuments(std::move(writes)));
            if (!written)
                qFatal("Cannot store the tickets in the cloud: %s", qPrintable(written.error()));
            lastWrite = *written;
        }

        fillTicketBox(till.boxes, ticketBoxName(boxPrefix), shopTickets);
        till.session.boxPrefix = boxPrefix;
        owner.openBoxesWith(shopProducts);
        QCoro::waitFor(closeUserBoxes(till.boxes, boxPrefix));
        // Synchronised up to the last write: the opening synchronisation finds nothing new.
        if (!till.preferences.saveLastDownloadTimeTickets(boxPrefix, lastWrite)
            || !till.preferences.saveLastDownloadTimeProduct(boxPrefix, lastWrite))
            qFatal("Cannot save the download times");

        owner.clock.behindMSecs = 0;

        const Paths &paths = till.paths;
        backupFolder = Backup::chosenFolder(
            {paths.dataFolder, paths.boxesFolder, paths.preferencesFile},
            till.preferencesStore.getString(Backup::folderPreference).value_or(QString()));
    }

    using Paths = AppContext::Paths;

    // A fresh window on the project list, drawn, the store's boxes closed: the till as the
    // owner finds it before choosing the store.
    ProjectCard showProjectList()
    {
        window.reset();
        QCoro::waitFor(closeUserBoxes(till.boxes, till.session.boxPrefix));
        window = std::make_unique<TillWindow>(till, QStringLiteral("1.0.0"));
        window->resize(windowSize);
        window->show();
        waitUntil([this] { return window->loginPage()->view() == LoginPage::Projects; });
        const QList<ProjectCard> cards = window->loginPage()->projectTable()->cardModel()->cards();
        if (cards.size() != 1)
            qFatal("The project list does not show the store");
        settle();
        return cards.first();
    }

    // Seconds from the card chosen to a frame of the home page painted; none when it never
    // came. The clock stops at the paint itself: what the event loop does next (the other
    // pages are built once the first is on screen) is not part of it.
    std::optional<double> openStore(const ProjectCard &card)
    {
        HomePainted painted(*window);
        QCoreApplication::instance()->installEventFilter(&painted);
        window->loginPage()->openProject(card);
        waitUntil([&painted] { return painted.paintedAfter.has_value(); });
        QCoreApplication::instance()->removeEventFilter(&painted);
        if (!painted.paintedAfter)
            return std::nullopt;
        return double(*painted.paintedAfter) / 1e9;
    }

    // The day's backup the opening started, finished to its last step, so that the next
    // opening does not share the machine with it.
    void waitForBackup() const
    {
        waitUntil([this] { return !Backup::list(backupFolder).isEmpty(); });
        till.waitForBackups();
    }

    void removeBackups() const { QDir(backupFolder).removeRecursively(); }

    static void settle()
    {
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }
};

// `firstOfTheDay`: no backup made yet today, so the opening also starts the day's backup.
void openStore(benchmark::State &state, bool firstOfTheDay)
{
    StoreData &data = sharedFixture<StoreData>();
    if (!firstOfTheDay) {
        const ProjectCard card = data.showProjectList();
        if (data.openStore(card))
            data.waitForBackup();
    }
    for (auto _ : state) {
        state.PauseTiming();
        if (firstOfTheDay)
            data.removeBackups();
        const ProjectCard card = data.showProjectList();
        state.ResumeTiming();
        const std::optional<double> drawnAfter = data.openStore(card);
        state.PauseTiming();
        if (firstOfTheDay)
            data.waitForBackup();
        state.ResumeTiming();
        if (!drawnAfter || !data.window->homePage()) {
            state.SkipWithError("the home page was not drawn");
            break;
        }
        state.SetIterationTime(*drawnAfter);
    }
    state.counters["tickets"] = double(data.tickets);
    state.counters["products"] = double(data.till.session.products.size());
    data.window.reset();
}

void firstOfTheDay(benchmark::State &state)
{
    openStore(state, true);
}

void laterThatDay(benchmark::State &state)
{
    openStore(state, false);
}

// The peer: the store's own ticket box opened alone, in the same program and the same run (its
// repetitions mixed with the openings' by bench/run), so that both meet the same machine.
void ticketBoxOpen(benchmark::State &state)
{
    StoreData &data = sharedFixture<StoreData>();
    data.window.reset();
    BoxStore &boxes = data.till.boxes;
    QCoro::waitFor(closeUserBoxes(boxes, data.till.session.boxPrefix));
    timeTicketBoxOpening(state, boxes, ticketBoxName(data.till.session.boxPrefix), data.tickets);
    state.counters["tickets"] = double(data.tickets);
}

} // namespace

// Wall time, timed by the program from the choice to the paint: the boxes are read and the
// cloud answers on their own threads.
BENCHMARK(firstOfTheDay)
    ->Name("StoreOpen/home_page_drawn")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MeasureProcessCPUTime()
    ->Iterations(5)
    ->Repetitions(3);
BENCHMARK(laterThatDay)
    ->Name("StoreOpen/home_page_drawn_backup_made")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MeasureProcessCPUTime()
    ->Iterations(5)
    ->Repetitions(3);
BENCHMARK(ticketBoxOpen)
    ->Name("StoreOpen/ticket_box_open_peer")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Iterations(5)
    ->Repetitions(3);
