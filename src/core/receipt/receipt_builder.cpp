/*
 * Turns a ticket, a sales summary or a bare signature into the ESC/POS bytes a thermal printer
 * takes, and reduces catalogue and shop names to printable ASCII. Each build fills one
 * ReceiptBytes: its generator makes the commands and its buffer gathers them in print order. Calls
 * that can fail go through add or addImage, which record the message, and the builder then returns
 * failure() at once, so no partial stream leaves. The order of appends is the order on paper:
 * reset first, then images and text, the cut near the end, and the drawer pulse after the cut.
 */
#include "receipt_builder.h"

#include "escpos_generator.h"
#include "store/ticket_store.h"
#include "text/number_text.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <algorithm>
#include <array>
#include <utility>

namespace Tillbook {

namespace {

// One entry of the transliteration table: a UTF-16 Arabic letter and the ASCII letters that
// replace it, one or two of them.
struct Transliteration
{
    char16_t letter;
    const char *latin;
};

// Searched linearly for every input character. Each letter appears once, so the order of the
// entries does not change the result, but different letters can give the same Latin text.
constexpr std::array<Transliteration, 31> arabicLetters = {{
    {u'\u0627', "a"},  {u'\u0623', "a"},  {u'\u0625', "a"}, {u'\u0622', "a"}, {u'\u0628', "b"},
    {u'\u062A', "t"},  {u'\u062B', "th"}, {u'\u062C', "j"}, {u'\u062D', "h"}, {u'\u062E', "kh"},
    {u'\u062F', "d"},  {u'\u0630', "dh"}, {u'\u0631', "r"}, {u'\u0632', "z"}, {u'\u0633', "s"},
    {u'\u0634', "sh"}, {u'\u0635', "s"},  {u'\u0636', "d"}, {u'\u0637', "t"}, {u'\u0638', "z"},
    {u'\u0639', "a"},  {u'\u063A', "gh"}, {u'\u0641', "f"}, {u'\u0642', "q"}, {u'\u0643', "k"},
    {u'\u0644', "l"},  {u'\u0645', "m"},  {u'\u0646', "n"}, {u'\u0647', "h"}, {u'\u0648', "w"},
    {u'\u064A', "y"},
}};

bool isAsciiWhitespace(char16_t character)
{
    // Space, plus the range from tab to carriage return, which also holds line feed, vertical tab
    // and form feed; no other character counts.
    return character == u' ' || (character >= u'\t' && character <= u'\r');
}

// The styles the receipt uses. Only the ticket number names a font: font B, set there, stays
// for the rest of the receipt.
constexpr PosStyles ticketNumberStyle {PosAlign::left, false, PosFont::fontB};
constexpr PosStyles plainStyle {};
constexpr PosStyles plainRightStyle {PosAlign::right, false, std::nullopt};
constexpr PosStyles headingLeftStyle {PosAlign::left, true, std::nullopt};
constexpr PosStyles headingRightStyle {PosAlign::right, true, std::nullopt};

// Formatted through shortestDecimal, unlike amountText, which rounds through twoDecimals; both
// then pass through formatNumberString.
QString numberText(double value)
{
    return formatNumberString(shortestDecimal(value));
}

// Used for every money figure: line amounts, the ticket total and the summary rows.
QString amountText(double value)
{
    return formatNumberString(twoDecimals(value));
}

// Collects the receipt's bytes; the first failure is kept and ends the build.
class ReceiptBytes
{
public:
    // The paper is kept apart from the generator because addImage needs it for
    // receiptImageProblem.
    explicit ReceiptBytes(TicketSize paper)
        : generator(paper)
        , paper(paper)
    { }

    // Appends a generator result, or records its error and returns false. A later success would
    // still append, so callers stop at the first false.
    bool add(const Expected<QByteArray> &part)
    {
        if (!part) {
            error = part.error();
            return false;
        }
        bytes += *part;
        return true;
    }
    // Checks the size, decodes, then appends the raster the generator makes. An empty or
    // unreadable file passes the size check, because no size can be read from its header, and then
    // fails at decoding.
    bool addImage(const QByteArray &imageFile, const QString &what)
    {
        // Checked before decoding: a huge picture would cost far more memory than a receipt.
        if (const auto problem = receiptImageProblem(imageFile, paper)) {
            error = QStringLiteral("The %1 image does not fit the paper: %2").arg(what, *problem);
            return false;
        }
        const Expected<QImage> image = decodeReceiptImage(imageFile, what);
        if (!image) {
            error = image.error();
            return false;
        }
        return add(generator.image(*image));
    }
    // The setting's picture of a slot, when it is to be printed; true when there is none.
    bool addSlotImage(const TicketPaperSetting &setting, TicketImageType slot, const QString &what)
    {
        // printableImage yields bytes only when the slot is switched on and holds a file;
        // otherwise nothing is printed and the build goes on.
        const auto image = setting.printableImage(slot);
        return !image || addImage(*image, what);
    }
    // Meaningful only after add, addImage or addSlotImage has returned false; before that, error
    // is empty.
    Expected<QByteArray> failure() const { return Expected<QByteArray>::failure(error); }

    EscPosGenerator generator;
    TicketSize paper;
    QByteArray bytes;
    QString error;
};

} // namespace

// Builds a new string one character at a time. A table letter may become two Latin letters, so the
// result can outgrow the reserved size. Characters outside the table, Arabic ones included, are
// copied unchanged and are left for normalizeArabic2 to drop.
QString normalizeArabic(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar character : text) {
        const auto found = std::find_if(
            arabicLetters.cbegin(), arabicLetters.cend(),
            [&](const Transliteration &entry) { return entry.letter == character.unicode(); });
        if (found != arabicLetters.cend())
            result += QLatin1StringView(found->latin);
        else
            result += character;
    }
    return result;
}

// Works in a single pass with a pending-space flag. Whitespace only records that a space is owed,
// and that space is written just before the next kept character, so leading and trailing runs
// vanish. Example: "  a \t b  " gives "a b".
QString normalizeArabic2(const QString &text)
{
    QString result;
    result.reserve(text.size());
    bool spacePending = false;
    for (const QChar character : text) {
        const char16_t code = character.unicode();
        if (code > 0x7f)
            continue; // removed before whitespace is collapsed: "a\u00a0b" gives "ab"
        if (isAsciiWhitespace(code)) {
            // Stays false while the result is still empty, which is what drops leading whitespace.
            spacePending = !result.isEmpty();
            continue;
        }
        // A title comes from whoever edits the catalogue: a control character in it would
        // reach the printer as a command (cut, cash drawer...), so it is dropped.
        if (code < 0x20 || code == 0x7f)
            continue;
        if (spacePending)
            result += QLatin1Char(' ');
        spacePending = false;
        result += character;
    }
    return result;
}

// Reads the whole file from memory, with the format detected from its content. When decoding
// fails, reader.errorString supplies the reason that ends the message.
Expected<QImage> decodeReceiptImage(const QByteArray &imageFile, const QString &what)
{
    QBuffer buffer;
    buffer.setData(imageFile);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QImage image = reader.read();
    if (image.isNull())
        return Expected<QImage>::failure(
            QStringLiteral("The %1 image cannot be decoded: %2").arg(what, reader.errorString()));
    return image;
}

// Reads the file whole. Only a failing open is reported, so a file that opens but is empty yields
// empty bytes, which then fail at decoding when the receipt is built.
Expected<QByteArray> loadSignatureImageFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        const QString message = QStringLiteral("The signature image %1 is missing");
        return Expected<QByteArray>::failure(message.arg(path));
    }
    return file.readAll();
}

// Lays the receipt out top to bottom: reset, the logo and store-name pictures when switched on,
// the ticket number, each extra key/value line of the setting, the local date and the column
// heading. Then, per item, its ASCII title, a quantity-times-price row and a separator; then the
// total with the currency name, the thank-you picture, the signature and the cut.
Expected<QByteArray> buildTicketBytes(const Ticket &ticket, const TicketPaperSetting &setting,
                                      ProjectCurrency currency,
                                      const QByteArray &signatureImageFile)
{
    ReceiptBytes receipt(setting.ticketSize);
    EscPosGenerator &generator = receipt.generator;

    // The reset comes first so that modes left by an earlier job do not carry into this receipt.
    receipt.bytes += generator.reset();
    if (!receipt.addSlotImage(setting, TicketImageType::logo, QStringLiteral("logo")))
        return receipt.failure();
    if (!receipt.addSlotImage(setting, TicketImageType::storeName, QStringLiteral("store name")))
        return receipt.failure();
    receipt.bytes += generator.feed(2);

    if (!receipt.add(generator.text(QStringLiteral("#ID : ") + ticket.id, ticketNumberStyle)))
        return receipt.failure();
    // Unlike item titles, these keys and values are not reduced to ASCII, so generator.text can
    // refuse them and end the build.
    for (const OtherDataItem &item : setting.otherData)
        if (!receipt.add(generator.text(item.key + QStringLiteral(" : ") + item.value)))
            return receipt.failure();
    const QString dateFormat = QStringLiteral("dd-MM-yyyy HH:mm");
    // Converted to local time first, so a stored 14:05 UTC prints as 16:05 in a UTC+2 zone.
    const QString date = ticket.dateTime.toLocalTime().toString(dateFormat);
    if (!receipt.add(generator.text(QStringLiteral("Date : ") + date)))
        return receipt.failure();
    receipt.bytes += generator.separator();
    if (!receipt.add(generator.row({{QStringLiteral("Qty x PU"), 6, headingLeftStyle},
                                    {QStringLiteral("Price"), 6, headingRightStyle}})))
        return receipt.failure();
    receipt.bytes += generator.feed(2);

    for (const TicketItem &item : ticket.items) {
        // Titles are reduced to ASCII, so they always encode.
        if (!receipt.add(
                generator.text(normalizeArabic2(normalizeArabic(item.title)), headingLeftStyle)))
            return receipt.failure();
        // The left cell shows the quantity and unit price; the right cell shows unitPrice *
        // quantity rounded to two places, so 3 at 1.25 gives an amount of 3.75.
        const QString quantityAndPrice
            = numberText(item.quantity) + QStringLiteral(" x ") + numberText(item.unitPrice);
        if (!receipt.add(
                generator.row({{quantityAndPrice, 6, plainStyle},
                               {amountText(item.unitPrice * item.quantity), 6, plainRightStyle}})))
            return receipt.failure();
        receipt.bytes += generator.separator();
    }
    receipt.bytes += generator.feed(2);

    // Printed from ticket.totalPrice as stored; the line amounts above are not summed here.
    const QString total = amountText(ticket.totalPrice) + QLatin1Char(' ') + enumName(currency);
    // The widths of each row add up to 12; here 4 and 8 give the amount and currency more room
    // than the 6 and 6 of the item rows.
    if (!receipt.add(generator.row(
            {{QStringLiteral("Total"), 4, headingLeftStyle}, {total, 8, headingRightStyle}})))
        return receipt.failure();
    receipt.bytes += generator.feed(2);

    if (!receipt.addSlotImage(setting, TicketImageType::thankYou, QStringLiteral("thank-you")))
        return receipt.failure();
    // Unlike the slot pictures, the signature is always printed, and an empty or undecodable file
    // fails the whole receipt.
    if (!receipt.addImage(signatureImageFile, QStringLiteral("signature")))
        return receipt.failure();
    // The cut comes before the drawer pulse in the stream, so the paper is cut before the drawer
    // opens.
    receipt.bytes += generator.cut();
    // Money changes hands on a sale only; a purchase receipt leaves the drawer shut.
    if (setting.openCashDrawer && ticket.operationType == OperationType::sell)
        receipt.bytes += EscPosGenerator::openCashDrawer();
    return receipt.bytes;
}

Expected<QByteArray> buildTicketBytes(const Ticket &ticket, const TicketPaperSetting &setting,
                                      ProjectCurrency currency)
{
    // Uses the default resource path; a missing resource fails before any byte is built.
    const Expected<QByteArray> signature = loadSignatureImageFile();
    if (!signature)
        return signature;
    return buildTicketBytes(ticket, setting, currency, *signature);
}

namespace {

// Appends four label/value rows, 5 and 7 units wide. Returns false at the first refused row and
// leaves the error in receipt for its caller to return.
bool addSummaryRows(ReceiptBytes &receipt, const SalesSummary &summary, const QString &currency)
{
    const auto amount = [&currency](double value) -> QString {
        return amountText(value) + QLatin1Char(' ') + currency;
    };
    const QList<std::pair<QString, QString>> figures {
        {QStringLiteral("Sales"), amount(summary.sales)},
        {QStringLiteral("Purchases"), amount(summary.purchases)},
        {QStringLiteral("Profit"), amount(summary.profit)},
        {QStringLiteral("Tickets"),
         QString::number(summary.saleTickets + summary.purchaseTickets)}};
    for (const auto &[caption, value] : figures) {
        if (!receipt.add(
                receipt.generator.row({{caption, 5, plainStyle}, {value, 7, plainRightStyle}})))
            return false;
    }
    return true;
}

} // namespace

// Builds reset and logo, the centred bold shop name and "Summary", the period's first and last
// day, the cashier, and the overall figures. With "All_separate" it then adds one headed block per
// entry of report.members, in list order. No signature and no drawer pulse.
Expected<QByteArray> buildSummaryBytes(const QString &shopName, const AllDateInRange &period,
                                       const QString &userSelection, const SummaryReport &report,
                                       const TicketPaperSetting &setting, ProjectCurrency currency)
{
    constexpr PosStyles titleStyle {PosAlign::center, true, std::nullopt};
    constexpr PosStyles centeredStyle {PosAlign::center, false, std::nullopt};
    const QString dayFormat = QStringLiteral("dd-MM-yyyy");
    const QString currencyText = enumName(currency);
    // Only the exact text "All_separate" selects per-member blocks. "All" or an e-mail address
    // prints the overall figures alone, with the selection itself on the cashier line.
    const bool separated = userSelection == QLatin1StringView("All_separate");
    ReceiptBytes receipt(setting.ticketSize);
    EscPosGenerator &generator = receipt.generator;

    receipt.bytes += generator.reset();
    if (!receipt.addSlotImage(setting, TicketImageType::logo, QStringLiteral("logo")))
        return receipt.failure();
    // Names come from whoever set up the shop: reduced to ASCII so that they always encode.
    const auto printable = [](const QString &text) {
        return normalizeArabic2(normalizeArabic(text));
    };
    // || stops at the first failed add, so a refused shop name skips the "Summary" line and the
    // recorded error is returned.
    if (!receipt.add(generator.text(printable(shopName), titleStyle))
        || !receipt.add(generator.text(QStringLiteral("Summary"), centeredStyle)))
        return receipt.failure();
    receipt.bytes += generator.separator();
    // An e-mail address goes through printable too, so its non-ASCII letters are transliterated or
    // dropped.
    const QString who = separated ? QStringLiteral("All, per cashier") : printable(userSelection);
    if (!receipt.add(
            generator.text(QStringLiteral("From : ") + localDate(period.start).toString(dayFormat)))
        || !receipt.add(
            generator.text(QStringLiteral("To : ") + localDate(period.end).toString(dayFormat)))
        || !receipt.add(generator.text(QStringLiteral("Cashier : ") + who)))
        return receipt.failure();
    receipt.bytes += generator.separator();
    // The overall figures are printed in every mode, before any per-member block.
    if (!addSummaryRows(receipt, report.overall, currencyText))
        return receipt.failure();
    if (separated) {
        for (const MemberSummary &member : report.members) {
            receipt.bytes += generator.separator();
            if (!receipt.add(generator.text(printable(sellerName(member.member.userEmail)),
                                            headingLeftStyle))
                || !addSummaryRows(receipt, member.summary, currencyText))
                return receipt.failure();
        }
    }
    receipt.bytes += generator.cut();
    return receipt.bytes;
}

// Needs no setting and sends no reset, so the printer's current modes stay in force for the
// picture.
Expected<QByteArray> buildTestPageBytes(const QByteArray &signatureImageFile)
{
    // The page has no text, so the paper width changes none of its bytes.
    ReceiptBytes page(TicketSize::mm58);
    if (!page.addImage(signatureImageFile, QStringLiteral("signature")))
        return page.failure();
    page.bytes += page.generator.cut();
    return page.bytes;
}

} // namespace Tillbook
