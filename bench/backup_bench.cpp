// A backup of a shop's data (100,000 tickets and 5,000 products in their boxes, the same
// tickets in the embedded database) next to `cp -r` of the same folder in the same run, with
// and without syncing the copy. The backup also copies the database through SQLite, checksums
// every entry and syncs its archive.
#include "bench_environment.h"
#include "shop_data.h"
#include "sqlite_tickets.h"

#include "backup_archive.h"
#include "store/box_store.h"

#include <QCoroTask>
#include <QDir>
#include <QDirIterator>
#include <QProcess>

#include <benchmark/benchmark.h>

using namespace Tillbook;
using namespace Tillbook::Bench;

namespace {

struct ShopData
{
    QTemporaryDir directory = makeDataDirectory();
    BackupSources sources {directory.filePath(QStringLiteral("data")),
                           directory.filePath(QStringLiteral("data/boxes")),
                           directory.filePath(QStringLiteral("data/preferences.json"))};
    qint64 bytes = 0;
    qsizetype tickets = 0;
    qsizetype products = 0;

    ShopData()
    {
        const QList<Product> products = makeProducts(productCount());
        const QList<Ticket> tickets = TicketFactory(products).take(ticketCount());
        this->tickets = tickets.size();
        this->products = products.size();
        QDir().mkpath(sources.boxesFolder);
        BoxStore store(sources.boxesFolder);
        fillTicketBox(store, shopTicketBox(), tickets);
        const QString productBox = QStringLiteral("shop_products");
        QList<std::pair<BoxKey, Product>> entries;
        for (const Product &product : products)
            entries.append({*product.id, product});
        const bool stored = QCoro::waitFor(store.openBox<Product>(productBox)).isSuccess()
            && QCoro::waitFor(store.box<Product>(productBox)->putAll(entries)).isSuccess();
        QCoro::waitFor(store.closeBox(productBox));
        if (!stored)
            qFatal("cannot fill the product box");
        {
            SqliteTickets database(QDir(sources.dataFolder).filePath(QStringLiteral("cloud.db")));
            database.createSchema();
            database.insertAll(tickets);
        }
        for (QDirIterator it(sources.dataFolder, QDir::Files, QDirIterator::Subdirectories);
             it.hasNext();) {
            it.next();
            bytes += it.fileInfo().size();
        }
    }

    QString target(const QString &name) const { return directory.filePath(name); }
};

void makeBackup(benchmark::State &state)
{
    const ShopData &data = sharedFixture<ShopData>();
    const QString archive = data.target(QStringLiteral("backup.tar"));
    for (auto _ : state) {
        const auto made = Backup::make(data.sources, archive, QDateTime::currentDateTimeUtc(),
                                       QStringLiteral("bench"));
        state.PauseTiming();
        QFile::remove(archive);
        state.ResumeTiming();
        if (!made) {
            state.SkipWithError(qPrintable(made.error()));
            break;
        }
    }
    state.counters["data_MiB"] = double(data.bytes) / mebibyte;
    state.counters["tickets"] = double(data.tickets);
    state.counters["products"] = double(data.products);
}

// `command` copies the folder $1 to $2, run through sh.
void copyWith(benchmark::State &state, const QString &command)
{
    const ShopData &data = sharedFixture<ShopData>();
    const QString copy = data.target(QStringLiteral("copy"));
    for (auto _ : state) {
        const int status = QProcess::execute(
            QStringLiteral("sh"),
            {QStringLiteral("-c"), command, QStringLiteral("sh"), data.sources.dataFolder, copy});
        state.PauseTiming();
        QDir(copy).removeRecursively();
        state.ResumeTiming();
        if (status != 0) {
            state.SkipWithError("the copy failed");
            break;
        }
    }
    state.counters["data_MiB"] = double(data.bytes) / mebibyte;
}

void copyWithCp(benchmark::State &state)
{
    copyWith(state, QStringLiteral("cp -r \"$1\" \"$2\""));
}

// The same copy made durable, as the backup's archive is: what the disk itself costs.
void copyWithCpAndSync(benchmark::State &state)
{
    copyWith(state,
             QStringLiteral("cp -r \"$1\" \"$2\" && find \"$2\" -type f -exec sync --data {} +"));
}

} // namespace

// Warm files for both (the page cache holds them after the first round); wall time.
BENCHMARK(makeBackup)
    ->Name("Backup/archive")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0)
    ->Repetitions(3);
BENCHMARK(copyWithCp)
    ->Name("Backup/cp_peer")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0)
    ->Repetitions(3);
BENCHMARK(copyWithCpAndSync)
    ->Name("Backup/cp_sync_peer")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0)
    ->Repetitions(3);
