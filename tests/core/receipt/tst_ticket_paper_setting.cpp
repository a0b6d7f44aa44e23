/*
 * Tests the receipt paper setting as stored text and as a preference. Reading is lenient toward
 * odd values of known keys but refuses malformed structure. Writing must keep a fixed JSON layout,
 * and both JSON and map forms must round-trip. Loading and saving go through PreferencesStore,
 * with saving updating the program-wide value even when the write fails. Loading also drops
 * pictures that do not fit the paper. The remaining tests cover the print-by-total rule and MIME
 * types derived from file names.
 */
#include "prefs/preference_keys.h"
#include "prefs/preferences_store.h"
#include "receipt/ticket_paper_setting.h"
#include "receipt_test_support.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Tillbook;

// These declarations let QTest::addColumn and QFETCH carry these types as data-driven test
// columns.
Q_DECLARE_METATYPE(Tillbook::TicketPaperSetting)
Q_DECLARE_METATYPE(Tillbook::TicketSize)

namespace {

// The setting a stored record reads as when it lacks every key: unlike the first-run values,
// the paper is 58 mm.
TicketPaperSetting missingKeyDefaults()
{
    // Every other field is left at the value a default-constructed TicketPaperSetting has.
    TicketPaperSetting setting;
    setting.ticketSize = TicketSize::mm58;
    return setting;
}

// Sets a non-default value in almost every field, so comparisons notice a field that is lost. The
// logo bytes need the explicit length 7 to keep their zero byte. The otherData value holds quotes
// and a non-ASCII letter, so JSON escaping is exercised.
TicketPaperSetting fullSetting()
{
    TicketPaperSetting setting;
    setting.ticketSize = TicketSize::mm58;
    setting.printingIsEnabled = false;
    setting.priceConditionIsActive = true;
    setting.price = 12.25;
    setting.logoImageIsActive = true;
    // The explicit length 7 keeps the embedded zero byte, which would otherwise end the literal.
    setting.logoImageBytes = QByteArray("\x89PNG\0\xff\x10", 7); // binary, with a zero byte
    setting.logoImageExtension = QStringLiteral("image/png");
    setting.storeNameImageIsActive = true; // active with no image: allowed
    setting.thankImageBytes = QByteArray("GIF89a");
    setting.thankImageExtension = QStringLiteral("image/gif");
    setting.otherData = {{QStringLiteral("Tel"), QStringLiteral("+212 600")},
                         {QStringLiteral("Adresse"), QStringLiteral("Rue \"Église\" 3")}};
    return setting;
}

} // namespace

class TestTicketPaperSetting : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstRunDefaults();
    void reading_data();
    void reading();
    void refusesWhatWasNeverWritten_data();
    void refusesWhatWasNeverWritten();
    void jsonText();
    void roundTrip();
    void cashDrawerKeyOnlyWhenOn_data();
    void cashDrawerKeyOnlyWhenOn();
    void saveSetsProgramWideValueFirst();
    void printsTicketOfTotal_data();
    void printsTicketOfTotal();
    void mimeTypeFromFileName_data();
    void mimeTypeFromFileName();
    void unfitImagesRefusedAtLoad_data();
    void unfitImagesRefusedAtLoad();
};

void TestTicketPaperSetting::firstRunDefaults()
{
    // The temporary folder starts empty, so no preferences file exists and load must fall back to
    // first-run values rather than fail.
    QTemporaryDir folder;
    PreferencesStore store(folder.filePath(QStringLiteral("preferences.json")));
    const Expected<TicketPaperSetting> loaded = TicketPaperSettingPrefs::load(store);
    QVERIFY2(loaded.ok(), qPrintable(loaded.error()));
    QCOMPARE(loaded->ticketSize, TicketSize::mm80);
    QVERIFY(loaded->printingIsEnabled);
    QVERIFY(!loaded->priceConditionIsActive);
    QCOMPARE(loaded->price, 0.0);
    QVERIFY(!loaded->logoImageIsActive && !loaded->storeNameImageIsActive
            && !loaded->thankImageIsActive);
    // Image bytes and extensions are optional and must be unset, not merely empty.
    QVERIFY(!loaded->logoImageBytes && !loaded->storeNameImageBytes && !loaded->thankImageBytes);
    QVERIFY(!loaded->logoImageExtension && !loaded->storeNameImageExtension
            && !loaded->thankImageExtension);
    QVERIFY(loaded->otherData.isEmpty());
}

void TestTicketPaperSetting::reading_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<TicketPaperSetting>("expected");

    const TicketPaperSetting defaults = missingKeyDefaults();
    // An unknown, wrongly cased or non-text ticket size, like a null for any key, reads as the
    // missing-key defaults instead of failing.
    QTest::newRow("empty object") << QStringLiteral("{}") << defaults;
    QTest::newRow("only an unknown size")
        << QStringLiteral(R"({"ticketSize":"mm100"})") << defaults;
    QTest::newRow("size names are case-sensitive")
        << QStringLiteral(R"({"ticketSize":"MM80"})") << defaults;
    QTest::newRow("size that is not a text") << QStringLiteral(R"({"ticketSize":80})") << defaults;
    QTest::newRow("every key null") << QStringLiteral(
        R"({"ticketSize":null,"printingIsEnabled":null,"priceConditionIsActive":null,)"
        R"("price":null,"logoImageIsActive":null,"logoImageBytes":null,)"
        R"("logoImageExtension":null,"otherData":null})")
                                    << defaults;

    TicketPaperSetting wide = defaults;
    wide.ticketSize = TicketSize::mm80;
    QTest::newRow("80 mm") << QStringLiteral(R"({"ticketSize":"mm80"})") << wide;

    const auto withPrice = [&](double price) {
        TicketPaperSetting setting = defaults;
        setting.price = price;
        return setting;
    };
    QTest::newRow("price as decimal text")
        << QStringLiteral(R"({"price":"12.5"})") << withPrice(12.5);
    // Price text is parsed as a number. Text that is not a number, a boolean, or text giving NaN
    // or an infinity all read as 0.
    QTest::newRow("price text without a number")
        << QStringLiteral(R"({"price":"twelve"})") << withPrice(0);
    QTest::newRow("price as integer") << QStringLiteral(R"({"price":30})") << withPrice(30);
    QTest::newRow("price as real") << QStringLiteral(R"({"price":99.99})") << withPrice(99.99);
    QTest::newRow("price as bool") << QStringLiteral(R"({"price":true})") << withPrice(0);
    // Lenient, yet never a number that is not finite.
    QTest::newRow("price text NaN") << QStringLiteral(R"({"price":"NaN"})") << withPrice(0);
    QTest::newRow("price text inf") << QStringLiteral(R"({"price":"-inf"})") << withPrice(0);

    TicketPaperSetting flags = defaults;
    flags.printingIsEnabled = false;
    flags.thankImageIsActive = true;
    QTest::newRow("flags") << QStringLiteral(
        R"({"printingIsEnabled":false,"thankImageIsActive":true})")
                           << flags;

    TicketPaperSetting drawer = defaults;
    drawer.openCashDrawer = true;
    QTest::newRow("cash drawer on") << QStringLiteral(R"({"openCashDrawer":true})") << drawer;

    TicketPaperSetting images = defaults;
    images.logoImageBytes = QByteArray("ab");
    // Empty Base64 text gives present but empty bytes, which differ from the unset value that null
    // or a missing key gives.
    images.storeNameImageBytes = QByteArray();
    images.storeNameImageExtension = QStringLiteral("image/png");
    QTest::newRow("images: Base64 and empty text")
        << QStringLiteral(R"({"logoImageBytes":"YWI=","storeNameImageBytes":"",)"
                          R"("storeNameImageExtension":"image/png"})")
        << images;

    // An element with no key or a null key is kept, with an empty QString as its key.
    TicketPaperSetting keyless = defaults;
    keyless.otherData = {{QString(), QStringLiteral("only a value")},
                         {QString(), QStringLiteral("null key")},
                         {QStringLiteral("k"), QStringLiteral("v")}};
    QTest::newRow("otherData element without key")
        << QStringLiteral(R"({"otherData":[{"value":"only a value"},)"
                          R"({"key":null,"value":"null key"},{"key":"k","value":"v"}]})")
        << keyless;
}

void TestTicketPaperSetting::reading()
{
    QFETCH(QString, json);
    QFETCH(TicketPaperSetting, expected);
    const Expected<TicketPaperSetting> read = TicketPaperSetting::fromJson(json);
    QVERIFY2(read.ok(), qPrintable(read.error()));
    // The whole setting is compared, so a reading that changes any other field also fails.
    QCOMPARE(*read, expected);
}

void TestTicketPaperSetting::refusesWhatWasNeverWritten_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("messagePart");
    // These inputs are structurally wrong, not just odd values. The error must name the offending
    // part, such as the key or the word JSON.
    QTest::newRow("not JSON") << QStringLiteral("{\"ticketSize\":") << QStringLiteral("JSON");
    QTest::newRow("an array") << QStringLiteral("[]") << QStringLiteral("object");
    QTest::newRow("a number") << QStringLiteral("42") << QStringLiteral("JSON");
    QTest::newRow("value not a text")
        << QStringLiteral(R"({"otherData":[{"key":"a","value":3}]})") << QStringLiteral("value");
    QTest::newRow("value missing")
        << QStringLiteral(R"({"otherData":[{"key":"a"}]})") << QStringLiteral("value");
    QTest::newRow("key not a text")
        << QStringLiteral(R"({"otherData":[{"key":1,"value":"v"}]})") << QStringLiteral("key");
    QTest::newRow("element not an object")
        << QStringLiteral(R"({"otherData":["a : b"]})") << QStringLiteral("otherData");
    QTest::newRow("otherData not a list")
        << QStringLiteral(R"({"otherData":{"key":"a","value":"b"}})")
        << QStringLiteral("otherData");
    QTest::newRow("flag as text") << QStringLiteral(R"({"printingIsEnabled":"yes"})")
                                  << QStringLiteral("printingIsEnabled");
    QTest::newRow("drawer flag as text")
        << QStringLiteral(R"({"openCashDrawer":"yes"})") << QStringLiteral("openCashDrawer");
    QTest::newRow("image not Base64")
        << QStringLiteral(R"({"thankImageBytes":"***"})") << QStringLiteral("thankImageBytes");
    QTest::newRow("image not a text")
        << QStringLiteral(R"({"logoImageBytes":[1,2]})") << QStringLiteral("logoImageBytes");
}

void TestTicketPaperSetting::refusesWhatWasNeverWritten()
{
    QFETCH(QString, json);
    QFETCH(QString, messagePart);
    const Expected<TicketPaperSetting> read = TicketPaperSetting::fromJson(json);
    QVERIFY(!read.ok());
    QVERIFY2(read.error().contains(messagePart), qPrintable(read.error()));

    // Loading hands the same failure to start-up instead of inventing a setting.
    QTemporaryDir folder;
    PreferencesStore store(folder.filePath(QStringLiteral("preferences.json")));
    // The same text is stored as the raw preference so load meets exactly what fromJson refused.
    QVERIFY(store.setString(PreferenceKeys::ticketPaperSetting, json));
    const Expected<TicketPaperSetting> loaded = TicketPaperSettingPrefs::load(store);
    QVERIFY(!loaded.ok());
    // Load must pass on fromJson's message unchanged, not rewrite or replace it.
    QCOMPARE(loaded.error(), read.error());
}

void TestTicketPaperSetting::jsonText()
{
    // Field order and a fraction part on the price, as the stored text has always had them.
    QCOMPARE(TicketPaperSetting().toJson(),
             QStringLiteral(
                 R"({"ticketSize":"mm80","printingIsEnabled":true,"priceConditionIsActive":false,)"
                 R"("price":0.0,"logoImageIsActive":false,"logoImageBytes":null,)"
                 R"("logoImageExtension":null,"storeNameImageIsActive":false,)"
                 R"("storeNameImageBytes":null,"storeNameImageExtension":null,)"
                 R"("thankImageIsActive":false,"thankImageBytes":null,)"
                 R"("thankImageExtension":null,"otherData":[]})"));

    const QString full = fullSetting().toJson();
    // A price with a fraction is written as is, and binary logo bytes are written as Base64.
    QVERIFY2(full.contains(QStringLiteral(R"("price":12.25,)")), qPrintable(full));
    QVERIFY2(full.contains(QStringLiteral(R"("logoImageBytes":"iVBORwD/EA==",)")),
             qPrintable(full));
    QVERIFY2(full.contains(QStringLiteral(R"("storeNameImageBytes":null,)")), qPrintable(full));
    // Inner quotes must be escaped and the accented letter kept. Pairs must keep their order, Tel
    // before Adresse.
    const QString otherData = QStringLiteral("\"otherData\":[{\"key\":\"Tel\",\"value\":"
                                             "\"+212 600\"},{\"key\":\"Adresse\",\"value\":"
                                             "\"Rue \\\"Église\\\" 3\"}]");
    QVERIFY2(full.contains(otherData), qPrintable(full));

    const QVariantMap map = fullSetting().toMap();
    // The map holds 14 keys while openCashDrawer is off.
    QCOMPARE(map.size(), 14);
    QCOMPARE(map.value(QStringLiteral("ticketSize")), QVariant(QStringLiteral("mm58")));
    const QVariant logoBase64 = map.value(QStringLiteral("logoImageBytes"));
    QCOMPARE(logoBase64, QVariant(QStringLiteral("iVBORwD/EA==")));
    // An unset optional becomes a null QVariant in the map, matching null in the JSON.
    QVERIFY(map.value(QStringLiteral("storeNameImageBytes")).isNull());
    QVERIFY(map.value(QStringLiteral("storeNameImageExtension")).isNull());
    QCOMPARE(map.value(QStringLiteral("otherData")).toList().first().toMap(),
             QVariantMap({{QStringLiteral("key"), QStringLiteral("Tel")},
                          {QStringLiteral("value"), QStringLiteral("+212 600")}}));
}

void TestTicketPaperSetting::roundTrip()
{
    const TicketPaperSetting setting = fullSetting();
    const Expected<TicketPaperSetting> fromJson = TicketPaperSetting::fromJson(setting.toJson());
    QVERIFY2(fromJson.ok(), qPrintable(fromJson.error()));
    // Needs equality on TicketPaperSetting that covers every field. Binary bytes, the
    // active-but-empty store name image, and escaped text must all come back unchanged.
    QCOMPARE(*fromJson, setting);
    const Expected<TicketPaperSetting> fromMap = TicketPaperSetting::fromMap(setting.toMap());
    QVERIFY2(fromMap.ok(), qPrintable(fromMap.error()));
    QCOMPARE(*fromMap, setting);
}

void TestTicketPaperSetting::cashDrawerKeyOnlyWhenOn_data()
{
    QTest::addColumn<bool>("drawer");
    QTest::newRow("off") << false;
    QTest::newRow("on") << true;
}

void TestTicketPaperSetting::cashDrawerKeyOnlyWhenOn()
{
    // Switched off, the stored text is what it was before the drawer existed.
    QFETCH(bool, drawer);
    TicketPaperSetting setting = fullSetting();
    setting.openCashDrawer = drawer;
    TicketPaperSetting without = setting;
    without.openCashDrawer = false;
    const QString json = setting.toJson();
    QString expected = without.toJson();
    // With the drawer on, the only difference is this pair inserted just before the closing brace.
    // A map gains one key, giving 15 instead of 14.
    if (drawer)
        expected.insert(expected.size() - 1, QStringLiteral(R"(,"openCashDrawer":true)"));
    QCOMPARE(json, expected);
    QCOMPARE(setting.toMap().size(), drawer ? 15 : 14);
    QCOMPARE(setting.toMap().value(QStringLiteral("openCashDrawer")).toBool(), drawer);
    const Expected<TicketPaperSetting> read = TicketPaperSetting::fromJson(json);
    QVERIFY2(read.ok(), qPrintable(read.error()));
    QCOMPARE(*read, setting);
    // The map form must round-trip the drawer flag as well.
    QCOMPARE(*TicketPaperSetting::fromMap(setting.toMap()), setting);
}

void TestTicketPaperSetting::saveSetsProgramWideValueFirst()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("preferences.json"));
    TicketPaperSetting programWide;
    {
        PreferencesStore store(path);
        QVERIFY(TicketPaperSettingPrefs::save(fullSetting(), store, programWide));
        // Save fills the program-wide value as well as writing to the store.
        QCOMPARE(programWide, fullSetting());
    }
    PreferencesStore reopened(path);
    const Expected<TicketPaperSetting> loaded = TicketPaperSettingPrefs::load(reopened);
    QVERIFY2(loaded.ok(), qPrintable(loaded.error()));
    QCOMPARE(*loaded, fullSetting());

    // The dialog saves the program-wide record itself.
    programWide.otherData.append({QStringLiteral("Fax"), QStringLiteral("none")});
    // The same object is passed as both the value to save and the program-wide output. Saving it
    // must still store the appended pair, giving the two original entries plus one, for 3.
    QVERIFY(TicketPaperSettingPrefs::save(programWide, reopened, programWide));
    QCOMPARE(TicketPaperSettingPrefs::load(reopened)->otherData.size(), 3);

    // A write that fails still leaves the new value in force for this run.
    QFile blocker(folder.filePath(QStringLiteral("not-a-folder")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    PreferencesStore unwritable(folder.filePath(QStringLiteral("not-a-folder/preferences.json")));
    TicketPaperSetting current;
    QVERIFY(!TicketPaperSettingPrefs::save(fullSetting(), unwritable, current));
    QVERIFY(!unwritable.lastError().isEmpty());
    // Even though save returned false and the store reports an error, current already holds the
    // new setting.
    QCOMPARE(current, fullSetting());
}

void TestTicketPaperSetting::printsTicketOfTotal_data()
{
    QTest::addColumn<bool>("printingIsEnabled");
    QTest::addColumn<bool>("priceConditionIsActive");
    QTest::addColumn<double>("total");
    QTest::addColumn<bool>("printed");
    // The threshold is strict. A total equal to the price of 100 prints nothing, while 100.01
    // prints.
    QTest::newRow("total equal to the threshold") << true << true << 100.0 << false;
    QTest::newRow("total just above") << true << true << 100.01 << true;
    QTest::newRow("total below") << true << true << 20.0 << false;
    // With the condition off, any total prints. With printing off, nothing prints even for a large
    // total.
    QTest::newRow("condition off") << true << false << 20.0 << true;
    QTest::newRow("printing off") << false << false << 500.0 << false;
}

void TestTicketPaperSetting::printsTicketOfTotal()
{
    QFETCH(bool, printingIsEnabled);
    QFETCH(bool, priceConditionIsActive);
    QFETCH(double, total);
    QFETCH(bool, printed);
    TicketPaperSetting setting;
    setting.printingIsEnabled = printingIsEnabled;
    setting.priceConditionIsActive = priceConditionIsActive;
    setting.price = 100;
    QCOMPARE(setting.printsTicketOfTotal(total), printed);
}

void TestTicketPaperSetting::mimeTypeFromFileName_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("mimeType");
    QTest::newRow("jpg") << QStringLiteral("logo.jpg") << QStringLiteral("image/jpeg");
    QTest::newRow("jpeg") << QStringLiteral("logo.jpeg") << QStringLiteral("image/jpeg");
    QTest::newRow("png") << QStringLiteral("a.b.png") << QStringLiteral("image/png");
    QTest::newRow("gif") << QStringLiteral("thanks.gif") << QStringLiteral("image/gif");
    // The extension match is case-sensitive, and the text after the last dot decides. So "a.b.png"
    // gives PNG, while "LOGO.JPG" and unknown extensions fall back to application/octet-stream.
    QTest::newRow("upper case") << QStringLiteral("LOGO.JPG")
                                << QStringLiteral("application/octet-stream");
    QTest::newRow("other") << QStringLiteral("logo.bmp")
                           << QStringLiteral("application/octet-stream");
}

void TestTicketPaperSetting::mimeTypeFromFileName()
{
    QFETCH(QString, fileName);
    QFETCH(QString, mimeType);
    QCOMPARE(imageMimeTypeForFileName(fileName), mimeType);
}

void TestTicketPaperSetting::unfitImagesRefusedAtLoad_data()
{
    QTest::addColumn<TicketSize>("paper");
    QTest::addColumn<QByteArray>("picture");
    // An empty reason means the picture must survive loading. Otherwise the reason text must
    // contain the given part.
    QTest::addColumn<QString>("reasonPart"); // empty: the picture is kept

    // One bit per pixel keeps even the huge picture small in memory and on disk.
    const auto png = [](int width, int height) {
        // One bit per pixel keeps even the 8000 x 4000 picture small.
        QImage image(width, height, QImage::Format_Mono);
        image.fill(0);
        return ReceiptTest::imageFile(image, "PNG");
    };
    // Only the header of a GIF says how large it is: the picture is never decoded.
    const auto gifHeader = [](int width, int height) {
        return ReceiptTest::gifFile(width, height, {qRgb(0, 0, 0)}, {0});
    };
    QTest::newRow("8000 x 4000 on 80 mm")
        << TicketSize::mm80 << png(8000, 4000) << QStringLiteral("8000 x 4000 pixels");
    QTest::newRow("header claims 60000 x 60000")
        << TicketSize::mm80 << gifHeader(60000, 60000) << QStringLiteral("60000 x 60000");
    // Width limits are inclusive. For 80 mm, 558 dots pass and 559 fail; for 58 mm, 372 pass and
    // 373 fail.
    QTest::newRow("one dot wider than 80 mm")
        << TicketSize::mm80 << png(559, 10) << QStringLiteral("at most 558");
    QTest::newRow("as wide as 80 mm") << TicketSize::mm80 << png(558, 10) << QString();
    QTest::newRow("one dot wider than 58 mm")
        << TicketSize::mm58 << png(373, 10) << QStringLiteral("at most 372");
    QTest::newRow("as wide as 58 mm") << TicketSize::mm58 << png(372, 10) << QString();
    // The message quotes the picture's size, so 2001 is one past maximumReceiptImageHeight. The
    // height limit is inclusive, as the next row shows.
    QTest::newRow("too tall") << TicketSize::mm80 << png(300, maximumReceiptImageHeight + 1)
                              << QStringLiteral("300 x 2001");
    QTest::newRow("tallest taken")
        << TicketSize::mm80 << png(300, maximumReceiptImageHeight) << QString();
    // A valid 10 x 10 PNG padded with maximumReceiptImageFileBytes zero bytes must exceed the
    // file-size limit.
    QTest::newRow("file too large")
        << TicketSize::mm80 << png(10, 10) + QByteArray(maximumReceiptImageFileBytes, '\0')
        << QStringLiteral("bytes");
}

void TestTicketPaperSetting::unfitImagesRefusedAtLoad()
{
    QFETCH(TicketSize, paper);
    QFETCH(QByteArray, picture);
    QFETCH(QString, reasonPart);
    TicketPaperSetting setting = fullSetting();
    setting.ticketSize = paper;
    setting.storeNameImageBytes = picture;
    setting.storeNameImageExtension = QStringLiteral("image/png");

    QTemporaryDir folder;
    PreferencesStore store(folder.filePath(QStringLiteral("preferences.json")));
    TicketPaperSetting programWide;
    // Saving accepts the unfit picture. The check happens only when loading.
    QVERIFY(TicketPaperSettingPrefs::save(setting, store, programWide));
    QList<RefusedReceiptImage> refused;
    // Load still succeeds and reports each dropped picture through the optional refused list.
    const Expected<TicketPaperSetting> loaded = TicketPaperSettingPrefs::load(store, &refused);
    QVERIFY2(loaded.ok(), qPrintable(loaded.error()));

    TicketPaperSetting expected = setting;
    if (reasonPart.isEmpty()) {
        QVERIFY(refused.isEmpty());
    } else {
        // Only the picture goes; its slot is off; everything else stands.
        QCOMPARE(refused.size(), 1);
        QCOMPARE(refused.first().slot, TicketImageType::storeName);
        QVERIFY2(refused.first().reason.contains(reasonPart), qPrintable(refused.first().reason));
        expected.storeNameImageIsActive = false;
        expected.storeNameImageBytes.reset();
        expected.storeNameImageExtension.reset();
    }
    QCOMPARE(*loaded, expected);
    // receiptImageProblem must agree with load, returning a reason exactly when load dropped the
    // picture.
    QCOMPARE(receiptImageProblem(picture, paper).has_value(), !reasonPart.isEmpty());
}

// Generates a main() without a GUI application, which is enough for these tests since no image is
// shown.
QTEST_GUILESS_MAIN(TestTicketPaperSetting)
#include "tst_ticket_paper_setting.moc"
