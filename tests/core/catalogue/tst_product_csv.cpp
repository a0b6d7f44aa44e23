/*
 * Tests the product CSV import review and the CSV export. reviewProductCsv takes the file bytes,
 * the products already stored, a unit-name table built from a text function, a project id and a
 * clock. It returns a ProductImportReview that holds either a file-level error or one verdict per
 * data row, along with the accepted products and the ignored columns. The helpers in the anonymous
 * namespace flatten a review into text, so each data-table row states its whole expected outcome
 * as three strings. ManualClock pins "now", so ids and timestamps are repeatable, and the export
 * tests read productsCsv and writeProductsCsv output back through the same reviewer.
 */
#include "catalogue/product_csv.h"
#include "catalogue/product_rules.h"
#include "session/clock.h"
#include "text/number_text.h"

#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace Tillbook;
using namespace Qt::StringLiterals;

namespace {

// Builds a product as the store already holds it, with prices 1 and 2, stock 7 and a fixed UTC
// creation time, so the update tests can check which of these values survive an import.
Product stored(const QString &id, const QString &title, const QString &barcode, bool active)
{
    Product product;
    product.id = id;
    product.title = title;
    product.unit = UnitType::piece;
    product.buyPrice = 1.0;
    product.sellPrice = 2.0;
    product.barcode = barcode;
    product.isActive = active;
    product.stock = 7.0;
    product.dateTime = QDateTime(QDate(2024, 1, 2), QTime(3, 4), Qt::UTC);
    return product;
}

// Milk holds barcode 111 and is active; Old soap holds 222 but is switched off; Bread has none.
QList<Product> shopProducts()
{
    // The ids P-1 and P-3 are the ones the id rows refer to. Bread's barcode is the text "none",
    // which is also what an imported row without a barcode ends up with, as the accepted strings
    // show.
    return {stored(u"P-1"_s, u"Milk"_s, u"111"_s, true),
            stored(u"P-2"_s, u"Old soap"_s, u"222"_s, false),
            stored(u"P-3"_s, u"Bread"_s, u"none"_s, true)};
}

// Texts are the key names, so the verdicts read the same in every language; a few units get a
// French name as the interface would give them.
QString keyText(AppStrings key)
{
    // The same function feeds unitNamesForImport and importVerdictText, so the unit rows can match
    // the French "Pièce" and "litre" while verdicts stay as plain key names.
    if (key == AppStrings::piece)
        return QStringLiteral("Pièce");
    if (key == AppStrings::liter)
        return QStringLiteral("litre");
    return enumName(key);
}

// A file-level error replaces every row line, giving for example "file Import_missing_columns:
// buyPrice, sellPrice". Otherwise each line is "row:verdict" joined by " | ", and row numbers
// count the header as row 1, so the first data row is 2.
QString summary(const ProductImportReview &review)
{
    if (review.fileError) {
        QString line = u"file " + enumName(*review.fileError);
        if (!review.fileErrorDetail.isEmpty())
            line += u": " + review.fileErrorDetail;
        return line;
    }
    QStringList lines;
    for (const ProductImportRow &row : review.rows)
        lines.append(QString::number(row.row) + u':' + importVerdictText(row, keyText));
    return lines.join(u" | ");
}

QString fieldsOf(const Product &product)
{
    return QStringList {product.title,
                        enumName(product.unit),
                        shortestDecimal(product.buyPrice),
                        shortestDecimal(product.sellPrice),
                        product.barcode,
                        product.isActive ? QStringLiteral("on") : QStringLiteral("off"),
                        product.imageUrl}
        .join(u'/');
}

// Lists only the accepted products, in file order. Rejected rows and rows judged already saved are
// absent, as the id-update row's expectation shows.
QString acceptedFields(const ProductImportReview &review)
{
    QStringList lines;
    for (const Product &product : review.accepted())
        lines.append(fieldsOf(product));
    return lines.join(u" | ");
}

// The four columns that most rows here use, comma-separated with LF line ends; the "missing
// columns" row shows buyPrice and sellPrice are demanded when absent.
const QByteArray header = "title,unit,buyPrice,sellPrice\n";
// Project id handed to every review; newIdsFollowTheRows shows the generated ids depend on it.
const QString project = QStringLiteral("12345678");

} // namespace

class TestProductCsv : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives the file bytes, the expected summary() text, the expected acceptedFields()
    // text and the ignored column names joined by commas; an empty QByteArray means no ignored
    // columns.
    void reviewsFiles_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("verdicts");
        QTest::addColumn<QByteArray>("accepted");
        QTest::addColumn<QByteArray>("ignored"); // the columns named as ignored, by commas

        QTest::newRow("comma") << header + "Tea,piece,1.5,2\n"
                               << QByteArray("2:Import_new")
                               << QByteArray("Tea/piece/1.5/2.0/none/on/") << QByteArray();
        // A semicolon header switches the separator, and then "1,5" and "2,25" read as 1.5 and
        // 2.25.
        QTest::newRow("semicolon, decimal comma")
            << QByteArray("title;unit;buyPrice;sellPrice\nTea;kg;1,5;2,25\n")
            << QByteArray("2:Import_new") << QByteArray("Tea/kg/1.5/2.25/none/on/") << QByteArray();
        // With commas as separators, a quoted "1,5" is not taken as a number, so the row fails the
        // editor's rules.
        QTest::newRow("decimal comma needs a semicolon")
            << header + "Tea,piece,\"1,5\",2\n"
            << QByteArray("2:Product_required") << QByteArray("") << QByteArray();
        // Inside quotes, a doubled quote becomes one quote and the comma and CRLF stay part of the
        // title.
        QTest::newRow("quotes, separators and line breaks in a field")
            << header + "\"Tea, \"\"green\"\"\r\nloose\",piece,1,2\n"
            << QByteArray("2:Import_new")
            << QByteArray("Tea, \"green\"\r\nloose/piece/1.0/2.0/none/on/") << QByteArray();
        QTest::newRow("byte-order mark and CRLF")
            << QByteArray("\xEF\xBB\xBF") + header + "Tea,piece,1,2\r\nCoffee,box,3,4\r\n"
            << QByteArray("2:Import_new | 3:Import_new")
            << QByteArray("Tea/piece/1.0/2.0/none/on/ | Coffee/box/3.0/4.0/none/on/")
            << QByteArray();
        // Header names match in any order and letter case; FALSE turns the product off and barcode
        // 999 is kept as given.
        QTest::newRow("header in another order and letter case")
            << QByteArray("SELLPRICE;Title;barcode;UNIT;BuyPrice;imageurl;ISACTIVE\n"
                          "2;Tea;999;meter;1;http://x/tea.png;FALSE\n")
            << QByteArray("2:Import_new")
            << QByteArray("Tea/meter/1.0/2.0/999/off/http://x/tea.png") << QByteArray();
        // Unknown names are reported in file order; stock counts as unknown because a file may not
        // set it.
        QTest::newRow("unknown columns ignored and named")
            << QByteArray("title,colour,unit,buyPrice,sellPrice,stock\nTea,red,piece,1,2,40\n")
            << QByteArray("2:Import_new") << QByteArray("Tea/piece/1.0/2.0/none/on/")
            << QByteArray("colour,stock");
        // "PIÈCE" matches "Pièce" despite the case, and both "litre" and "liter" give liter;
        // "pieces" is rejected and quoted in the verdict, while the other rows are still accepted.
        QTest::newRow("translated unit, any case")
            << header + "Tea,PIÈCE,1,2\nWater,litre,1,2\nOil,liter,1,2\nSalt,pieces,1,2\n"
            << QByteArray("2:Import_new | 3:Import_new | 4:Import_new | 5:Import_bad_unit: pieces")
            << QByteArray("Tea/piece/1.0/2.0/none/on/ | Water/liter/1.0/2.0/none/on/ | "
                          "Oil/liter/1.0/2.0/none/on/")
            << QByteArray();
        QTest::newRow("empty file") << QByteArray() << QByteArray("file Import_empty_file")
                                    << QByteArray("") << QByteArray();
        QTest::newRow("only a byte-order mark and a line end")
            << QByteArray("\xEF\xBB\xBF\r\n") << QByteArray("file Import_empty_file")
            << QByteArray("") << QByteArray();
        QTest::newRow("header only")
            << header << QByteArray("file Import_no_rows") << QByteArray("") << QByteArray();
        // The ",," line has three fields yet gets no field-count verdict, so blank rows are
        // dropped before fields are counted.
        QTest::newRow("rows of empty cells are no products")
            << header + ",,,\n,,\n"
            << QByteArray("file Import_no_rows") << QByteArray("") << QByteArray();
        // The missing names are listed with ", " while the unrecognised "price" goes to ignored
        // columns.
        QTest::newRow("missing columns")
            << QByteArray("title,unit,price\nTea,piece,2\n")
            << QByteArray("file Import_missing_columns: buyPrice, sellPrice") << QByteArray("")
            << QByteArray("price");
        // The detail is found/expected. "Coffee,piece,1,2,," passes because surplus empty fields
        // are tolerated, but a non-empty fifth field ("x") gives 5/4.
        QTest::newRow("too few and too many fields")
            << header + "Tea,piece,1\nCoffee,piece,1,2,,\nRice,piece,1,2,x\n"
            << QByteArray("2:Import_field_count: 3/4 | 3:Import_new | 4:Import_field_count: 5/4")
            << QByteArray("Coffee/piece/1.0/2.0/none/on/") << QByteArray();
        // An unclosed quote fails the whole file and names row 3, where the quote opens, so even
        // the good row 2 is not accepted.
        QTest::newRow("unterminated quote")
            << header + "Tea,piece,1,2\n\"Coffee,piece,1,2\nRice,piece,1,2\n"
            << QByteArray("file Import_unclosed_quote: 3") << QByteArray("") << QByteArray();
        QTest::newRow("stray quote inside an unquoted field is text")
            << header + "Screen 5\" wide,piece,1,2\n"
            << QByteArray("2:Import_new") << QByteArray("Screen 5\" wide/piece/1.0/2.0/none/on/")
            << QByteArray();
        // An oversized field rejects only its own row, naming the field, and reading resumes at
        // the next row.
        QTest::newRow("a 10 MB field")
            << header + QByteArray(10 * 1024 * 1024, 'x') + ",piece,1,2\nTea,piece,1,2\n"
            << QByteArray("2:Import_field_too_long: title | 3:Import_new")
            << QByteArray("Tea/piece/1.0/2.0/none/on/") << QByteArray();
        // Sell equal to buy passes, but 9.99 below 10 gives Sell_C. A blank title (a single
        // space), an empty unit, an empty, negative, infinite or "." price all give
        // Product_required.
        QTest::newRow("the editor's rules")
            << header
                + "Tea,piece,10,10\nCoffee,piece,10,9.99\n ,piece,1,2\nRice,,1,2\n"
                  "Salt,piece,,2\nSugar,piece,-1,2\nOil,piece,1,inf\nFlour,piece,.,2\n"
            << QByteArray("2:Import_new | 3:Sell_C | 4:Product_required | 5:Product_required | "
                          "6:Product_required | 7:Product_required | 8:Product_required | "
                          "9:Product_required")
            << QByteArray("Tea/piece/10.0/10.0/none/on/") << QByteArray();
        // "0" means off, "Yes" means on in any case, and anything unrecognised is rejected with
        // the value quoted.
        QTest::newRow("isActive values")
            << QByteArray("title,unit,buyPrice,sellPrice,isActive\nTea,piece,1,2,0\n"
                          "Coffee,piece,1,2,Yes\nRice,piece,1,2,maybe\n")
            << QByteArray("2:Import_new | 3:Import_new | 4:Import_bad_active: maybe")
            << QByteArray("Tea/piece/1.0/2.0/none/off/ | Coffee/piece/1.0/2.0/none/on/")
            << QByteArray();
        // 111 belongs to active Milk, so that row is refused; 222 belongs to inactive Old soap, so
        // it is free. The second 333 clashes with row 4 of the same file, while an empty barcode
        // and "none" never clash, even with Bread's stored "none".
        QTest::newRow("barcode of an active product, of an inactive one, of an earlier row")
            << QByteArray("title,unit,buyPrice,sellPrice,barcode\nSoap,piece,1,2,111\n"
                          "New soap,piece,1,2,222\nTea,piece,1,2,333\nGreen tea,piece,1,2,333\n"
                          "Plain,piece,1,2,\nPlain too,piece,1,2,none\n")
            << QByteArray(
                   "2:Duplicate_Barcode: Milk same_bar_code [111] | 3:Import_new | 4:Import_new | "
                   "5:Duplicate_Barcode: Import_row 4 (Tea) same_bar_code [333] | 6:Import_new | "
                   "7:Import_new")
            << QByteArray("New soap/piece/1.0/2.0/222/on/ | Tea/piece/1.0/2.0/333/on/ | "
                          "Plain/piece/1.0/2.0/none/on/ | Plain too/piece/1.0/2.0/none/on/")
            << QByteArray();
        QTest::newRow("an inactive row still may not take an active product's barcode")
            << QByteArray("title,unit,buyPrice,sellPrice,barcode,isActive\n"
                          "Soap,piece,1,2,111,false\n")
            << QByteArray("2:Duplicate_Barcode: Milk same_bar_code [111]") << QByteArray("")
            << QByteArray();
        // P-1 is updated and keeps its stored barcode 111 because the file has no barcode column.
        // The P-3 row equals the stored Bread, so it changes nothing, and the unknown id P-99 is
        // created as new.
        QTest::newRow("id updates, keeps what the file lacks, or changes nothing")
            << QByteArray("id,title,unit,buyPrice,sellPrice\nP-1,Fresh milk,piece,1,3\n"
                          "P-3,Bread,piece,1,2\nP-99,Jam,piece,1,2\n")
            << QByteArray("2:Import_update | 3:Import_already_saved | 4:Import_new")
            << QByteArray("Fresh milk/piece/1.0/3.0/111/on/ | Jam/piece/1.0/2.0/none/on/")
            << QByteArray();
        // Without an id, a row equal to stored Bread counts as saved, while the same title at
        // price 2.5 makes a new product.
        QTest::newRow("a row without id equal to a stored product adds nothing")
            << header + "Bread,piece,1,2\nBread,piece,1,2.5\n"
            << QByteArray("2:Import_already_saved | 3:Import_new")
            << QByteArray("Bread/piece/1.0/2.5/none/on/") << QByteArray();
        // The second change to the same id is refused and points at the first row; only the first
        // change is accepted.
        QTest::newRow("one product changed by two rows")
            << QByteArray("id,title,unit,buyPrice,sellPrice\nP-1,Milk,piece,1,3\n"
                          "P-1,Milk,piece,1,4\n")
            << QByteArray("2:Import_update | 3:Import_same_id (Import_row 2)")
            << QByteArray("Milk/piece/1.0/3.0/111/on/") << QByteArray();
        // Row 2 moves Milk from 111 to 444, freeing 111 for Cream within the same file, and it
        // also takes 444, so Butter clashes with row 2 rather than the store. An empty id cell
        // counts as no id.
        QTest::newRow("a barcode freed by an earlier row")
            << QByteArray("id,title,unit,buyPrice,sellPrice,barcode\nP-1,Milk,piece,1,2,444\n"
                          ",Cream,piece,1,2,111\n,Butter,piece,1,2,444\n")
            << QByteArray("2:Import_update | 3:Import_new | "
                          "4:Duplicate_Barcode: Import_row 2 (Milk) same_bar_code [444]")
            << QByteArray("Milk/piece/1.0/2.0/444/on/ | Cream/piece/1.0/2.0/111/on/")
            << QByteArray();
    }

    void reviewsFiles()
    {
        QFETCH(QByteArray, file);
        // A fixed instant keeps generated ids and timestamps identical on every run.
        const ManualClock clock(1'700'000'000'000);
        const ProductImportReview review
            = reviewProductCsv(file, shopProducts(), unitNamesForImport(keyText), project, clock);
        QFETCH(QByteArray, verdicts);
        QFETCH(QByteArray, accepted);
        QFETCH(QByteArray, ignored);
        // All three comparisons use UTF-8 bytes, so expectations with non-ASCII units match
        // exactly.
        QCOMPARE(summary(review).toUtf8(), verdicts);
        QCOMPARE(acceptedFields(review).toUtf8(), accepted);
        QCOMPARE(review.ignoredColumns.join(u',').toUtf8(), ignored);
    }

    // What the file does not say keeps the stored product's value; what only the till knows
    // (stock, creation time) is never taken from a file.
    void updateKeepsWhatTheFileCannotSay()
    {
        // The file changes P-1's title, unit and prices, but has no barcode column.
        const ManualClock clock(1'700'000'000'000);
        const ProductImportReview review
            = reviewProductCsv("id,title,unit,buyPrice,sellPrice\nP-1,Fresh milk,kg,1,3\n",
                               shopProducts(), unitNamesForImport(keyText), project, clock);
        QCOMPARE(review.accepted().size(), 1);
        const Product updated = review.accepted().constFirst();
        const Product before = shopProducts().constFirst();
        // Id, stock, creation time and barcode must come from the stored P-1, while updatedAt
        // takes the clock's current time.
        QCOMPARE(updated.id, before.id);
        QCOMPARE(updated.stock, before.stock);
        QCOMPARE(updated.dateTime, before.dateTime);
        QCOMPARE(updated.barcode, before.barcode);
        QCOMPARE(updated.updatedAt, clock.currentDateTimeUtc());

        // A product made from a row starts with stock 0 and a creation time equal to the clock's
        // current time.
        const ProductImportRow made = reviewProductCsv(header + "Tea,piece,1,2\n", {},
                                                       unitNamesForImport(keyText), project, clock)
                                          .rows.constFirst();
        QCOMPARE(made.product.stock, std::optional<double>(0.0));
        QCOMPARE(made.product.dateTime, clock.currentDateTimeUtc());
    }

    // Thousands of rows judged in one millisecond get distinct ids, identical rows included,
    // none an editor could make.
    void newIdsNeverCollide()
    {
        // All 3002 rows are judged at one clock instant, so id uniqueness cannot come from time.
        const ManualClock clock(1'700'000'000'000);
        QByteArray file = header;
        for (int index = 0; index < 3000; ++index)
            file += "Product " + QByteArray::number(index) + ",piece,1,2\n";
        // Two identical rows at the end still need two different ids.
        file += "Twin,piece,1,2\nTwin,piece,1,2\n";
        const ProductImportReview review
            = reviewProductCsv(file, {}, unitNamesForImport(keyText), project, clock);
        QCOMPARE(review.count(ImportAction::Create), 3002);
        // Every id must be "P-" followed by 32 lowercase hex digits; the set size of 3002 then
        // proves no two collide.
        const QRegularExpression form(u"^P-[0-9a-f]{32}$"_s);
        QSet<QString> ids;
        for (const Product &product : review.accepted()) {
            QVERIFY2(form.match(*product.id).hasMatch(), qPrintable(*product.id));
            ids.insert(*product.id);
        }
        QCOMPARE(ids.size(), 3002);
        // newProductId is what the editor generates from the same clock, and it must not coincide
        // with any imported id.
        QVERIFY(!ids.contains(newProductId(clock)));
    }

    // A row makes the same id whenever its file is judged, wherever the row stands in it, so
    // writing a batch again replaces what an earlier attempt left in the cloud.
    void newIdsFollowTheRows()
    {
        const QByteArray rows = "Tea,piece,1,2\nCoffee,box,3,4\nTea,piece,1,2\n";
        // Reviews the file against an empty store at the given project and instant, and returns
        // the accepted ids in row order.
        const auto ids = [](const QByteArray &file, const QString &projectId, qint64 now) {
            QStringList made;
            const ManualClock clock(now);
            for (const Product &product :
                 reviewProductCsv(file, {}, unitNamesForImport(keyText), projectId, clock)
                     .accepted())
                made.append(*product.id);
            return made;
        };
        const QStringList first = ids(header + rows, project, 1'700'000'000'000);
        QCOMPARE(first.size(), 3);
        // A later clock reproduces the same ids, so the time plays no part in them.
        QCOMPARE(ids(header + rows, project, 1'800'000'000'000), first);
        // A row added above, the columns in another order: the same rows, the same ids.
        const QStringList moved = ids("sellPrice,unit,title,buyPrice\n2,kg,Milk,1\n2,piece,Tea,1\n"
                                      "4,box,Coffee,3\n2,piece,Tea,1\n",
                                      project, 1'700'000'000'000);
        // The file has an extra Milk row first and its columns reordered; dropping Milk's id
        // leaves exactly the earlier list.
        QCOMPARE(moved.mid(1), first);
        // Another project id must yield ids disjoint from the first batch.
        const QStringList elsewhere = ids(header + rows, u"87654321"_s, 1'700'000'000'000);
        for (const QString &id : elsewhere)
            QVERIFY(!first.contains(id));
    }

    // The product a row made, changed since in the editor, is not made again nor changed back.
    void rowWhoseProductIsStoredIsAlreadySaved()
    {
        const ManualClock clock(1'700'000'000'000);
        const QByteArray file = header + "Tea,piece,1,2\nCoffee,box,3,4\n";
        // The products the file creates are then treated as stored, with the first one edited
        // afterwards.
        const QList<Product> made
            = reviewProductCsv(file, {}, unitNamesForImport(keyText), project, clock).accepted();
        QCOMPARE(made.size(), 2);
        Product changed = made.constFirst();
        changed.sellPrice = 2.5;
        const ProductImportReview again
            = reviewProductCsv(file, {changed}, unitNamesForImport(keyText), project, clock);
        // Tea's row regenerates the stored id, so it counts as saved even though the stored price
        // now differs.
        QCOMPARE(summary(again), u"2:Import_already_saved | 3:Import_new"_s);
        // The row carries the stored product, so the edited price 2.5 is not reverted.
        QCOMPARE(again.rows.constFirst().product.sellPrice, 2.5);
        // The only accepted product is Coffee, under the same id it got the first time.
        QCOMPARE(again.accepted().constFirst().id, made.constLast().id);
    }

    void exportsHeaderAndQuotedRows()
    {
        // The title holds a comma and quotes, and the product is inactive with a barcode and
        // image, so export quoting and every column are exercised.
        Product product = stored(u"P-7"_s, u"Tea, \"green\""_s, u"12"_s, false);
        product.unit = UnitType::liter;
        product.buyPrice = 0.1;
        product.sellPrice = 12;
        product.imageUrl = u"http://x/a.png"_s;
        // Every field is quoted, inner quotes doubled and lines end in CRLF; 12 prints as "12.0",
        // 0.1 as "0.1" and inactive as "false". Stock and times are not exported.
        QCOMPARE(productsCsv({product}),
                 QByteArray("\"id\",\"title\",\"unit\",\"buyPrice\",\"sellPrice\",\"barcode\","
                            "\"isActive\",\"imageUrl\"\r\n\"P-7\",\"Tea, \"\"green\"\"\","
                            "\"liter\",\"0.1\",\"12.0\",\"12\",\"false\",\"http://x/a.png\"\r\n"));
    }

    // Export 5,000 products and import the file into an empty store: every product comes back
    // field for field, whatever its title holds.
    void roundTrip()
    {
        // The titles cover separators, quotes, a line break, right-to-left text and surrounding
        // spaces, which must survive unchanged.
        const QStringList titles = {u"Tea"_s, u"Tea, green"_s, u"5\" screen"_s, u"Two\nlines"_s,
                                    u"شاي"_s, u"  spaced  "_s, u"semi;colon"_s, u"\"quoted\""_s};
        // Values such as 1/3 and 1e-7 check that the decimal text reads back as the same double,
        // since fieldsOf compares via shortestDecimal.
        const double prices[] = {0.0, 0.1, 1.0 / 3, 12.5, 99999.99, 1e-7};
        QList<Product> products;
        for (int index = 0; index < 5000; ++index) {
            Product product;
            product.id = u"P-" + QString::number(1'600'000'000'000 + index);
            product.title = titles[index % titles.size()] + u' ' + QString::number(index);
            // The unit cycles through the enum values 0 to 4.
            product.unit = static_cast<UnitType>(index % 5);
            product.buyPrice = prices[index % 6];
            product.sellPrice = product.buyPrice + index % 7;
            // Every third product has "none" and the rest have distinct numbers, so no row meets a
            // duplicate-barcode verdict.
            product.barcode = index % 3 ? QString::number(100000 + index) : QStringLiteral("none");
            product.isActive = index % 4 != 0;
            product.imageUrl = index % 2 ? u"https://pics/" + QString::number(index) : QString();
            products.append(product);
        }
        // The directory and the file inside it are removed when the test ends.
        QTemporaryDir folder;
        const QString path = folder.filePath(u"products.csv"_s);
        QVERIFY(writeProductsCsv(path, products));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));

        const ManualClock clock(1'700'000'000'000);
        const ProductImportReview review
            = reviewProductCsv(file.readAll(), {}, unitNamesForImport(keyText), project, clock);
        QVERIFY(!review.fileError);
        // The store is empty, so every row, including those with exported ids, must be a create.
        QCOMPARE(review.count(ImportAction::Create), 5000);
        const QList<Product> imported = review.accepted();
        for (int index = 0; index < 5000; ++index)
            QCOMPARE(fieldsOf(imported[index]), fieldsOf(products[index]));
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestProductCsv)
#include "tst_product_csv.moc"
