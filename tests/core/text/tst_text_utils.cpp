/*
 * Checks pure text and colour helpers: shortening titles by length and word count, Latin-to-Arabic
 * transliteration, the per-line summary of a ticket's items with column padding and optional unit
 * translation, and the colours picked for rows and products.
 */
#include "text/latin_to_arabic.h"
#include "text/short_title.h"
#include "text/ticket_summary.h"
#include "theme/row_colors.h"

#include <QTest>

using namespace Tillbook;

namespace {

Ticket ticketWith(QList<TicketItem> items)
{
    Ticket ticket;
    ticket.id = QStringLiteral("T-1");
    ticket.items = std::move(items);
    return ticket;
}

// Every item belongs to product P-1; the braces take product id, unit, title, price and quantity
// in that order.
TicketItem line(const QString &title, double quantity, const QString &unit, double price)
{
    return TicketItem {QStringLiteral("P-1"), unit, title, price, quantity};
}

} // namespace

class TestTextUtils : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shortTitle_data();
    void shortTitle();
    void transliteration_data();
    void transliteration();
    void ticketSummary_data();
    void ticketSummary();
    void rowColors();
};

void TestTextUtils::shortTitle_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<int>("maxWords");
    QTest::addColumn<QString>("expected");
    // Runs of blanks and tabs collapse to single spaces and the ends are trimmed.
    QTest::newRow("extra spaces") << QStringLiteral("  Ali \t  Corner  ") << 12 << 3
                                  << QStringLiteral("Ali Corner");
    // A single word longer than maxLength is cut to its first 12 letters and "..." is added.
    QTest::newRow("20-letter word")
        << QStringLiteral("Abcdefghijklmnopqrst") << 12 << 3 << QStringLiteral("Abcdefghijkl...");
    // Words beyond maxWords are dropped without an ellipsis.
    QTest::newRow("words limited")
        << QStringLiteral("one two three four") << 30 << 3 << QStringLiteral("one two three");
    QTest::newRow("exactly max length")
        << QStringLiteral("Twelve chars") << 12 << 3 << QStringLiteral("Twelve chars");
    QTest::newRow("empty") << QString() << 12 << 3 << QString();
}

void TestTextUtils::shortTitle()
{
    QFETCH(QString, text);
    QFETCH(int, maxLength);
    QFETCH(int, maxWords);
    QFETCH(QString, expected);
    QCOMPARE(smartShortTitle(text, maxLength, maxWords), expected);
}

void TestTextUtils::transliteration_data()
{
    QTest::addColumn<QString>("latin");
    QTest::addColumn<QString>("arabic");
    QTest::newRow("Shop") << QStringLiteral("Shop") << QStringLiteral("\u0634\u0648\u0628");
    QTest::newRow("Box") << QStringLiteral("Box") << QStringLiteral("\u0628\u0648\u0643\u0633");
    // Digits, spaces and hyphens pass through unchanged.
    QTest::newRow("digits and spaces")
        << QStringLiteral("a 12-b") << QStringLiteral("\u0627 12-\u0628");
    // "tion" goes before "th"/"sh"; "ch" gives two letters.
    QTest::newRow("Station") << QStringLiteral("Station")
                             << QStringLiteral("\u0633\u062A\u0627\u0634\u0646");
    QTest::newRow("Chai") << QStringLiteral("Chai") << QStringLiteral("\u062A\u0634\u0627\u064A");
    // Text already in Arabic script, and accented Latin letters, come back as they are.
    QTest::newRow("already Arabic")
        << QStringLiteral("\u062D\u0644\u064A\u0628") << QStringLiteral("\u062D\u0644\u064A\u0628");
    QTest::newRow("accented letter kept") << QStringLiteral("\u00E9") << QStringLiteral("\u00E9");
}

void TestTextUtils::transliteration()
{
    QFETCH(QString, latin);
    QFETCH(QString, arabic);
    QCOMPARE(latinToArabic(latin), arabic);
}

void TestTextUtils::ticketSummary_data()
{
    QTest::addColumn<Ticket>("ticket");
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("small");
    QTest::addColumn<QString>("expected");
    const Ticket tomatoes
        = ticketWith({line(QStringLiteral("Tomatoes"), 2, QStringLiteral("kg"), 3.5)});
    // The title column is 12 wide plus a space ("Tomatoes" + 5 spaces), quantity and unit are
    // padded to 8 ("2.0 kg" + 2 spaces), and the price is right-aligned to 6 with two decimals.
    QTest::newRow("wide") << tomatoes << QStringLiteral("en") << false
                          << QStringLiteral("- Tomatoes     x 2.0 kg  |   3.50 DH");
    // On a small screen the title column is 7 wide, so "Tomatoes" becomes six letters and a dot.
    QTest::newRow("small screen") << tomatoes << QStringLiteral("en") << true
                                  << QStringLiteral("- Tomato. x 2.0 kg  |   3.50 DH");
    // Only this row passes the unit through translateUnit, shown by the brackets, and the title
    // comes out in Arabic script.
    QTest::newRow("arabic") << tomatoes << QStringLiteral("ar") << false
                            << QStringLiteral("- \u062A\u0648\u0645\u0627\u062A\u0648\u064A\u0633"
                                              "     x 2.0 [kg] |   3.50 DH");
    QTest::newRow("no lines") << ticketWith({}) << QStringLiteral("en") << false << QString();
    // A title over 12 characters keeps 11 and gains a dot, the 7-character price 1234.57 needs no
    // padding, 0.125 rounds to 0.13, and lines are joined by a newline with none at the end.
    QTest::newRow("two lines, long title, wide price")
        << ticketWith({line(QStringLiteral("Orange juice from Valencia"), 0.5,
                            QStringLiteral("liter"), 1234.567),
                       line(QStringLiteral("Box"), 12, QStringLiteral("box"), 0.125)})
        << QStringLiteral("en") << false
        << QStringLiteral("- Orange juic. x 0.5 liter | 1234.57 DH\n"
                          "- Box          x 12.0 box |   0.13 DH");
}

void TestTextUtils::ticketSummary()
{
    QFETCH(Ticket, ticket);
    QFETCH(QString, language);
    QFETCH(bool, small);
    QFETCH(QString, expected);
    TicketSummaryOptions options;
    options.languageCode = language;
    options.isSmallScreen = small;
    options.currencyLabel = QStringLiteral("DH");
    // The brackets show in the expected text whether a unit went through this callback.
    options.translateUnit = [](const QString &unit) -> QString {
        return u'[' + unit + u']';
    };
    QCOMPARE(formatTicketsProductInfo(ticket, options), expected);
}

void TestTextUtils::rowColors()
{
    QCOMPARE(generateColor(0, true), AppColors::scaffoldBackgroundColor());
    QCOMPARE(generateColor(1, true), AppColors::accentCanvasColor());
    QCOMPARE(generateColor(2, false), AppColors::redColor());
    // At the same index, generateColorProduct gives accent or red by its flag alone.
    QCOMPARE(generateColorProduct(3, true), AppColors::accentCanvasColor());
    QCOMPARE(generateColorProduct(3, false), AppColors::redColor());
    Product product;
    // A default product gets the accent colour; marking it inactive turns the same index red.
    QCOMPARE(generateColorSellBy(1, product), AppColors::accentCanvasColor());
    product.isActive = false;
    QCOMPARE(generateColorSellBy(1, product), AppColors::redColor());
    // The two themes differ.
    QCOMPARE(AppColors::redColor().pick(true), QColor(0x93, 0x0D, 0x1E));
    QCOMPARE(AppColors::redColor().pick(false), QColor(0xF4, 0x50, 0x50));
    // The accent colour picked with true is not fully opaque.
    QCOMPARE(AppColors::accent().pick(true).alpha(), 0xEE);
}

QTEST_GUILESS_MAIN(TestTextUtils)
#include "tst_text_utils.moc"
