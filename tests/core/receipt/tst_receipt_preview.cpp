/*
 * Checks that receipt bytes render into a preview image with the right geometry, and that the
 * renderer rejects byte sequences it does not support. The helpers in the anonymous namespace
 * build real receipt bytes through buildTicketBytes, render them with renderReceipt, and count
 * dark pixels in chosen rectangles. Each test then compares those counts or the image sizes
 * against values worked out from paper width and line heights.
 */
#include "receipt/receipt_builder.h"
#include "receipt/receipt_preview.h"
#include "receipt_test_support.h"

#include <QTest>

using namespace Tillbook;
using namespace Tillbook::ReceiptTest;

namespace {

// Counts pixels whose grey level is below 128. The rectangle is first clipped to the image, so a
// rectangle that runs past the edge, as in builtReceipt, only counts the part that lies inside.
int darkPixels(const QImage &image, const QRect &area)
{
    int count = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            count += qGray(image.pixel(x, y)) < 128;
    return count;
}

// On failure this logs the renderer's message and returns a null QImage, so callers detect it with
// isNull() instead of reading an empty Expected.
QImage render(const QByteArray &bytes, TicketSize size)
{
    const Expected<QImage> image = renderReceipt(bytes, size);
    if (!image)
        qWarning("render failed: %s", qPrintable(image.error()));
    return image ? *image : QImage();
}

// Builds a receipt of lineCount identical items, each 2 × 3.5. The ticket total passed is
// therefore 7.0 per line, so three lines give 21.0. A build failure yields an empty byte array.
QByteArray receipt(int lineCount, TicketSize size)
{
    QList<TicketItem> items;
    for (int line = 0; line < lineCount; ++line)
        items.append(ticketItem(QStringLiteral("Lait 1L"), 2, 3.5));
    TicketPaperSetting setting;
    setting.ticketSize = size;
    setting.otherData = {{QStringLiteral("Tel"), QStringLiteral("0522 00 00 00")}};
    const Ticket ticket = ticketWith(items, 7.0 * lineCount);
    const Expected<QByteArray> bytes
        = buildTicketBytes(ticket, setting, ProjectCurrency::MAD, tinySignaturePng());
    return bytes ? *bytes : QByteArray();
}

} // namespace

class TestReceiptPreview : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void builtReceipt_data();
    void builtReceipt();
    void textGoesWhereItIsPut();
    void boldIsDarker();
    void refusesWhatItDoesNotKnow_data();
    void refusesWhatItDoesNotKnow();
    void cashDrawerPulseDrawsNothing();
};

void TestReceiptPreview::builtReceipt_data()
{
    QTest::addColumn<TicketSize>("size");
    QTest::addColumn<int>("width");
    // 372 and 558 are the dot widths the rendered image must have for each paper size.
    QTest::newRow("58 mm") << TicketSize::mm58 << 372;
    QTest::newRow("80 mm") << TicketSize::mm80 << 558;
}

void TestReceiptPreview::builtReceipt()
{
    QFETCH(TicketSize, size);
    QFETCH(int, width);
    const QImage oneLine = render(receipt(1, size), size);
    const QImage threeLines = render(receipt(3, size), size);
    QVERIFY(!oneLine.isNull() && !threeLines.isNull());
    // Both receipts must be exactly as wide as the paper, whatever their length.
    QCOMPARE(oneLine.width(), width);
    QCOMPARE(threeLines.width(), width);
    // Each more line is a title, a row and a separator, 17 dots each in font B.
    QCOMPARE(threeLines.height() - oneLine.height(), 2 * 3 * 17);

    // Setting TILLBOOK_RECEIPT_PREVIEW saves the three-line preview as "<path>-<width>.png" so it
    // can be inspected by eye. When the variable is unset, nothing is written.
    if (const QByteArray path = qgetenv("TILLBOOK_RECEIPT_PREVIEW"); !path.isEmpty())
        threeLines.save(QString::fromLocal8Bit(path) + QLatin1Char('-') + QString::number(width)
                        + QStringLiteral(".png"));

    // Two font A lines of feed, then "#ID : T-1" (9 characters of font B) and nothing after it.
    const int characterWidth = int(std::ceil(width / (size == TicketSize::mm58 ? 42.0 : 64.0)));
    // With two font A lines of feed filling 48 dots, each font A line is 24 dots tall. Nothing may
    // be drawn there.
    QCOMPARE(darkPixels(threeLines, QRect(0, 0, width, 48)), 0);
    // The width is divided by 42 or 64 characters and rounded up: 372 / 42 gives 9 dots and 558 /
    // 64 also gives 9 dots. So the nine characters span 81 dots on either paper.
    QVERIFY(darkPixels(threeLines, QRect(0, 48, 9 * characterWidth, 17)) > 40);
    // Starts two dots past the text and runs past the right edge, relying on darkPixels clipping.
    QCOMPARE(darkPixels(threeLines, QRect(9 * characterWidth + 2, 48, width, 17)), 0);

    // At the bottom: the 3 x 1 signature centred on its 8-dot raster, five feeds, the cut.
    const int signatureRow = threeLines.height() - 12 - 5 * 17 - 1;
    const int signatureLeft = (width - 8) / 2;
    // Exactly two dark pixels are expected within the 3 x 1 signature area.
    QCOMPARE(darkPixels(threeLines, QRect(signatureLeft, signatureRow, 3, 1)), 2);
    // Those two pixels must also be the only dark ones on the whole row, so nothing else shares
    // the signature's row.
    QCOMPARE(darkPixels(threeLines, QRect(0, signatureRow, width, 1)), 2);
    const int cutDots = darkPixels(threeLines, QRect(0, threeLines.height() - 6, width, 1));
    // A solid line would fill the row and an empty one would leave it blank. Requiring between a
    // quarter and three quarters of the width to be dark accepts only a dashed line.
    QVERIFY2(cutDots > width / 4 && cutDots < width * 3 / 4, "the cut is a dashed line");
}

void TestReceiptPreview::textGoesWhereItIsPut()
{
    // ESC $ 300, font B, "X".
    const QByteArray bytes = QByteArray::fromHex("1b 40 1b 4d 01 1b 24 2c 01 1c 2e 58 0a");
    const QImage image = render(bytes, TicketSize::mm58);
    // One font B line gives an image 17 dots tall.
    QCOMPARE(image.height(), 17);
    QCOMPARE(darkPixels(image, QRect(0, 0, 300, 17)), 0);
    QVERIFY(darkPixels(image, QRect(300, 0, 9, 17)) > 10);
    // The strip from 310 to 372 reaches the right edge of the 58 mm paper and must stay blank
    // after the single character.
    QCOMPARE(darkPixels(image, QRect(310, 0, 62, 17)), 0);
}

void TestReceiptPreview::boldIsDarker()
{
    // The explicit length of 16 is needed because the text contains zero bytes, which would
    // otherwise end the literal early.
    const QByteArray text("\x1b\x24\x00\x00Receipt 123\n", 16);
    const QImage regular = render(text, TicketSize::mm80);
    const QImage bold = render(QByteArray("\x1b\x45\x01", 3) + text, TicketSize::mm80);
    const int regularDots = darkPixels(regular, regular.rect());
    QVERIFY(regularDots > 0);
    // Bold must produce at least ten percent more dark pixels than the same text in regular
    // weight.
    QVERIFY(darkPixels(bold, bold.rect()) > regularDots * 11 / 10);
}

void TestReceiptPreview::refusesWhatItDoesNotKnow_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("messagePart");
    const QString unknown = QStringLiteral("unknown command at byte");
    const QString cutShort = QStringLiteral("cut short");
    // Rows expecting "unknown" contain a command or parameter the renderer does not support. Rows
    // expecting "cut short" end before a command's bytes are complete, and the last row places an
    // image while a text line is still open.
    QTest::newRow("character size") << QByteArray::fromHex("1b 40 1b 21 10 41 0a") << unknown;
    QTest::newRow("carriage return") << QByteArray::fromHex("41 0d 0a") << unknown;
    QTest::newRow("justification 3") << QByteArray::fromHex("1b 61 33") << unknown;
    QTest::newRow("font C") << QByteArray::fromHex("1b 4d 02") << unknown;
    QTest::newRow("double-size raster")
        << QByteArray::fromHex("1d 76 30 03 01 00 01 00 ff") << unknown;
    QTest::newRow("cut with feed") << QByteArray::fromHex("1d 56 42 00") << unknown;
    QTest::newRow("other FS command") << QByteArray::fromHex("1c 26") << unknown;
    QTest::newRow("position without its bytes") << QByteArray::fromHex("1b 24 01") << cutShort;
    QTest::newRow("lone ESC") << QByteArray::fromHex("41 0a 1b") << cutShort;
    QTest::newRow("drawer pulse without its times")
        << QByteArray::fromHex("1b 70 00 19") << cutShort;
    QTest::newRow("raster data short")
        << QByteArray::fromHex("1d 76 30 00 01 00 02 00 ff") << cutShort;
    QTest::newRow("image inside a text line")
        << QByteArray::fromHex("41 1d 76 30 00 01 00 01 00 ff") << QStringLiteral("unfinished");
}

void TestReceiptPreview::refusesWhatItDoesNotKnow()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, messagePart);
    const Expected<QImage> image = renderReceipt(bytes, TicketSize::mm58);
    QVERIFY(!image.ok());
    // Only part of the message is matched, and the whole message is printed if the match fails.
    QVERIFY2(image.error().contains(messagePart), qPrintable(image.error()));
}

void TestReceiptPreview::cashDrawerPulseDrawsNothing()
{
    const QByteArray bytes = receipt(1, TicketSize::mm58);
    const QImage plain = render(bytes, TicketSize::mm58);
    const QImage withPulse
        = render(bytes + QByteArray::fromHex("1b 70 00 19 fa"), TicketSize::mm58);
    QVERIFY(!plain.isNull());
    QCOMPARE(withPulse, plain);
}

// Generates main() so that it runs every private slot of TestReceiptPreview.
QTEST_MAIN(TestReceiptPreview)
#include "tst_receipt_preview.moc"
