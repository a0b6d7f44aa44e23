/*
 * Checks the ESC/POS bytes that the receipt builder produces for tickets, summaries and test
 * pages, mostly against sequences written out by hand from the layout rules. Most tests build a
 * Ticket and a TicketPaperSetting with the shared support helpers and run buildTicketBytes through
 * the local build wrapper, which adds the 3 x 1 signature PNG. Each test then compares whole byte
 * arrays or searches for one fragment. printedTexts pulls the printable text runs out of a stream,
 * so content can be checked without spelling out every command. Two tests switch the process time
 * zone through ManualClock before building and reset it right after, and the golden test compares
 * against a hex fixture kept beside this source.
 */
#include "receipt/escpos_generator.h"
#include "receipt/receipt_builder.h"
#include "receipt_test_support.h"
#include "session/clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace Tillbook;
using namespace Tillbook::ReceiptTest;

// These declarations let QTest data columns and QFETCH carry the project's setting, image slot,
// extra-line and operation types by value.
Q_DECLARE_METATYPE(Tillbook::TicketPaperSetting)
Q_DECLARE_METATYPE(Tillbook::TicketImageType)
Q_DECLARE_METATYPE(Tillbook::OtherDataItem)
Q_DECLARE_METATYPE(Tillbook::OperationType)

namespace {

// Hex digits with spaces for readability; text parts are added as plain strings.
QByteArray hex(const char *digits)
{
    // fromHex skips characters that are not hex digits, so the spaces between pairs are ignored:
    // hex("1b 40") gives the two bytes 0x1b 0x40.
    return QByteArray::fromHex(digits);
}

QByteArray dashes(int count)
{
    // A separator line is one dash per character of the line: 42 on 58 mm paper and 64 on 80 mm,
    // as the heading test's data rows state.
    return QByteArray(count, '-');
}

TicketPaperSetting paper(TicketSize size)
{
    // Only the paper size is set; every other field keeps what a default-constructed setting
    // holds.
    TicketPaperSetting setting;
    setting.ticketSize = size;
    return setting;
}

QByteArray build(const Ticket &ticket, const TicketPaperSetting &setting,
                 ProjectCurrency currency = ProjectCurrency::DOLAR)
{
    // Every receipt built here carries the 3 x 1 signature, which is why expected streams end with
    // its raster header 01 00 01 00 and the data byte a0.
    const Expected<QByteArray> bytes
        = buildTicketBytes(ticket, setting, currency, tinySignaturePng());
    // A failed build logs its error and returns an empty array, so a byte comparison fails with
    // the reason in the log instead of dereferencing an empty Expected.
    if (!bytes)
        qWarning("build failed: %s", qPrintable(bytes.error()));
    return bytes ? *bytes : QByteArray();
}

// The texts the receipt prints, in order: what follows each FS . up to the next command or
// line feed. An image gives an empty text and its raster data is skipped.
QStringList printedTexts(const QByteArray &bytes)
{
    QStringList texts;
    qsizetype at = 0;
    // The search starts again after whatever was consumed, so raster bytes that happen to contain
    // 1c 2e are never read as a new text.
    while ((at = bytes.indexOf(QByteArray("\x1c\x2e", 2), at)) >= 0) {
        at += 2;
        // A GS v 0 header right after FS . marks an image; its next two 16-bit little-endian
        // fields are bytes per row and rows, 01 00 01 00 for the one-byte signature.
        if (bytes.mid(at, 4) == hex("1d 76 30 00")) {
            const auto byte = [&](qsizetype index) {
                return int(uchar(bytes.at(index)));
            };
            const int bytesPerRow = byte(at + 4) | byte(at + 5) << 8;
            const int rows = byte(at + 6) | byte(at + 7) << 8;
            // Skipping the 8 header bytes and the raster keeps image data out of the texts: for
            // the signature that is 8 + 1 x 1 = 9 bytes.
            at += 8 + qsizetype(bytesPerRow) * rows;
            texts.append(QString());
            continue;
        }
        qsizetype end = at;
        // A text ends at the next ESC, GS or line feed, or at the end of the stream, so a left
        // column followed by a position command ends there just like a line.
        while (end < bytes.size() && !QByteArray("\x1b\x1d\n", 3).contains(bytes.at(end)))
            ++end;
        // Each byte maps back to one character, matching the single-byte Latin-1 output that the
        // encoding tests expect, such as e9 for é.
        texts.append(QString::fromLatin1(bytes.mid(at, end - at)));
        at = end;
    }
    return texts;
}

QString dumpOnFailure(const QByteArray &bytes)
{
    // Spaced hex pairs can be read directly against the hex literals in the tests.
    return QString::fromLatin1(bytes.toHex(' '));
}

// Next to this source file.
QString fixturePath()
{
    // __FILE__ holds the source path the compiler was given, so the fixture is looked up beside
    // this source rather than in the build directory.
    return QFileInfo(QStringLiteral(__FILE__))
        .dir()
        .filePath(QStringLiteral("golden_receipt_80mm.hex"));
}

// Hex digits; lines starting with '#' are comments.
QByteArray readHexFixture(const QString &path)
{
    QFile file(path);
    // A missing file yields an empty array, which never equals a non-empty receipt, so the golden
    // test fails instead of passing on nothing.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QByteArray digits;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        // Comment lines are dropped whole and the rest are joined, so a hex pair may even be split
        // across two lines.
        if (!line.startsWith('#'))
            digits += line;
    }
    return QByteArray::fromHex(digits);
}

} // namespace

// Each private slot is one test case; a slot ending in _data fills the table that QFETCH reads in
// the slot of the same name, which then runs once per row.
class TestReceiptBuilder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ticketWithoutLines();
    void headingRowAndSeparators_data();
    void headingRowAndSeparators();
    void continuationRow();
    void columnWidthsMustFillTheLine_data();
    void columnWidthsMustFillTheLine();
    void titles_data();
    void titles();
    void numberTexts_data();
    void numberTexts();
    void extraLines();
    void controlCharactersNeverReachThePrinter_data();
    void controlCharactersNeverReachThePrinter();
    void textEncoding_data();
    void textEncoding();
    void dateInLocalTime();
    void noImagesStartsWithTicketNumber();
    void imageSlots_data();
    void imageSlots();
    void headImagesShareTheCentring();
    void slotsWithoutPrintableImage();
    void failures_data();
    void failures();
    void signatureAsset();
    void testPage();
    void summaryReceipt_data();
    void summaryReceipt();
    void goldenReceipt();
    void cashDrawerPulse_data();
    void cashDrawerPulse();
};

void TestReceiptBuilder::ticketWithoutLines()
{
    // Every byte written out from the layout rules, with a 3 x 1 signature.
    const QByteArray expected = hex("1b 40") + hex("1b 64 02") + hex("1b 24 00 00 1b 4d 01 1c 2e")
        + "#ID : T-1" + "\n" + hex("1b 24 00 00 1c 2e") + "Date : 05-03-2024 14:07" + "\n"
        + hex("1b 24 00 00 1c 2e") + dashes(42) + "\n" + hex("1b 24 00 00 1b 45 01 1c 2e")
        + "Qty x PU" + hex("1b 24 42 01 1b 61 32 1c 2e") + "Price" + "\n" + hex("1b 64 02")
        + hex("1b 64 02")
        // "0 DOLAR" is 7 characters: 366 - 7 x 372 / 42 = 304
        + hex("1b 24 00 00 1b 61 30 1c 2e") + "Total" + hex("1b 24 30 01 1b 61 32 1c 2e")
        + "0 DOLAR" + "\n" + hex("1b 64 02")
        + hex("1b 61 31 1b 45 00 1c 2e 1d 76 30 00 01 00 01 00 a0")
        + hex("0a 0a 0a 0a 0a 1d 56 30");
    // On 58 mm paper the line is 366 dots for 42 characters of 372/42 dots; the total value starts
    // at 304 = 0x0130, written low byte first as 30 01, and the heading's Price sits at 322 =
    // 0x0142, written 42 01.
    const QByteArray bytes = build(ticketWith({}, 0), paper(TicketSize::mm58));
    QVERIFY2(bytes == expected, qPrintable(dumpOnFailure(bytes)));
}

void TestReceiptBuilder::headingRowAndSeparators_data()
{
    QTest::addColumn<TicketSize>("size");
    QTest::addColumn<QByteArray>("pricePosition");
    QTest::addColumn<int>("dashCount");
    // 366 - 5 x 372/42 = 321.7 gives 322; 552 - 5 x 558/64 = 508.4 gives 508.
    QTest::newRow("58 mm") << TicketSize::mm58 << hex("42 01") << 42;
    // Positions are little-endian 16-bit values: 322 = 0x0142 gives 42 01, and 508 = 0x01fc gives
    // fc 01.
    QTest::newRow("80 mm") << TicketSize::mm80 << hex("fc 01") << 64;
}

void TestReceiptBuilder::headingRowAndSeparators()
{
    QFETCH(TicketSize, size);
    QFETCH(QByteArray, pricePosition);
    QFETCH(int, dashCount);
    const QByteArray bytes
        = build(ticketWith({ticketItem(QStringLiteral("Milk"), 1, 2)}, 2), paper(size));

    // The fragment fixes the order date line, full-width separator, bold heading row, then the
    // feed after the heading.
    const QByteArray dateSeparatorAndHeading = "Date : 05-03-2024 14:07\n"
        + hex("1b 24 00 00 1c 2e") + dashes(dashCount) + "\n" + hex("1b 24 00 00 1b 45 01 1c 2e")
        + "Qty x PU" + hex("1b 24") + pricePosition + hex("1b 61 32 1c 2e") + "Price\n"
        + hex("1b 64 02");
    QVERIFY2(bytes.contains(dateSeparatorAndHeading), qPrintable(dumpOnFailure(bytes)));

    // The separator after the date and the one after the line, both as wide as font B's line.
    const QStringList texts = printedTexts(bytes);
    const QString separator(dashCount, QLatin1Char('-'));
    // Exactly two texts are the full separator and only two texts contain a double dash, so no
    // shorter or third separator appears anywhere.
    QCOMPARE(texts.count(separator), 2);
    QCOMPARE(texts.filter(QStringLiteral("--")).size(), 2);
}

void TestReceiptBuilder::continuationRow()
{
    // "12.25 x 12345678901234568" is 25 characters; the left column holds 20 on 58 mm paper.
    const Ticket ticket
        = ticketWith({ticketItem(QStringLiteral("Big"), 12.25, 12345678901234568.0)}, 1);
    const QByteArray bytes = build(ticket, paper(TicketSize::mm58));
    // Line total 151234566540123456 (18 characters): 366 - 18 x 372/42 = 206.6 gives 207.
    // The continuation line's empty right column sits at its right end, 366.
    const QByteArray firstLine = "Big\n" + hex("1b 24 00 00 1b 45 00 1c 2e")
        + "12.25 x 123456789012" + hex("1b 24 cf 00 1b 61 32 1c 2e") + "151234566540123456\n";
    // The continuation row keeps the two-column layout: the left part in left alignment, then an
    // empty right column positioned at 366 = 0x016e, before the separator after the item.
    const QByteArray expected = firstLine + hex("1b 24 00 00 1b 61 30 1c 2e") + "34568"
        + hex("1b 24 6e 01 1b 61 32 1c 2e") + "\n" + hex("1b 24 00 00 1b 61 30 1c 2e") + dashes(42)
        + "\n";
    QVERIFY2(bytes.contains(expected), qPrintable(dumpOnFailure(bytes)));
}

void TestReceiptBuilder::columnWidthsMustFillTheLine_data()
{
    QTest::addColumn<QList<int>>("widths");
    QTest::addColumn<QString>("message");
    QTest::newRow("11 units") << QList<int> {6, 5}
                              << QStringLiteral("Total columns width must be equal to 12");
    QTest::newRow("13 units") << QList<int> {6, 7}
                              << QStringLiteral("Total columns width must be equal to 12");
    // A zero width is refused with its own message even though 12 + 0 adds up to 12, so the range
    // check is separate from the sum check.
    QTest::newRow("empty column") << QList<int> {12, 0}
                                  << QStringLiteral("A column width must be between 1 and 12");
}

void TestReceiptBuilder::columnWidthsMustFillTheLine()
{
    QFETCH(QList<int>, widths);
    QFETCH(QString, message);
    // The generator is used directly: row checks the widths itself, without building any receipt.
    EscPosGenerator generator(TicketSize::mm80);
    QList<PosColumn> columns;
    for (const int width : widths)
        columns.append({QStringLiteral("x"), width, {}});
    // Every column carries the same one-letter text, so only the widths differ between rows.
    const Expected<QByteArray> row = generator.row(columns);
    QVERIFY(!row.ok());
    QCOMPARE(row.error(), message);
}

void TestReceiptBuilder::titles_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("printed");
    // Arabic letters go through a transliteration table; a letter the table lacks, like the final
    // one in the fourth row, is dropped.
    QTest::newRow("Arabic letters") << QStringLiteral("حليب") << QStringLiteral("hlyb");
    QTest::newRow("two-letter transliterations")
        << QStringLiteral("ثخذشغ") << QStringLiteral("thkhdhshgh");
    QTest::newRow("Latin and Arabic")
        << QStringLiteral("Lait حليب 1L") << QStringLiteral("Lait hlyb 1L");
    QTest::newRow("letter outside the table removed")
        << QStringLiteral("سلة") << QStringLiteral("sl");
    QTest::newRow("only characters outside ASCII and the table")
        << QStringLiteral("日本 €") << QString();
    // Unlike EscPosGenerator::encode, titles drop accented Latin-1 letters too; removing é leaves
    // a leading space, which is trimmed, so "é Café" prints as Caf.
    QTest::newRow("accented letters removed") << QStringLiteral("é Café") << QStringLiteral("Caf");
    QTest::newRow("runs of whitespace")
        << QStringLiteral("  Coca \t\n  Cola\r\n") << QStringLiteral("Coca Cola");
    // In titles the no-break space is dropped like other non-ASCII characters, while encode turns
    // it into a space.
    QTest::newRow("no-break space removed, not a space")
        << QStringLiteral("1\u00a0kg") << QStringLiteral("1kg");
    // Printer commands hidden in a title never reach the printer.
    QTest::newRow("control characters dropped") << QStringLiteral("Tea\x1b"
                                                                  "p\x00\x19\x7f bag")
                                                << QStringLiteral("Teap bag");
}

void TestReceiptBuilder::titles()
{
    QFETCH(QString, title);
    QFETCH(QString, printed);
    // Quantity 1 at price 1 keeps the number columns short, so only the title line varies between
    // rows.
    const QByteArray bytes
        = build(ticketWith({ticketItem(title, 1, 1)}, 1), paper(TicketSize::mm80));
    // After the heading row's feed: the title in bold, left (the heading row ended right).
    const QByteArray titleLine = hex("1b 64 02 1b 24 00 00 1b 61 30 1c 2e") + printed.toLatin1()
        + "\n" + hex("1b 24 00 00 1b 45 00 1c 2e");
    // Matching the feed before and the next row's start after proves the whole title prints on one
    // line with nothing else added.
    QVERIFY2(bytes.contains(titleLine), qPrintable(dumpOnFailure(bytes)));
}

void TestReceiptBuilder::numberTexts_data()
{
    QTest::addColumn<double>("quantity");
    QTest::addColumn<double>("unitPrice");
    QTest::addColumn<double>("totalPrice");
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("lineTotal");
    QTest::addColumn<QString>("total");
    const auto text = [](const char *latin) {
        return QString::fromLatin1(latin);
    };
    // Quantity and unit price print with only the decimals they need: 2.0 prints as 2, 3.5 as 3.5.
    QTest::newRow("whole quantity")
        << 2.0 << 3.5 << 7.0 << text("2 x 3.5") << text("7") << text("7 DOLAR");
    // 0.1 * 3 is 0.30000000000000004 as a double yet prints as 0.3, so numbers are rounded before
    // they are turned into text.
    QTest::newRow("tenths") << 0.1 << 3.0 << 0.1 * 3 << text("0.1 x 3") << text("0.3")
                            << text("0.3 DOLAR");
    QTest::newRow("zeros before the point stay")
        << 4.0 << 25.0 << 100.0 << text("4 x 25") << text("100") << text("100 DOLAR");
    QTest::newRow("one decimal") << 3.0 << 3.5 << 10.5 << text("3 x 3.5") << text("10.5")
                                 << text("10.5 DOLAR");
    // 3.375 is exact in binary, so the printed 3.38 comes from rounding the half-way case up, not
    // from representation error.
    QTest::newRow("half-way line total rounds away from zero")
        << 1.5 << 2.25 << 3.375 << text("1.5 x 2.25") << text("3.38") << text("3.38 DOLAR");
    // A NaN quantity carries into the line total and prints as NaN, while the printed total is the
    // ticket's totalPrice of 0, not a sum of the lines.
    QTest::newRow("not a number") << qQNaN() << 2.0 << 0.0 << text("NaN x 2") << text("NaN")
                                  << text("0 DOLAR");
}

void TestReceiptBuilder::numberTexts()
{
    QFETCH(double, quantity);
    QFETCH(double, unitPrice);
    QFETCH(double, totalPrice);
    QFETCH(QString, left);
    QFETCH(QString, lineTotal);
    QFETCH(QString, total);
    const QByteArray bytes
        = build(ticketWith({ticketItem(QStringLiteral("Item"), quantity, unitPrice)}, totalPrice),
                paper(TicketSize::mm80));
    const QStringList printed = printedTexts(bytes);
    // #ID, date, separator, two headings, title, the line's two columns, separator, total row.
    QCOMPARE(printed.mid(6, 2), QStringList({left, lineTotal}));
    // Index 8, the separator after the item, is skipped between the two comparisons.
    QCOMPARE(printed.mid(9, 2), QStringList({QStringLiteral("Total"), total}));
}

void TestReceiptBuilder::extraLines()
{
    TicketPaperSetting setting = paper(TicketSize::mm58);
    setting.otherData = {{QStringLiteral("Tel"), QStringLiteral("0522 00 00 00")},
                         {QStringLiteral("Adresse"), QStringLiteral("l’Église • 3")}};
    // An empty ticket still prints the fixed ticket-number and date lines that frame the extra
    // lines.
    const QByteArray bytes = build(ticketWith({}, 0), setting);
    // Right after the ticket number, in list order, plain, Latin-1 after the replacements.
    const QByteArray expected = "#ID : T-1\n" + hex("1b 24 00 00 1c 2e") + "Tel : 0522 00 00 00\n"
        + hex("1b 24 00 00 1c 2e") + "Adresse : l'" + hex("c9") + "glise . 3\n"
        + hex("1b 24 00 00 1c 2e") + "Date : ";
    // The curly apostrophe becomes ' and the bullet becomes ., while É stays as its single Latin-1
    // byte c9.
    QVERIFY2(bytes.contains(expected), qPrintable(dumpOnFailure(bytes)));
}

void TestReceiptBuilder::controlCharactersNeverReachThePrinter_data()
{
    QTest::addColumn<QString>("ticketId");
    QTest::addColumn<OtherDataItem>("extraLine");
    QTest::addColumn<QString>("cleanTicketId");
    QTest::addColumn<OtherDataItem>("cleanExtraLine");
    // The unchanged extra line used by the rows that only alter the ticket id.
    const OtherDataItem plainLine {QStringLiteral("Tel"), QStringLiteral("0522")};
    // ESC p 0 25 250 opens the cash drawer; GS V 0 cuts; DLE DC4 is a real-time command.
    QTest::newRow("drawer kick in the ticket id")
        << QStringLiteral("T-1\x1b"
                          "p\x00\x19\u00fa")
        << plainLine << QStringLiteral("T-1p\u00fa") << plainLine;
    // Only the GS byte is removed; the printable V0 that followed it stays in the value.
    QTest::newRow("cut in an extra line's value")
        << QStringLiteral("T-1")
        << OtherDataItem {QStringLiteral("Tel"),
                          QStringLiteral("05\x1d"
                                         "V0"
                                         "22")}
        << QStringLiteral("T-1") << OtherDataItem {QStringLiteral("Tel"), QStringLiteral("05V022")};
    // Only control bytes go; the printable @ right after ESC remains, giving @Tel.
    QTest::newRow("reset and real-time command in an extra line's key")
        << QStringLiteral("T-1")
        << OtherDataItem {QStringLiteral("\x1b@T\x10\x14\x01\x01"
                                         "el"),
                          QStringLiteral("0522")}
        << QStringLiteral("T-1") << OtherDataItem {QStringLiteral("@Tel"), QStringLiteral("0522")};
    // A line break turns into a space instead of vanishing, so "T-\n1" prints as "T- 1".
    QTest::newRow("line break in the ticket id")
        << QStringLiteral("T-\n1") << plainLine << QStringLiteral("T- 1") << plainLine;
}

void TestReceiptBuilder::controlCharactersNeverReachThePrinter()
{
    QFETCH(QString, ticketId);
    QFETCH(OtherDataItem, extraLine);
    QFETCH(QString, cleanTicketId);
    QFETCH(OtherDataItem, cleanExtraLine);
    // Both receipts come from this one helper, so they can differ only in the two texts under
    // test.
    const auto receipt = [](const QString &id, const OtherDataItem &line) {
        Ticket ticket = ticketWith({ticketItem(QStringLiteral("Tea"), 1, 2)}, 2);
        ticket.id = id;
        TicketPaperSetting setting = paper(TicketSize::mm80);
        setting.otherData = {line};
        return build(ticket, setting);
    };
    const QByteArray bytes = receipt(ticketId, extraLine);
    QVERIFY(!bytes.isEmpty());
    // Byte for byte the receipt of the same texts without their control characters: no
    // command was added, and each text part is the printable rest.
    QCOMPARE(bytes.toHex(' '), receipt(cleanTicketId, cleanExtraLine).toHex(' '));
    const QStringList texts = printedTexts(bytes);
    // After cleaning, the id and the extra line each still reach the printer as one whole text.
    QVERIFY(texts.contains(QStringLiteral("#ID : ") + cleanTicketId));
    QVERIFY(texts.contains(cleanExtraLine.key + QStringLiteral(" : ") + cleanExtraLine.value));
}

void TestReceiptBuilder::textEncoding_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("encodes");
    QTest::addColumn<QByteArray>("bytes");
    // Typographic marks become ASCII look-alikes, and here the no-break space becomes a plain
    // space, unlike in titles.
    QTest::newRow("replacements") << QStringLiteral("’´»\u00a0•") << true << QByteArray("''\" .");
    // Characters inside Latin-1 encode as their own byte, é as e9 and ÿ as ff; » is the exception
    // and becomes a plain double quote.
    QTest::newRow("Latin-1 kept") << QStringLiteral("«é»ÿ") << true << hex("ab e9 22 ff");
    // A character with no mapping makes the whole text fail instead of being dropped, unlike
    // titles.
    QTest::newRow("euro sign") << QStringLiteral("5 €") << false << QByteArray();
    QTest::newRow("Arabic letter") << QStringLiteral("Tel م") << false << QByteArray();
    // A character outside the basic plane, held as a surrogate pair, is refused the same way.
    QTest::newRow("outside the basic plane")
        << QStringLiteral("ok \U0001F600") << false << QByteArray();
    // Control characters and DEL vanish without refusing the text, so ú survives as fa; the single
    // space before x comes from the trailing run, where nothing else prints.
    QTest::newRow("printer commands dropped") << QStringLiteral("T-1\x1b"
                                                                "p\x00\x19\u00fa\x1d"
                                                                "V0\x10\x14\x7f\u0085x")
                                              << true << QByteArray("T-1p\xfaV0 x");
    // The two characters of \r\n each become a space and are not collapsed, unlike titles, giving
    // two spaces before c.
    QTest::newRow("tabs and line breaks print as spaces")
        << QStringLiteral("a\tb\r\nc") << true << QByteArray("a b  c");
}

void TestReceiptBuilder::textEncoding()
{
    QFETCH(QString, text);
    QFETCH(bool, encodes);
    QFETCH(QByteArray, bytes);
    // encode is static, so these text rules are checked without any paper size or generator.
    const Expected<QByteArray> encoded = EscPosGenerator::encode(text);
    QCOMPARE(encoded.ok(), encodes);
    if (encodes)
        QCOMPARE(*encoded, bytes);
    else
        QVERIFY2(encoded.error().contains(text), qPrintable(encoded.error()));
}

void TestReceiptBuilder::dateInLocalTime()
{
    // setProcessTimeZone changes the whole process, so the old TZ is saved and put back right
    // after building, before any check that could return early.
    const QByteArray previous = qgetenv("TZ");
    ManualClock::setProcessTimeZone("Asia/Tokyo");
    Ticket ticket = ticketWith({}, 0);
    // 23:30 UTC is 08:30 the next day at UTC+9, so the expected line proves the date is converted
    // to local time before printing.
    ticket.dateTime = QDateTime(QDate(2024, 3, 5), QTime(23, 30), Qt::UTC);
    const QByteArray bytes = build(ticket, paper(TicketSize::mm58));
    ManualClock::setProcessTimeZone(previous);
    QVERIFY2(printedTexts(bytes).contains(QStringLiteral("Date : 06-03-2024 08:30")),
             qPrintable(dumpOnFailure(bytes)));
}

void TestReceiptBuilder::noImagesStartsWithTicketNumber()
{
    const QByteArray bytes = build(ticketWith({}, 0), paper(TicketSize::mm80));
    // With no head image the stream goes from reset and the first feed straight into the
    // ticket-number line.
    const QByteArray start = hex("1b 40 1b 64 02 1b 24 00 00 1b 4d 01 1c 2e") + "#ID : T-1\n";
    QVERIFY2(bytes.startsWith(start), qPrintable(dumpOnFailure(bytes)));
}

void TestReceiptBuilder::imageSlots_data()
{
    QTest::addColumn<TicketImageType>("slot");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("raster"); // GS v 0 header and data

    const QRgb roundsToWhite = qRgb(128, 128, 124); // luminance 127.544
    const QRgb roundsToBlack = qRgb(128, 128, 123); // luminance 127.43
    const QRgb black = qRgb(0, 0, 0);
    const QRgb white = qRgb(255, 255, 255);

    // 10 x 2: the luminance threshold, alpha ignored, and padding to 16 dots with white.
    QImage png(10, 2, QImage::Format_ARGB32);
    png.fill(white);
    const QList<QRgb> firstRow
        = {black, white, roundsToWhite, roundsToBlack, qRgba(0, 0, 0, 0), qRgba(255, 255, 255, 0),
           black, black, black,         black};
    // Row 1 traced: black 1, white 0, 127.544 gives 0, 127.43 gives 1, transparent black 1,
    // transparent white 0, four black 1s, then six white padding dots: 1001 1011 1100 0000 = 9b
    // c0.
    for (int x = 0; x < 10; ++x)
        png.setPixel(x, 0, firstRow.at(x));
    // Only the tenth dot of row 2 is black, so the second row reads 00 40 and checks the bit order
    // within the padded second byte.
    png.setPixel(9, 1, black);
    // Row 1: 1001 1011 1100 0000; row 2: 0000 0000 0100 0000.
    QTest::newRow("PNG logo") << TicketImageType::logo << imageFile(png, "PNG")
                              << hex("1d 76 30 00 02 00 02 00 9b c0 00 40");

    // 9 x 1 from a palette: 1001 1100 1000 0000.
    const QByteArray gif
        = gifFile(9, 1, {black, white, roundsToWhite, roundsToBlack}, {0, 1, 2, 3, 0, 0, 1, 1, 0});
    QTest::newRow("GIF store name")
        << TicketImageType::storeName << gif << hex("1d 76 30 00 02 00 01 00 9c 80");

    // 12 x 8 grey JPEG, black on the left 8 columns: flat 8 x 8 blocks survive compression.
    QImage jpeg(12, 8, QImage::Format_Grayscale8);
    jpeg.fill(255);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            jpeg.setPixel(x, y, qRgb(0, 0, 0));
    // Quality 100 keeps both flat blocks intact; each of the 8 rows is two bytes, ff for the black
    // columns and 00 for 4 white dots plus 4 padding.
    QTest::newRow("JPEG thank-you")
        << TicketImageType::thankYou << imageFile(jpeg, "JPEG", 100)
        << hex("1d 76 30 00 02 00 08 00") + QByteArray::fromHex("ff00").repeated(8);
}

void TestReceiptBuilder::imageSlots()
{
    QFETCH(TicketImageType, slot);
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, raster);
    TicketPaperSetting setting = paper(TicketSize::mm58);
    // The slot's fields are written through pointers, so these two assignments change setting
    // itself for the chosen slot.
    const TicketPaperSetting::ImageSlot fields = setting.imageSlot(slot);
    *fields.isActive = true;
    *fields.bytes = file;
    const QByteArray bytes = build(ticketWith({}, 0), setting);

    const QByteArray signature = hex("1d 76 30 00 01 00 01 00 a0");
    if (slot == TicketImageType::thankYou) {
        // After the total's feed, bold still on from the total row; the signature follows
        // with nothing to change.
        const QByteArray expected = hex("1b 64 02 1b 61 31 1b 45 00 1c 2e") + raster + hex("1c 2e")
            + signature + hex("0a 0a 0a 0a 0a 1d 56 30");
        QVERIFY2(bytes.endsWith(expected), qPrintable(dumpOnFailure(bytes)));
    } else {
        // A head image is centred right after the reset; before the ticket number the feed,
        // position, left alignment and font selection are sent again.
        const QByteArray expected = hex("1b 40 1b 61 31 1c 2e") + raster
            + hex("1b 64 02 1b 24 00 00 1b 61 30 1b 4d 01 1c 2e") + "#ID";
        QVERIFY2(bytes.startsWith(expected), qPrintable(dumpOnFailure(bytes)));
    }
}

void TestReceiptBuilder::headImagesShareTheCentring()
{
    TicketPaperSetting setting = paper(TicketSize::mm80);
    setting.logoImageIsActive = true;
    setting.logoImageBytes = tinySignaturePng();
    setting.storeNameImageIsActive = true;
    QImage storeName(1, 1, QImage::Format_RGB32);
    storeName.fill(Qt::black);
    setting.storeNameImageBytes = imageFile(storeName, "PNG");
    const QByteArray bytes = build(ticketWith({}, 0), setting);
    // Two head images share one centring command: the second FS . follows the first raster
    // directly, and the single feed comes after the last image.
    const QByteArray expected = hex("1b 40 1b 61 31 1c 2e 1d 76 30 00 01 00 01 00 a0")
        + hex("1c 2e 1d 76 30 00 01 00 01 00 80 1b 64 02");
    QVERIFY2(bytes.startsWith(expected), qPrintable(dumpOnFailure(bytes)));
}

void TestReceiptBuilder::slotsWithoutPrintableImage()
{
    // An inactive slot is not even decoded; an active slot without an image prints nothing.
    TicketPaperSetting setting = paper(TicketSize::mm58);
    // Bytes whose slot flag is off are never decoded, so garbage there cannot fail the build.
    setting.logoImageBytes = QByteArray("not an image");
    setting.storeNameImageIsActive = true;
    setting.thankImageBytes = QByteArray("not an image either");
    // Equality with the receipt of the plain setting shows none of these fields changed a single
    // byte.
    QCOMPARE(build(ticketWith({}, 0), setting), build(ticketWith({}, 0), paper(TicketSize::mm58)));
}

void TestReceiptBuilder::failures_data()
{
    QTest::addColumn<TicketPaperSetting>("setting");
    QTest::addColumn<QByteArray>("signature");
    QTest::addColumn<QString>("messagePart");

    TicketPaperSetting logo = paper(TicketSize::mm58);
    logo.logoImageIsActive = true;
    // The bytes start like a PNG file but cannot be decoded; the message must name the logo slot.
    logo.logoImageBytes = QByteArray("\x89PNG broken", 11);
    QTest::newRow("undecodable logo") << logo << tinySignaturePng() << QStringLiteral("logo");

    TicketPaperSetting thankYou = paper(TicketSize::mm80);
    thankYou.thankImageIsActive = true;
    thankYou.thankImageBytes = QByteArray();
    QTest::newRow("empty thank-you image")
        << thankYou << tinySignaturePng() << QStringLiteral("thank-you");

    TicketPaperSetting arabicLine = paper(TicketSize::mm58);
    arabicLine.otherData = {{QStringLiteral("Tel"), QStringLiteral("0600")},
                            {QStringLiteral("Shop"), QStringLiteral("Hanout م")}};
    // The error names the refused character by code point, U+0645 for م.
    QTest::newRow("extra line with an Arabic letter")
        << arabicLine << tinySignaturePng() << QStringLiteral("U+0645");

    // Refused before it is decoded: its raster would take far more than a receipt.
    TicketPaperSetting wideLogo = paper(TicketSize::mm58);
    wideLogo.logoImageIsActive = true;
    // 373 dots is one more than the 372 used for the 58 mm line in the position arithmetic.
    QImage wide(373, 1, QImage::Format_Mono);
    wide.fill(0);
    wideLogo.logoImageBytes = imageFile(wide, "PNG");
    QTest::newRow("logo wider than the paper")
        << wideLogo << tinySignaturePng() << QStringLiteral("logo image does not fit");

    // A bare GIF signature with no image data after it.
    QTest::newRow("undecodable signature")
        << paper(TicketSize::mm58) << QByteArray("GIF89a") << QStringLiteral("signature");
    QTest::newRow("no signature") << paper(TicketSize::mm58) << QByteArray()
                                  << QStringLiteral("signature");
}

void TestReceiptBuilder::failures()
{
    QFETCH(TicketPaperSetting, setting);
    QFETCH(QByteArray, signature);
    QFETCH(QString, messagePart);
    // Called directly instead of through build, so the error text is inspected rather than only
    // logged.
    const Expected<QByteArray> bytes
        = buildTicketBytes(ticketWith({ticketItem(QStringLiteral("Milk"), 1, 2)}, 2), setting,
                           ProjectCurrency::MAD, signature);
    QVERIFY(!bytes.ok());
    QVERIFY2(bytes.error().contains(messagePart), qPrintable(bytes.error()));
}

void TestReceiptBuilder::signatureAsset()
{
    // A resource path that does not exist fails with a message saying the image is missing.
    const Expected<QByteArray> missing
        = loadSignatureImageFile(QStringLiteral(":/assets/images/no-such-sign.jpg"));
    QVERIFY(!missing.ok());
    QVERIFY2(missing.error().contains(QStringLiteral("missing")), qPrintable(missing.error()));

    // The delivered signature decodes, fits the narrow paper and is printed last.
    const Expected<QByteArray> asset = loadSignatureImageFile();
    QVERIFY2(asset.ok(), qPrintable(asset.error()));
    const Expected<QImage> image = decodeReceiptImage(*asset, QStringLiteral("signature"));
    QVERIFY2(image.ok(), qPrintable(image.error()));
    // The shipped signature stays within 300 x 120 dots.
    QVERIFY(image->width() <= 300 && image->height() <= 120);
    const Expected<QByteArray> receipt
        = buildTicketBytes(ticketWith({}, 0), paper(TicketSize::mm58), ProjectCurrency::EURO);
    QVERIFY2(receipt.ok(), qPrintable(receipt.error()));
    // The high bytes of both 16-bit fields are zero, which holds because 300 dots need at most 38
    // bytes per row and the height is at most 120.
    const QByteArray header = hex("1d 76 30 00") + char((image->width() + 7) / 8) + char(0)
        + char(image->height()) + char(0);
    const qsizetype rasterSize = qsizetype((image->width() + 7) / 8) * image->height();
    // From the last raster header to the end there are exactly the header, the raster and 8 bytes,
    // five line feeds plus the three-byte cut, so the signature is printed last.
    QCOMPARE(receipt->size() - receipt->lastIndexOf(header), header.size() + rasterSize + 8);
}

void TestReceiptBuilder::summaryReceipt_data()
{
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QStringList>("texts");
    // The Arabic shop name is transliterated to hlyb, as ticket titles are.
    const QStringList head {u"Shop hlyb"_qs, u"Summary"_qs, u"From : 09-03-2026"_qs,
                            u"To : 15-03-2026"_qs};
    // Sales, purchases and profit carry the currency name, while the ticket count prints as a bare
    // number.
    const QStringList overall {u"Sales"_qs,  u"30 MAD"_qs,  u"Purchases"_qs, u"4 MAD"_qs,
                               u"Profit"_qs, u"7.5 MAD"_qs, u"Tickets"_qs,   u"3"_qs};
    QTest::newRow("everyone") << u"All"_qs << head + QStringList {u"Cashier : All"_qs} + overall;
    QTest::newRow("one member, Arabic letters transliterated")
        << u"\u0639\u0644\u064A@shop.co"_qs
        << head + QStringList {u"Cashier : aly@shop.co"_qs} + overall;
    // Each member prints as the part of the email before @, in the order of report.members, and
    // each block repeats the four rows.
    QTest::newRow("per cashier: the members follow the whole")
        << u"All_separate"_qs
        << head + QStringList {u"Cashier : All, per cashier"_qs} + overall
            + QStringList {u"anna"_qs,      u"Sales"_qs,  u"10 MAD"_qs,  u"Purchases"_qs,
                           u"4 MAD"_qs,     u"Profit"_qs, u"2.5 MAD"_qs, u"Tickets"_qs,
                           u"2"_qs,         u"bob"_qs,    u"Sales"_qs,   u"20 MAD"_qs,
                           u"Purchases"_qs, u"0 MAD"_qs,  u"Profit"_qs,  u"5 MAD"_qs,
                           u"Tickets"_qs,   u"1"_qs};
}

void TestReceiptBuilder::summaryReceipt()
{
    QFETCH(QString, selection);
    QFETCH(QStringList, texts);
    // In UTC the 18:00 period bounds print on their own calendar day; the zone is reset to an
    // empty name right after building.
    ManualClock::setProcessTimeZone("UTC");
    AllDateInRange period;
    period.start = QDateTime(QDate(2026, 3, 9), QTime(18, 0));
    period.end = QDateTime(QDate(2026, 3, 15), QTime(18, 0));
    UserProject anna;
    anna.userEmail = u"anna@shop.co"_qs;
    UserProject bob;
    bob.userEmail = u"bob@shop.co"_qs;
    SummaryReport report;
    // The printed ticket count is the sum of the first two fields: 2 + 1 = 3 overall, 1 + 1 = 2
    // for anna and 1 + 0 = 1 for bob, while the sixth field never shows.
    report.overall = {2, 1, 30, 4, 7.5, 1};
    // Cancelled tickets are counted apart and never printed.
    report.members = {{anna, {1, 1, 10, 4, 2.5, 0}}, {bob, {1, 0, 20, 0, 5, 1}}};
    const auto bytes = buildSummaryBytes(u"Shop \u062D\u0644\u064A\u0628"_qs, period, selection,
                                         report, paper(TicketSize::mm58), ProjectCurrency::MAD);
    ManualClock::setProcessTimeZone({});
    QVERIFY2(bytes, qPrintable(bytes ? QString() : bytes.error()));
    // An image's empty text has as many dashes as characters, zero each, so the filter below drops
    // it together with the separator lines.
    QStringList printed = printedTexts(*bytes);
    // Images and separator lines aside.
    printed.removeIf([](const QString &text) { return text.count(u'-') == text.size(); });
    QCOMPARE(printed, texts);
    QVERIFY2(bytes->startsWith(hex("1b 40")), qPrintable(dumpOnFailure(*bytes)));
    QVERIFY2(bytes->endsWith(hex("0a 0a 0a 0a 0a 1d 56 30")), qPrintable(dumpOnFailure(*bytes)));
}

void TestReceiptBuilder::testPage()
{
    // A test page is only the centred signature followed by the five feeds and the cut.
    const Expected<QByteArray> page = buildTestPageBytes(tinySignaturePng());
    QVERIFY2(page.ok(), qPrintable(page.error()));
    QCOMPARE(*page, hex("1b 61 31 1c 2e 1d 76 30 00 01 00 01 00 a0 0a 0a 0a 0a 0a 1d 56 30"));
    // Bytes that do not decode as an image make the test page fail.
    QVERIFY(!buildTestPageBytes(QByteArray("nothing")).ok());
}

void TestReceiptBuilder::goldenReceipt()
{
    // A realistic sale on 80 mm paper with a logo and two extra lines. The fixture was written
    // once from the builder's output after that output had been compared, byte for byte, with
    // a sequence assembled by hand from the layout rules (commands, style changes, positions
    // such as 552 - 4 x 558/64 = 517.1 gives 517 = 05 02, raster bits of both images). Any
    // change in the bytes a printer receives fails here.
    TicketPaperSetting setting = paper(TicketSize::mm80);
    setting.otherData = {{QStringLiteral("Tel"), QStringLiteral("+212 522 00 00 00")},
                         {QStringLiteral("Adresse"), QStringLiteral("12 rue de l’Église")}};
    QImage logo(12, 2, QImage::Format_RGB32);
    logo.fill(Qt::white);
    for (int x = 0; x < 12; x += 3)
        logo.setPixel(x, 0, qRgb(0, 0, 0));
    logo.setPixel(11, 1, qRgb(20, 20, 20));
    setting.logoImageIsActive = true;
    setting.logoImageBytes = imageFile(logo, "PNG");
    setting.logoImageExtension = QStringLiteral("image/png");

    Ticket ticket = ticketWith({ticketItem(QStringLiteral("Lait حليب 1L"), 2, 3.5),
                                ticketItem(QStringLiteral("Pain  complet"), 0.5, 12.25),
                                ticketItem(QStringLiteral("Café moulu 250g"), 1, 45)},
                               58.125);
    ticket.id = QStringLiteral("T-1709647620000");
    const QByteArray bytes = build(ticket, setting, ProjectCurrency::MAD);
    QVERIFY(!bytes.isEmpty());

    // The bytes must equal the fixture exactly; on a mismatch this run's hex goes to the working
    // directory so the two can be compared.
    const QByteArray golden = readHexFixture(fixturePath());
    if (bytes != golden) {
        const QString actualPath
            = QDir::current().filePath(QStringLiteral("golden_receipt.actual.hex"));
        QFile actual(actualPath);
        // A failed write is ignored, because the test fails either way.
        if (actual.open(QIODevice::WriteOnly))
            actual.write(bytes.toHex() + '\n');
        QFAIL(qPrintable(QStringLiteral("Receipt bytes differ from %1; this run's bytes are in %2")
                             .arg(fixturePath(), actualPath)));
    }
}

void TestReceiptBuilder::cashDrawerPulse_data()
{
    QTest::addColumn<bool>("drawer");
    QTest::addColumn<OperationType>("operation");
    QTest::addColumn<bool>("pulse");
    // Only a sale with the flag on gets the pulse; a purchase never opens the drawer.
    QTest::newRow("sale, drawer on") << true << OperationType::sell << true;
    QTest::newRow("purchase, drawer on") << true << OperationType::buy << false;
    QTest::newRow("sale, drawer off") << false << OperationType::sell << false;
    QTest::newRow("purchase, drawer off") << false << OperationType::buy << false;
}

void TestReceiptBuilder::cashDrawerPulse()
{
    QFETCH(bool, drawer);
    QFETCH(OperationType, operation);
    QFETCH(bool, pulse);
    Ticket ticket = ticketWith({ticketItem(QStringLiteral("Milk"), 2, 3.5)}, 7);
    ticket.operationType = operation;
    // The drawer-off rows expect bytes equal to plain, so plain is the receipt without any pulse.
    const QByteArray plain = build(ticket, paper(TicketSize::mm80));
    TicketPaperSetting setting = paper(TicketSize::mm80);
    setting.openCashDrawer = drawer;
    const QByteArray bytes = build(ticket, setting);
    QVERIFY(!plain.isEmpty());
    // ESC p 0 25 250 after the cut; everything before it is the receipt as without the drawer.
    const QByteArray expected = pulse ? plain + hex("1b 70 00 19 fa") : plain;
    // Only the last 16 bytes are dumped on failure, the part where the pulse would appear.
    QVERIFY2(bytes == expected, qPrintable(dumpOnFailure(bytes.right(16))));
}

// Runs every slot under a QCoreApplication, so image decoding needs no display.
QTEST_GUILESS_MAIN(TestReceiptBuilder)
#include "tst_receipt_builder.moc"
