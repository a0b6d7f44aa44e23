// Downloads 5,000 tickets of one member into the ticket box, as a first synchronisation does,
// from the embedded backend and, when FIRESTORE_EMULATOR_HOST is set, from the Firestore
// emulator; prints the time and the rate of each. Run through bench/cloud-download, which
// starts and stops the emulators. A program of its own rather than a Google Benchmark: each
// round needs a fresh box and a backend filled beforehand, and one round takes seconds.
#include "cloud_service_course.h"
#include "embedded_backend.h"
#include "firebase_auth.h"
#include "firebase_connection_test.h"
#include "firebase_endpoints.h"
#include "firestore_document_store.h"
#include "i18n/translator.h"
#include "memory_credential_store.h"
#include "prefs/app_preferences.h"
#include "prefs/preferences_store.h"
#include "session/clock.h"
#include "session/session.h"
#include "shop_data.h"
#include "store/box_store.h"
#include "store/product_store.h"
#include "store/ticket_store.h"
#include "store/user_boxes.h"
#include "ticket_service.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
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

// The emulator's owner access: the bench measures the transfer, not the rules.
class OwnerTokens final : public IdTokenSource
{
public:
    QCoro::Task<Expected<QString>> idToken() override { co_return QStringLiteral("owner"); }
};

struct Figures
{
    QList<double> milliseconds;
};

// Fills the backend with the tickets, then downloads them `rounds` times into a fresh box.
Figures measure(const char *name, CloudBackend backend)
{
    QTemporaryDir folder;
    Session session;
    Project project;
    project.id = QStringLiteral("12345678");
    session.currentProject = project;
    session.boxPrefix = QStringLiteral("bench_12345678");
    PreferencesStore preferencesStore(folder.filePath(QStringLiteral("preferences.json")));
    MemoryCredentialStore credentials;
    AppPreferences preferences(preferencesStore, credentials, session);
    Translator translator(session);
    translator.loadLoginTrans();
    CloudTimeLimits limits;
    limits.write = std::chrono::minutes(1);
    limits.download = std::chrono::minutes(10);
    TicketService service(backend, session, preferences, translator, limits);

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
    QTemporaryDir folder;
    SystemClock clock;

    {
        auto embedded = EmbeddedBackend::open(folder.filePath(QStringLiteral("cloud.db")), clock);
        if (!embedded) {
            std::fprintf(stderr, "%s\n", qUtf8Printable(embedded.error()));
            return 1;
        }
        report("embedded backend", measure("embedded", {**embedded, **embedded}));
    }

    if (qEnvironmentVariableIsEmpty("FIRESTORE_EMULATOR_HOST")) {
        std::printf("Firestore emulator      not measured: FIRESTORE_EMULATOR_HOST is not set\n");
        return 0;
    }
    DeploymentConfig config;
    config.apiKey = QStringLiteral("demo-key");
    config.projectId = QStringLiteral("demo-tillbook");
    config.storageBucket = QStringLiteral("demo-tillbook.appspot.com");
    const auto endpoints
        = FirebaseEndpoints::fromConfig(config, QProcessEnvironment::systemEnvironment());
    if (!endpoints) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(endpoints.error()));
        return 1;
    }
    QNetworkAccessManager network;
    network.setProxy(QNetworkProxy::NoProxy);
    OwnerTokens owner;
    FirestoreDocumentStore documents(network, *endpoints, owner);
    FirebaseConnectionTest connection(endpoints->connectionTestHost);
    report("Firestore emulator", measure("firestore", {documents, connection}));
    return 0;
}
