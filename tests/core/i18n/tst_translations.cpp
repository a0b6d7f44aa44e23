/*
 * Checks the language tables and the code that looks texts up in them. Each supported language's
 * JSON table is read straight from the languages folder and compared against the AppStrings enum
 * and against the English table. The table loaded through AppLocalizations must match that file.
 * The tests then cover how AppLocalizations resolves one key, how a Translator follows the
 * language held in a Session's LanguageController, and how translateTextMenu maps a fixed set of
 * menu texts to keys.
 */
#include "i18n/app_localizations.h"
#include "i18n/translate_text_menu.h"
#include "i18n/translator.h"
#include "session/session.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

using namespace Tillbook;

namespace {

// Returns an empty object both when the file cannot be opened and when its contents are not a JSON
// object, so callers test only isEmpty().
QJsonObject readTable(const QString &code)
{
    // TILLBOOK_LANGUAGES_DIR comes from the build; for code "fr" this reads "<dir>/fr.json".
    QFile file(QStringLiteral(TILLBOOK_LANGUAGES_DIR "/") + code + QStringLiteral(".json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // fromJson gives a null document on a parse error, and object() of that is empty.
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Texts that are the same word in the other language, or a symbol or code every language
// writes alike. Anything else equal to the English text is an untranslated copy.
const QSet<QString> &sameAsEnglish(const QString &code)
{
    // The sets are built once, on the first call, and returned by reference for every later call.
    static const QSet<QString> symbols
        = {QStringLiteral("BITCOIN"), QStringLiteral("Bluetooth"),  QStringLiteral("DH"),
           QStringLiteral("DINAR"),   QStringLiteral("DIRHAM_UAE"), QStringLiteral("EURO"),
           QStringLiteral("FRANC"),   QStringLiteral("LIRA"),       QStringLiteral("MAD"),
           QStringLiteral("NAIRA"),   QStringLiteral("POUND"),      QStringLiteral("RAND"),
           QStringLiteral("REAL"),    QStringLiteral("RIYAL"),      QStringLiteral("RUBLE"),
           QStringLiteral("RUPEE"),   QStringLiteral("Tcp_Ip"),     QStringLiteral("WON"),
           QStringLiteral("YEN"),     QStringLiteral("YUAN"),       QStringLiteral("kg"),
           QStringLiteral("Stock"),   QStringLiteral("Ticket"),     QStringLiteral("Total")};
    static const QSet<QString> french = symbols
        + QSet<QString> {QStringLiteral("DOLAR"), QStringLiteral("Logo"), QStringLiteral("PESO"),
                         QStringLiteral("Type")};
    static const QSet<QString> spanish = symbols
        + QSet<QString> {QStringLiteral("Cable"), QStringLiteral("Error"), QStringLiteral("NO")};
    // Arabic allows only Tcp_Ip: currency names and words such as Stock or Total must be written
    // in Arabic letters.
    static const QSet<QString> arabic = {QStringLiteral("Tcp_Ip")};
    if (code == QLatin1StringView("fr"))
        return french;
    if (code == QLatin1StringView("es"))
        return spanish;
    // Any code other than "fr" and "es" gets this set, not only "ar".
    return arabic;
}

} // namespace

class TestTranslations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tablesHoldEveryKey_data();
    void tablesHoldEveryKey();
    void tablesAreTranslated_data();
    void tablesAreTranslated();
    void lookupRules();
    void transFollowsLanguage();
    void languageController();
    void fixedTexts_data();
    void fixedTexts();
};

void TestTranslations::tablesHoldEveryKey_data()
{
    QTest::addColumn<QString>("code");
    // One data row per supported language, named by its code, so a failure names the table.
    for (const QString &code : AppLocalizations::supportedLanguages())
        QTest::newRow(qPrintable(code)) << code;
}

void TestTranslations::tablesHoldEveryKey()
{
    QFETCH(QString, code);
    const QJsonObject table = readTable(code);
    // An empty object means the file is missing, unreadable or not a JSON object; readTable does
    // not say which.
    QVERIFY2(!table.isEmpty(), "the table is missing or not a JSON object");
    const QStringList keys = enumNames<AppStrings>();
    // Pins the enum's size: adding or removing a string fails here until the count and every table
    // are updated together.
    QCOMPARE(keys.size(), 251);
    for (const QString &key : keys) {
        const QJsonValue text = table.value(key);
        // A value made only of spaces counts as missing, and so does a number or null stored under
        // the key.
        QVERIFY2(text.isString() && !text.toString().trimmed().isEmpty(),
                 qPrintable(code + u": " + key));
    }
    // Every enum key was found above, so an equal size means the table has no extra keys.
    QCOMPARE(table.size(), keys.size()); // nothing unknown either

    // The table the program loads from its resources is the same one.
    const auto loaded = AppLocalizations::load(code);
    QVERIFY(loaded);
    // One key is enough to show that the resource copy and the file on disk are the same table.
    QCOMPARE(loaded->t(AppStrings::Low_stock, std::nullopt),
             table.value(QStringLiteral("Low_stock")).toString());
}

void TestTranslations::tablesAreTranslated_data()
{
    QTest::addColumn<QString>("code");
    QTest::newRow("ar") << QStringLiteral("ar");
    QTest::newRow("fr") << QStringLiteral("fr");
    QTest::newRow("es") << QStringLiteral("es");
}

void TestTranslations::tablesAreTranslated()
{
    QFETCH(QString, code);
    const QJsonObject english = readTable(QStringLiteral("en"));
    const QJsonObject table = readTable(code);
    QStringList copied;
    for (const QString &key : enumNames<AppStrings>()) {
        // Equal values are flagged unless the key is listed for this language. A key missing from
        // both tables also compares equal, because two undefined values match.
        if (table.value(key) == english.value(key) && !sameAsEnglish(code).contains(key))
            copied.append(key);
    }
    QVERIFY2(copied.isEmpty(), qPrintable(u"copied from English: " + copied.join(u", ")));
    if (code == QLatin1StringView("ar")) {
        // Arabic texts are written in Arabic letters.
        const QString text = table.value(QStringLiteral("Sale")).toString();
        // Only the first character of one text is checked, as a sign the table was not filled in
        // another script.
        QVERIFY(!text.isEmpty() && text.at(0).script() == QChar::Script_Arabic);
    }
}

void TestTranslations::lookupRules()
{
    // "xx" is no real language: fromJson takes any code and builds the table from the given text
    // alone.
    const auto table = AppLocalizations::fromJson(
        QStringLiteral("xx"),
        R"({"Low_stock": "Low", "DH": "generic", "MAD": "dirham", "Id": 7, "Data": null})");
    QVERIFY(table);
    // A missing key shows its own name, never an empty text.
    QCOMPARE(table->t(AppStrings::Stock, std::nullopt), QStringLiteral("Stock"));
    QCOMPARE(table->t(AppStrings::Low_stock, std::nullopt), QStringLiteral("Low"));
    // The currency label follows the project.
    QCOMPARE(table->t(AppStrings::DH, ProjectCurrency::MAD), QStringLiteral("dirham"));
    // With EURO as the project currency the lookup goes to the EURO key. That key is absent from
    // this table, so its own name comes back.
    QCOMPARE(table->t(AppStrings::DH, ProjectCurrency::EURO), QStringLiteral("EURO"));
    // Without a project currency, DH shows its own entry.
    QCOMPARE(table->t(AppStrings::DH, std::nullopt), QStringLiteral("generic"));
    // Non-text values are kept as their text form.
    QCOMPARE(table->t(AppStrings::Id, std::nullopt), QStringLiteral("7"));
    QCOMPARE(table->t(AppStrings::Data, std::nullopt), QStringLiteral("null"));

    QString error;
    // A valid JSON document whose top level is an array is refused, and the reason is written to
    // error.
    QVERIFY(!AppLocalizations::fromJson(QStringLiteral("xx"), "[1, 2]", &error));
    QVERIFY(!error.isEmpty());
    // No de.json table exists, so loading fails and the error names the file it looked for.
    QVERIFY(!AppLocalizations::load(QStringLiteral("de"), &error));
    QVERIFY(error.contains(QStringLiteral("de.json")));
}

void TestTranslations::transFollowsLanguage()
{
    Session session;
    // The translator keeps the session and reads its current language at each call, so later
    // changes need no new translator.
    Translator translator(session);
    // The tables must be loaded before trans() is called.
    QVERIFY(translator.loadLoginTrans());
    const auto english = AppLocalizations::load(QStringLiteral("en"));
    const auto french = AppLocalizations::load(QStringLiteral("fr"));
    QVERIFY(english && french);

    QCOMPARE(translator.trans(AppStrings::Sale), english->t(AppStrings::Sale, std::nullopt));
    // Changing the language on the session alone is enough for the next trans() to use French.
    session.languageController.changeLanguage(QStringLiteral("fr"));
    QCOMPARE(translator.trans(AppStrings::Sale), french->t(AppStrings::Sale, std::nullopt));
    // A language the program does not offer shows English.
    session.languageController.changeLanguage(QStringLiteral("none"));
    // "none", the stored default for no chosen language, resolves to English.
    QCOMPARE(translator.effectiveLanguage(), QStringLiteral("en"));
    QCOMPARE(translator.trans(AppStrings::Sale), english->t(AppStrings::Sale, std::nullopt));

    // DH shows the project's currency label; the fallback table does not substitute.
    Project project;
    project.projectCurrency = ProjectCurrency::MAD;
    session.currentProject = project;
    // DH looks up the key named by the project currency, here "MAD".
    QCOMPARE(translator.trans(AppStrings::DH), english->text(QStringLiteral("MAD")));
    // fallback() takes the English table and leaves DH unchanged, whatever the project currency.
    QCOMPARE(translator.fallback(AppStrings::DH), english->text(QStringLiteral("DH")));
}

void TestTranslations::languageController()
{
    LanguageController controller;
    // A new controller starts in English before any language is chosen.
    QCOMPARE(controller.currentLocale.value(), QStringLiteral("en"));
    QVERIFY(!controller.isArabic());
    // Counts each changed() emission of currentLocale from here on.
    QSignalSpy spy(&controller.currentLocale, &NotifierSignals::changed);
    controller.changeLanguage(QStringLiteral("ar"));
    QVERIFY(controller.isArabic());
    controller.changeLanguage(QStringLiteral("ar")); // same value: nobody is told
    // Only the first change to "ar" emitted; setting the same value again emitted nothing.
    QCOMPARE(spy.size(), 1);
}

void TestTranslations::fixedTexts_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key"); // empty: shown unchanged
    for (const QString &language : {QStringLiteral("en"), QStringLiteral("ar")}) {
        // The shown text and the table key can differ: "Sale" is looked up under "SALE".
        QTest::addRow("%s Sale", qPrintable(language))
            << language << QStringLiteral("Sale") << QStringLiteral("SALE");
        QTest::addRow("%s Buy", qPrintable(language))
            << language << QStringLiteral("Buy") << QStringLiteral("BUY");
        QTest::addRow("%s last7Days", qPrintable(language))
            << language << QStringLiteral("last7Days") << QStringLiteral("last7Days");
        QTest::addRow("%s kg", qPrintable(language))
            << language << QStringLiteral("kg") << QStringLiteral("kg");
        QTest::addRow("%s EURO", qPrintable(language))
            << language << QStringLiteral("EURO") << QStringLiteral("EURO");
        QTest::addRow("%s Tcp_Ip", qPrintable(language))
            << language << QStringLiteral("Tcp_Ip") << QStringLiteral("Tcp_Ip");
        QTest::addRow("%s cashier name", qPrintable(language))
            << language << QStringLiteral("Fatima") << QString();
        // Matching is case sensitive, so "sale" is not the fixed text "Sale".
        QTest::addRow("%s lower-case sale", qPrintable(language))
            << language << QStringLiteral("sale") << QString();
        // DH is a table key, but translateTextMenu does not treat it as a fixed text and returns
        // it unchanged.
        QTest::addRow("%s DH is no fixed text", qPrintable(language))
            << language << QStringLiteral("DH") << QString();
    }
}

void TestTranslations::fixedTexts()
{
    QFETCH(QString, language);
    QFETCH(QString, text);
    QFETCH(QString, key);
    Session session;
    // The language is set before the Translator is built, so the test does not depend on the
    // translator noticing a change.
    session.languageController.changeLanguage(language);
    Translator translator(session);
    const auto table = AppLocalizations::load(language);
    QVERIFY(table);
    // An empty key means the text must come back as given; otherwise the expected value is the
    // table's text for that key.
    const QString expected = key.isEmpty() ? text : table->text(key);
    QCOMPARE(translateTextMenu(text, translator), expected);
    // In English several fixed texts equal their translation, so only Arabic proves that a lookup
    // really happened.
    if (!key.isEmpty() && language == QLatin1StringView("ar"))
        QVERIFY(expected != text); // really translated
}

QTEST_GUILESS_MAIN(TestTranslations)
#include "tst_translations.moc"
