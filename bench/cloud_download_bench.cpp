// Downloads 5,000 tickets of one member into the ticket box, as a first synchronisation does,
// from the embedded backend and, when FIRESTORE_EMULATOR_HOST is set, from the Firestore
// emulator; prints the time and the rate of each. Run through bench/cloud-download, which
// starts and stops the emulators. A program of its own rather than a Google Benchmark: each
// round needs a fresh box and a backend filled beforehand, and one round takes seconds.
#include "cloud_service_course.h"
#include "emulated_firestore.h"
#include "shop_data.h"
#include "store/box_store.h"
#include "store/product_store.h"
#include "store/ticket_store.h"
#include "store/user_boxes.h"
#include "ticket_service.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace Tillbook;

namespace {

constexpr int ticketCount = 5000;
constexpr int rounds = 3;
const QString member = QStringLiteral("member-1");

template<typename T>
T run(QCoro::Task<T> &&task)
{
    return QCoro::waitFor(task);
}

struct Figures
{
    QList<double> milliseconds;
};

// Fills the backend with the tickets, then downloads them `rounds` times into a fresh box.
Figures measure(const char *name, CloudBackend backend)
{
    QTemporaryDir folder;
    Bench::ServiceSurroundings around(folder.path(), QStringLiteral("12345678"));
    Session &session = around.session;
    PreferencesStore &preferencesStore = around.preferencesStore;
    CloudTimeLimits limits;
    limits.write = std::chrono::minutes(1);
    limits.download = std::chrono::minutes(10);
    TicketService service(backend, session, around.preferences, around.translator, limits);

    Bench::TicketFactory factory(Bench::makeProducts(50));
    const QList<Ticket> tickets = factory.take(ticketCount);
    std::fprintf(stderr, "%s: storing %d tickets in the cloud...\n", name, ticketCount);
    for (const Ticket &ticket : tickets) {
        const Result stored = run(service.addTicketCloud(member, ticket));
        if (stored.code != 0) {
            std::fprintf(stderr, "%s: %s\n", name, qUtf8Printable(stored.message));
            std::exit(1);
        }
    }

    Figures figures;
    for (int round = 0; round < rounds; ++round) {
        QTemporaryDir boxes;
        BoxStore store(boxes.path());
        ProductStore products(store, preferencesStore, session);
        TicketStore ticketStore(store, products, session);
        if (!run(openUserBoxes(store, session.boxPrefix)).isSuccess())
            std::exit(1);
        qsizetype received = 0;
        QElapsedTimer timer;
        timer.start();
        const Result downloaded
            = run(service.getAllTicketsCloud(member, [&ticketStore, &received](QList<Ticket> list) {
                  received = list.size();
                  return ticketStore.addOrUpdateTickets(std::move(list));
              }));
        const double elapsed = timer.nsecsElapsed() / 1e6;
        if (downloaded.code != 0 || received != ticketCount) {
            std::fprintf(stderr, "%s: %s (%lld tickets)\n", name,
                         qUtf8Printable(downloaded.message), qlonglong(received));
            std::exit(1);
        }
        figures.milliseconds.append(elapsed);
        run(closeUserBoxes(store, session.boxPrefix));
    }
    return figures;
}

void report(const char *name, Figures figures)
{
    std::sort(figures.milliseconds.begin(), figures.milliseconds.end());
    const double best = figures.milliseconds.first();
    const double median = figures.milliseconds[figures.milliseconds.size() / 2];
    std::printf("%-22s %5d tickets  best %8.1f ms  median %8.1f ms  %8.0f tickets/s\n", name,
                ticketCount, best, median, ticketCount / (best / 1000.0));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    return Bench::measureBothBackends(
        [](const char *name, CloudBackend backend) { report(name, measure(name, backend)); });
}
