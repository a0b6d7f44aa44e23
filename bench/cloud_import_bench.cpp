// Imports a catalogue of 5,000 new products, as the product page does once its preview is
// accepted: the CSV read and every row judged, then the accepted rows saved in batches of 500,
// each to the cloud and then to the local product box. Into the embedded backend and, when
// FIRESTORE_EMULATOR_HOST is set, into the Firestore emulator; prints the time and the rate of
// each. Run through bench/cloud-import, which starts and stops the emulators. Each round goes
// into a new project, so the cloud collection starts empty. The preview dialog does the same
// work on both backends: product_import_bench measures it.
#include "catalogue/product_csv.h"
#include "emulated_firestore.h"
#include "product_import.h"
#include "product_service.h"
#include "session/clock.h"
#include "shop_data.h"
#include "store/box_store.h"
#include "store/product_store.h"
#include "store/user_boxes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace Tillbook;

namespace {

constexpr int rounds = 3;

template<typename T>
T run(QCoro::Task<T> &&task)
{
    return QCoro::waitFor(task);
}

QByteArray catalogueCsv(int rows)
{
    QList<Product> products = Bench::makeProducts(rows);
    for (Product &product : products)
        product.id.reset(); // every row is a new product of the importing shop
    return productsCsv(products);
}

struct Round
{
    double judgeMs = 0;
    double saveMs = 0;
    double totalMs() const { return judgeMs + saveMs; }
};

QList<Round> measure(const char *name, CloudBackend backend, const QByteArray &csv, int rows)
{
    SystemClock clock;
    QList<Round> figures;
    for (int round = 0; round < rounds; ++round) {
        QTemporaryDir folder;
        const QString projectId = QString::number(20000000 + round);
        Bench::ServiceSurroundings around(folder.path(), projectId);
        const Translator &translator = around.translator;
        CloudTimeLimits limits;
        limits.download = std::chrono::minutes(2); // what a batch of 500 is given
        ProductService service(backend, around.session, around.preferences, translator, limits);
        BoxStore boxes(folder.filePath(QStringLiteral("boxes")));
        ProductStore products(boxes, around.preferencesStore, around.session);
        if (!run(openUserBoxes(boxes, around.session.boxPrefix)).isSuccess()) {
            std::fprintf(stderr, "%s: the boxes could not be opened\n", name);
            std::exit(1);
        }

        Round figure;
        QElapsedTimer timer;
        timer.start();
        const ProductImportReview review = reviewProductCsv(
            csv, products.getAllProducts().value(),
            unitNamesForImport([&translator](AppStrings key) { return translator.trans(key); }),
            projectId, clock);
        figure.judgeMs = timer.nsecsElapsed() / 1e6;
        timer.restart();
        const ProductImportOutcome outcome
            = run(importProducts(service, products, review.accepted()));
        figure.saveMs = timer.nsecsElapsed() / 1e6;
        if (!outcome.failure.isEmpty() || outcome.saved != rows) {
            std::fprintf(stderr, "%s: %s (%lld of %d rows saved)\n", name,
                         qUtf8Printable(outcome.failure), qlonglong(outcome.saved), rows);
            std::exit(1);
        }
        figures.append(figure);
        run(closeUserBoxes(boxes, around.session.boxPrefix));
    }
    return figures;
}

void report(const char *name, QList<Round> figures, int rows)
{
    std::sort(figures.begin(), figures.end(),
              [](const Round &a, const Round &b) { return a.totalMs() < b.totalMs(); });
    const Round &median = figures[figures.size() / 2];
    std::printf("%-20s %5d rows  median %8.1f ms (judge %6.1f, save %8.1f)  best %8.1f ms  "
                "%6.0f rows/s\n",
                name, rows, median.totalMs(), median.judgeMs, median.saveMs,
                figures.first().totalMs(), rows / (median.totalMs() / 1000.0));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const int rows = Bench::productCount();
    const QByteArray csv = catalogueCsv(rows);
    return Bench::measureBothBackends([&csv, rows](const char *name, CloudBackend backend) {
        report(name, measure(name, backend, csv, rows), rows);
    });
}
