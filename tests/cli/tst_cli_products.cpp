/*
 * Checks the command-line "products export" command against a product box written through the same
 * box store the till uses. initTestCase writes a product box and a ticket box into one temporary
 * folder and closes both, so each later run reads finished files from disk. exportsTheBox sends
 * the export to standard output and to a file, then feeds the CSV back into the product import
 * review with the same product list, so any field lost or altered shows up as a changed row.
 * refusesWhatItCannotRead checks the exit code and error text for each input the command must
 * reject.
 */
#include "catalogue/product_csv.h"
#include "cli_runner.h"
#include "session/clock.h"
#include "store/box_store.h"

#include <QCoroTask>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Tillbook;
using namespace Qt::StringLiterals;

namespace {

// Dates each product at 09:00 UTC on the given day of May 2024, so the day alone sets the export
// order; the barcode is built from the id, so each product's barcode differs.
Product product(const QString &id, const QString &title, int day, bool active)
{
    Product made;
    made.id = id;
    made.title = title;
    made.unit = UnitType::kg;
    made.buyPrice = 0.1;
    made.sellPrice = 2.5;
    made.barcode = id + u"-code";
    made.isActive = active;
    made.dateTime = QDateTime(QDate(2024, 5, day), QTime(9, 0), Qt::UTC);
    return made;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, so an absent file and an empty one compare
    // equal.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestCliProducts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        BoxStore store(m_directory.path());
        // The ticket box is there so a refusal case can hand the command a box of the wrong type.
        for (const auto &[name, isProducts] :
             {std::pair(u"products"_s, true), std::pair(u"tickets"_s, false)}) {
            if (isProducts) {
                auto opening = store.openBox<Product>(name);
                QVERIFY(QCoro::waitFor(opening).isSuccess());
                QList<std::pair<BoxKey, Product>> entries;
                for (const Product &each : m_products)
                    entries.append({*each.id, each});
                auto storing = store.box<Product>(name)->putAll(std::move(entries));
                QVERIFY(QCoro::waitFor(storing).isSuccess());
            } else {
                Ticket ticket;
                ticket.id = u"T-1"_s;
                ticket.dateTime = QDateTime(QDate(2024, 5, 1), QTime(9, 0));
                auto opening = store.openBox<Ticket>(name);
                QVERIFY(QCoro::waitFor(opening).isSuccess());
                auto storing = store.box<Ticket>(name)->putAll({{ticket.id, ticket}});
                QVERIFY(QCoro::waitFor(storing).isSuccess());
            }
            // The box is closed before any command runs, so its file is complete on disk; the
            // result is not checked.
            auto closing = store.closeBox(name);
            QCoro::waitFor(closing);
        }
    }

    // The file the command writes is the one the product page reads back: every product, newest
    // first, field for field; the box is left as it was.
    void exportsTheBox_data()
    {
        QTest::addColumn<bool>("toFile");
        QTest::newRow("standard output") << false;
        QTest::newRow("--out") << true;
    }

    void exportsTheBox()
    {
        QFETCH(bool, toFile);
        const QString box = m_directory.filePath(u"products.tbox"_s);
        const QString out = m_directory.filePath(u"export.csv"_s);
        // Removed first so a file left by an earlier row cannot pass for this run's output.
        QFile::remove(out);
        const QByteArray before = readFile(box);
        QStringList arguments = {u"products"_s, u"export"_s, u"--products"_s, box};
        if (toFile)
            arguments << u"--out"_s << out;
        const CliRun run = runCli(arguments);
        QVERIFY2(run.exitCode == 0, run.err.constData());
        const QByteArray csv = toFile ? readFile(out) : run.out;
        // Standard output stays empty when --out is given and holds the CSV otherwise.
        QCOMPARE(run.out.isEmpty(), toFile);
        QCOMPARE(readFile(box), before);

        const ManualClock clock(1'700'000'000'000);
        // The CSV is reviewed against the same products it came from, so every row must come back
        // Unchanged; the titles with a comma and with quotes exercise the CSV quoting.
        const ProductImportReview review = reviewProductCsv(
            csv, m_products, unitNamesForImport([](AppStrings key) { return enumName(key); }),
            u"12345678"_s, clock);
        QVERIFY(!review.fileError);
        QStringList ids;
        for (const ProductImportRow &row : review.rows) {
            QCOMPARE(row.action, ImportAction::Unchanged);
            ids.append(*row.product.id);
        }
        // The products are listed as P-1, P-3, P-2 with days 1, 3 and 2, so this order comes from
        // the dates, newest first, not from the list order.
        QCOMPARE(ids, QStringList({u"P-3"_s, u"P-2"_s, u"P-1"_s}));
    }

    void refusesWhatItCannotRead_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("message");
        // Exit code 2 marks a missing or unreadable argument; 1 marks an input that was read but
        // could not be used, such as a ticket box or an output path that is a folder.
        QTest::newRow("no box") << QStringList {u"products"_s, u"export"_s} << 2
                                << QByteArray("--products FILE is required");
        QTest::newRow("missing file")
            << QStringList {u"products"_s, u"export"_s, u"--products"_s, u"/nowhere.tbox"_s} << 2
            << QByteArray("cannot read /nowhere.tbox");
        QTest::newRow("a ticket box") << QStringList {u"products"_s, u"export"_s, u"--products"_s,
                                                      m_directory.filePath(u"tickets.tbox"_s)}
                                      << 1 << QByteArray("is not a product");
        QTest::newRow("an output that is a folder")
            << QStringList {u"products"_s,   u"export"_s,
                            u"--products"_s, m_directory.filePath(u"products.tbox"_s),
                            u"--out"_s,      m_directory.path()}
            << 1 << m_directory.path().toUtf8();
    }

    void refusesWhatItCannotRead()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, message);
        const CliRun run = runCli(arguments);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.err.contains(message), run.err.constData());
        // A refused export writes nothing to standard output.
        QVERIFY(run.out.isEmpty());
    }

private:
    QTemporaryDir m_directory;
    // Listed out of date order, with one inactive product and titles that need CSV quoting.
    const QList<Product> m_products
        = {product(u"P-1"_s, u"Tea, green"_s, 1, true),
           product(u"P-3"_s, u"Rice \"long\""_s, 3, false), product(u"P-2"_s, u"Salt"_s, 2, true)};
};

QTEST_GUILESS_MAIN(TestCliProducts)
#include "tst_cli_products.moc"
