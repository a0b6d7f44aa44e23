// A catalogue of 5,000 products in and out as CSV on the embedded backend. Import: the file
// read, every row judged, the preview dialog built and drawn, then the accepted rows saved
// batch by batch to the cloud and the local store, each time into an empty project. Export:
// the CSV made and written atomically, beside the same bytes written and synced with QSaveFile.
#include "bench_environment.h"
#include "shop_data.h"

#include "catalogue/product_csv.h"
#include "io/durable_file.h"
#include "owner_till.h"
#include "product_import.h"
#include "screens/catalogue/product_import_dialog.h"

#include <QElapsedTimer>
#include <QSaveFile>

#include <benchmark/benchmark.h>

using namespace Tillbook;
using namespace Tillbook::Bench;

namespace {

const QByteArray &catalogueCsv()
{
    static const QByteArray csv = [] {
        QList<Product> products = makeProducts(productCount());
        for (Product &product : products)
            product.id.reset(); // every row is a new product of the importing shop
        return productsCsv(products);
    }();
    return csv;
}

void importCatalogue(benchmark::State &state)
{
    qint64 accepted = 0;
    double judgeMs = 0;
    double previewMs = 0;
    double saveMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A new owner signed in to a new project: the embedded backend applies its access
        // rules to every write, as it does for the shop.
        auto owner = std::make_unique<OwnerTill>(QSize(900, 600));
        AppContext &till = *owner->till;
        const std::optional<ProjectCard> card = owner->signUpWithNewStore();
        if (!card || !QCoro::waitFor(till.loginFlow.openProject(*card))) {
            state.SkipWithError("the owner's project could not be opened");
            break;
        }
        state.ResumeTiming();

        QElapsedTimer step;
        step.start();
        const auto all = till.products.getAllProducts();
        const ProductImportReview review = reviewProductCsv(
            catalogueCsv(), all.value(),
            unitNamesForImport([&till](AppStrings key) { return till.translator.trans(key); }),
            card->project.id, till.clock);
        judgeMs += double(step.nsecsElapsed()) / 1e6;
        step.restart();
        auto *dialog = new ProductImportDialog(till, QStringLiteral("catalogue.csv"), review);
        dialog->resize(900, 600);
        owner->draw(dialog);
        previewMs += double(step.nsecsElapsed()) / 1e6;
        step.restart();
        const ProductImportOutcome outcome
            = QCoro::waitFor(importProducts(till.productService, till.products, review.accepted()));
        saveMs += double(step.nsecsElapsed()) / 1e6;
        accepted = outcome.saved;
        if (outcome.saved != outcome.total) {
            state.SkipWithError(qPrintable(outcome.failure));
            delete dialog;
            break;
        }

        state.PauseTiming();
        delete dialog;
        owner.reset();
        state.ResumeTiming();
    }
    const double runs = double(state.iterations());
    state.counters["saved_rows"] = double(accepted);
    state.counters["judge_ms"] = judgeMs / runs;
    state.counters["preview_ms"] = previewMs / runs;
    state.counters["save_ms"] = saveMs / runs;
}

void exportCatalogue(benchmark::State &state)
{
    const QList<Product> products = makeProducts(productCount());
    const QTemporaryDir folder = makeDataDirectory();
    const QString path = folder.filePath(QStringLiteral("products.csv"));
    for (auto _ : state) {
        if (!writeProductsCsv(path, products))
            state.SkipWithError("the export could not be written");
    }
    state.counters["bytes"] = double(productsCsv(products).size());
}

// The peer: the same bytes, already made, written and synced through QSaveFile.
void saveFilePeer(benchmark::State &state)
{
    const QByteArray bytes = productsCsv(makeProducts(productCount()));
    const QTemporaryDir folder = makeDataDirectory();
    const QString path = folder.filePath(QStringLiteral("peer.csv"));
    for (auto _ : state) {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            state.SkipWithError("the peer file could not be written");
    }
}

} // namespace

BENCHMARK(importCatalogue)
    ->Name("ProductImport/embedded_5000_rows")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(exportCatalogue)
    ->Name("ProductExport/5000_products")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK(saveFilePeer)
    ->Name("ProductExport/peer_qsavefile")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
