/*
 * Imports CSV product catalogues against the cloud backend under test, breaks the import part way,
 * and checks how many products reached the cloud, the local box store and the session. Each test
 * starts from a fresh temporary folder set up in init(): preferences, boxes and a ProductStore for
 * one project, and a ProductService whose writes pass through a ProbeStore so a test can make
 * write answers vanish. A CSV is first reviewed against the products already in the local store,
 * and then the accepted rows are imported. cloudTitles() reads the cloud directly and
 * synchronise() runs the till's download, so each step can compare the three places.
 */
#include "catalogue/product_csv.h"
#include "cloud_path.h"
#include "cloud_test_support.h"
#include "i18n/translator.h"
#include "memory_credential_store.h"
#include "prefs/app_preferences.h"
#include "prefs/preferences_store.h"
#include "product_import.h"
#include "product_service.h"
#include "session/clock.h"
#include "session/session.h"
#include "store/box_store.h"
#include "store/product_store.h"
#include "store/user_boxes.h"

#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace Tillbook;
using namespace Qt::StringLiterals;

namespace {

// Eight-digit project id used for the session's current project, the box prefix and the cloud
// product path that cloudTitles() lists.
const QString projectId = QStringLiteral("12345678");

// Blocks until the coroutine finishes and returns its value, so each test reads like sequential
// code while the event loop keeps running underneath.
template<typename T>
T run(QCoro::Task<T> &&task)
{
    return QCoro::waitFor(task);
}

// Builds a header plus `rows` products whose titles and barcodes all differ. For example, row 3 is
// "Product 3,piece,1.5,2,500003". Because of this, counting distinct cloud titles exposes any
// product written twice. Zero rows gives the header alone.
QByteArray catalogue(int rows)
{
    QByteArray file = "title,unit,buyPrice,sellPrice,barcode\n";
    for (int index = 0; index < rows; ++index) {
        file += "Product " + QByteArray::number(index) + ",piece,1.5,2,"
            + QByteArray::number(500000 + index) + '\n';
    }
    return file;
}

} // namespace

// Imports a catalogue through the cloud backend under test (the embedded one, or the Firebase
// emulators): batches go to the cloud first and only then to the local store.
class TestProductImportBatches : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // A new folder for every test keeps preferences, boxes and backend data from one test out
        // of the next.
        m_folder = std::make_unique<QTemporaryDir>();
        m_backend = makeBackendUnderTest(m_folder->path());
        m_session = std::make_unique<Session>();
        m_store = std::make_unique<PreferencesStore>(m_folder->filePath(u"preferences.json"_s));
        m_preferences = std::make_unique<AppPreferences>(*m_store, m_credentials, *m_session);
        m_translator = std::make_unique<Translator>(*m_session);
        QVERIFY(m_translator->loadLoginTrans());
        m_boxes = std::make_unique<BoxStore>(m_folder->filePath(u"boxes"_s));
        m_products = std::make_unique<ProductStore>(*m_boxes, *m_store, *m_session);
        // The service writes through the probe rather than straight to the backend's documents, so
        // loseWriteAnswers can drop answers while the writes still land. cloudTitles() reads past
        // the probe.
        m_probe = std::make_unique<ProbeStore>(m_backend->documents());
        m_service
            = std::make_unique<ProductService>(CloudBackend {*m_probe, m_backend->connection()},
                                               *m_session, *m_preferences, *m_translator);
        Project project;
        project.id = projectId;
        m_session->currentProject = project;
        // openUserBoxes is given the session's box prefix, so the prefix has to be set first. A
        // failure here stops the test in init.
        m_session->boxPrefix = u"uid_" + projectId;
        QVERIFY(run(openUserBoxes(*m_boxes, m_session->boxPrefix)).isSuccess());
    }

    void cleanup()
    {
        // Each object is released before the ones it refers to: the service before the probe, the
        // product store before the boxes, and the backend before the folder whose path it was
        // given.
        m_service.reset();
        m_probe.reset();
        m_products.reset();
        m_boxes.reset();
        m_backend.reset();
        m_folder.reset();
    }

    // 1,200 rows are three batches. The right to write is taken away after the first one: the
    // second is refused, nothing after it is tried, the account is exact, and importing the same
    // file again completes the rest without writing anything twice.
    void refusedBatchThenImportAgain()
    {
        // 1200 rows against an empty store, so the review marks every row as a creation.
        const QByteArray file = catalogue(1200);
        const ProductImportReview first = review(file);
        QCOMPARE(first.count(ImportAction::Create), 1200);

        QList<qsizetype> progress;
        // The progress callback runs after each saved batch with the running count. Turning the
        // rules on in it right after the first batch means only one entry, 500, can ever be
        // recorded.
        const ProductImportOutcome broken = run(importProducts(
            *m_service, *m_products, first.accepted(), [&](qsizetype saved, qsizetype) {
                progress.append(saved);
                m_backend->setRulesApply(true); // signed out: every later write is refused
            }));
        QCOMPARE(progress, QList<qsizetype>({500}));
        QCOMPARE(broken.saved, 500);
        QCOMPARE(broken.total, 1200);
        QVERIFY(!broken.cancelled);
        QVERIFY(!broken.failure.isEmpty());
        // Writes are allowed again before the checks and the second import that follow.
        m_backend->setRulesApply(false);
        // Cloud, local store and session all hold exactly the first 500, which is what the second
        // review must recognise.
        QCOMPARE(cloudTitles().size(), 500);
        QCOMPARE(m_products->getAllProducts()->size(), 500);
        QCOMPARE(m_session->allProducts.size(), 500);

        // The review compares against the local store, so the 500 stored rows come back Unchanged
        // and only the other 700 are accepted, as creations.
        const ProductImportReview again = review(file);
        QCOMPARE(again.count(ImportAction::Unchanged), 500);
        QCOMPARE(again.count(ImportAction::Create), 700);
        const ProductImportOutcome rest
            = run(importProducts(*m_service, *m_products, again.accepted()));
        QCOMPARE(rest.saved, 700);
        QVERIFY(rest.failure.isEmpty());

        const QStringList titles = cloudTitles();
        QCOMPARE(titles.size(), 1200);
        // Turning the list into a set catches duplicates: 1200 titles with 1200 distinct values
        // means no row was written twice.
        QCOMPARE(QSet<QString>(titles.begin(), titles.end()).size(), 1200);
        QCOMPARE(m_products->getAllProducts()->size(), 1200);
        QCOMPARE(m_session->products.size(), 1200);
    }

    // Runs the test twice: once re-importing straight after the lost answer, once re-importing
    // after a download has fetched what the cloud took.
    void answerLostAfterTheCloudTookABatch_data()
    {
        QTest::addColumn<bool>("synchronisedBetween");
        QTest::newRow("imported again at once") << false;
        QTest::newRow("synchronised, then imported again") << true;
    }

    // The connection is cut after the cloud committed the second batch: the till counts it
    // unsaved. Importing the same file again, before or after the till's next synchronisation,
    // replaces those documents instead of adding them twice, and the synchronisation after
    // brings nothing twice either.
    void answerLostAfterTheCloudTookABatch()
    {
        QFETCH(bool, synchronisedBetween);
        QVERIFY(synchronise()); // as the till does once a project opens
        const QByteArray file = catalogue(1200);
        const ProductImportOutcome broken = run(
            importProducts(*m_service, *m_products, review(file).accepted(),
                           [this](qsizetype, qsizetype) { m_probe->loseWriteAnswers = true; }));
        // Answers are restored before anything else goes through the probe.
        m_probe->loseWriteAnswers = false;
        QCOMPARE(broken.saved, 500);
        QVERIFY(!broken.failure.isEmpty());
        // The cloud holds two batches, 1000 products, while the local store holds 500. The
        // re-import has to close that gap.
        QCOMPARE(cloudTitles().size(), 1000);
        QCOMPARE(m_products->getAllProducts()->size(), 500);

        if (synchronisedBetween) {
            QVERIFY(synchronise());
            // The download brings the 500 committed but unacknowledged products into the local
            // store.
            QCOMPARE(m_products->getAllProducts()->size(), 1000);
        }
        const ProductImportReview again = review(file);
        // Worked numbers: without the synchronisation 500 rows are known and 700 are created
        // again; with it, 1000 are known and 200 are created.
        const int known = synchronisedBetween ? 1000 : 500;
        QCOMPARE(again.count(ImportAction::Unchanged), known);
        QCOMPARE(again.count(ImportAction::Create), 1200 - known);
        const ProductImportOutcome rest
            = run(importProducts(*m_service, *m_products, again.accepted()));
        QVERIFY2(rest.failure.isEmpty(), qPrintable(rest.failure));
        QCOMPARE(rest.saved, 1200 - known);

        // If the re-created rows 500 to 999 were added instead of replacing, the cloud would hold
        // 1000 + 700 = 1700 documents rather than the 1200 checked below.
        QVERIFY(synchronise());
        const QStringList titles = cloudTitles();
        QCOMPARE(titles.size(), 1200);
        // A last incremental download must not bring any replaced document into the local store a
        // second time.
        QCOMPARE(QSet<QString>(titles.begin(), titles.end()).size(), 1200);
        QSet<QString> localTitles;
        for (const Product &product : m_products->getAllProducts().value())
            localTitles.insert(product.title);
        QCOMPARE(m_products->getAllProducts()->size(), 1200);
        QCOMPARE(localTitles.size(), 1200);
        QCOMPARE(m_session->allProducts.size(), 1200);
    }

    void cancelStopsBetweenBatches()
    {
        // 30 rows with the batch size of 10 given as the last argument below make three batches.
        const ProductImportReview file = review(catalogue(30));
        int asked = 0;
        const ProductImportOutcome outcome = run(importProducts(
            *m_service, *m_products, file.accepted(), {}, [&asked] { return asked++ == 2; }, 10));
        QVERIFY(outcome.cancelled);
        QCOMPARE(outcome.saved, 20);
        // After cancelling, cloud and local store agree on the 20 saved rows.
        QCOMPARE(cloudTitles().size(), 20);
        QCOMPARE(m_products->getAllProducts()->size(), 20);
    }

    // An update row replaces the stored product under its own id, in the cloud and here.
    void updateKeepsTheId()
    {
        QCOMPARE(
            run(importProducts(*m_service, *m_products, review(catalogue(2)).accepted())).saved, 2);
        // The id given to the first stored product goes into a CSV with an id column, which the
        // review turns into an Update instead of a Create.
        const QString id = *m_products->getAllProducts()->constFirst().id;
        const ProductImportReview change
            = review("id,title,unit,buyPrice,sellPrice\n" + id.toUtf8() + ",Renamed,kg,1,9\n");
        QCOMPARE(change.count(ImportAction::Update), 1);
        QCOMPARE(run(importProducts(*m_service, *m_products, change.accepted())).saved, 1);
        QVERIFY(cloudTitles().contains(u"Renamed"_s));
        // Still two documents in the cloud and locally: the row replaced one product under its id
        // instead of adding a third.
        QCOMPARE(cloudTitles().size(), 2);
        QCOMPARE(m_products->getAllProducts()->size(), 2);
    }

private:
    // Reviews the CSV against whatever the local store holds right now, with unit names from the
    // loaded translations. The same file therefore reviews differently as imports and downloads
    // fill the store.
    ProductImportReview review(const QByteArray &file)
    {
        return reviewProductCsv(
            file, m_products->getAllProducts().value(),
            unitNamesForImport([this](AppStrings key) { return m_translator->trans(key); }),
            projectId, m_clock);
    }

    // The till's product download: everything the first time, then what changed since the last.
    bool synchronise()
    {
        ProductStore &products = *m_products;
        // Every downloaded list goes into the local store through addOrUpdateProducts. The product
        // counts after the last download depend on it not duplicating products already present.
        ProductService::Receiver store = [&products](QList<Product> received) {
            return products.addOrUpdateProducts(std::move(received));
        };
        // The stored product cut-off for this box prefix picks the branch: with none yet,
        // everything is downloaded; otherwise only products newer than the cut-off.
        const auto cutOff = m_preferences->getLastDownloadTimeProduct(m_session->boxPrefix);
        const Result downloaded = cutOff ? run(m_service->getNewProductsCloud(*cutOff, store))
                                         : run(m_service->getAllProductsCloud(store));
        // A failed download is logged with its message and returned as false, so the caller's
        // QVERIFY fails with the reason in the log.
        if (downloaded.code != 0)
            qWarning("download failed: %s", qPrintable(downloaded.message));
        return downloaded.code == 0;
    }

    QStringList cloudTitles()
    {
        // Lists the project's product collection on the backend's own document store, past the
        // probe, so dropped answers never hide what the cloud holds.
        const auto listed
            = run(m_backend->documents().listDocuments(*CloudPath::products(projectId)));
        QStringList titles;
        // A failed listing returns an empty list, which makes every size check after it fail.
        if (!listed) {
            qWarning("listing failed: %s", qPrintable(listed.error()));
            return titles;
        }
        for (const Document &document : listed->documents)
            titles.append(document.fields.value(u"title"_s).toString());
        return titles;
    }

    // Clock handed to every review.
    SystemClock m_clock;
    // Held by value and declared before m_preferences, so it is built before, and destroyed after,
    // the preferences that refer to it.
    MemoryCredentialStore m_credentials;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<BackendUnderTest> m_backend;
    std::unique_ptr<Session> m_session;
    std::unique_ptr<PreferencesStore> m_store;
    std::unique_ptr<AppPreferences> m_preferences;
    std::unique_ptr<Translator> m_translator;
    std::unique_ptr<BoxStore> m_boxes;
    std::unique_ptr<ProductStore> m_products;
    std::unique_ptr<ProbeStore> m_probe;
    std::unique_ptr<ProductService> m_service;
};

// Runs the tests without a GUI application; the moc include supplies the meta-object code for the
// test slots.
QTEST_GUILESS_MAIN(TestProductImportBatches)
#include "tst_product_import_batches.moc"
