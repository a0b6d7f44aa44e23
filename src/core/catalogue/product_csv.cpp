/*
 * Writes the product catalogue as CSV and judges an imported CSV row by row before anything is
 * saved. reviewProductCsv drops a UTF-8 byte-order mark, detects the separator, and maps header
 * names to columns without regard to case. It requires the title, unit and price columns, then
 * hands each non-blank row to one RowJudge. The judge keeps state across rows: stored products by
 * id and by signature, which product or row holds each active barcode, and which row already edits
 * an id. Later rows are therefore judged against earlier ones. The review keeps each row's
 * verdict, and accepted answers the creates and updates.
 */
#include "product_csv.h"

#include "catalogue/product_rules.h"
#include "io/durable_file.h"
#include "records/enum_names.h"
#include "session/clock.h"
#include "text/csv_text.h"
#include "text/number_text.h"

#include <QCryptographicHash>
#include <QSet>

namespace Tillbook {

namespace {

// The order matches productCsvColumns, so a Column value indexes both the header names and the
// column-to-field map.
enum Column {
    IdColumn,
    TitleColumn,
    UnitColumn,
    BuyColumn,
    SellColumn,
    BarcodeColumn,
    ActiveColumn,
    ImageColumn,
    ColumnCount
};

// No product field is this long; a longer one is a mistake (a whole file in one cell) and
// would not fit a cloud document either.
constexpr qsizetype maxFieldLength = 10000;

QString activeText(bool active)
{
    return active ? QStringLiteral("true") : QStringLiteral("false");
}

// Case does not matter; any text other than these six words answers nothing, which judge turns
// into a refusal.
std::optional<bool> activeOf(const QString &text)
{
    const QString folded = text.toLower();
    if (folded == u"true" || folded == u"1" || folded == u"yes")
        return true;
    if (folded == u"false" || folded == u"0" || folded == u"no")
        return false;
    return std::nullopt;
}

// What identifies a product for the eye: two products with the same signature look the same in
// the file, so a row matching a stored product was imported before.
QString signature(const Product &product)
{
    // Fields are joined with the ASCII unit-separator character, which rarely occurs in a cell, so
    // a comma or semicolon inside a title does not blur two fields together.
    return QStringList {product.title,
                        enumName(product.unit),
                        shortestDecimal(product.buyPrice),
                        shortestDecimal(product.sellPrice),
                        product.barcode,
                        product.imageUrl,
                        activeText(product.isActive)}
        .join(QChar(0x1f));
}

// With a semicolon separator a spreadsheet writes decimals with a comma: "12,5".
QString priceText(QString text, char separator)
{
    text = text.trimmed();
    // Only a single comma with no dot is taken as a decimal comma: with a semicolon separator
    // "12,5" becomes "12.5", while "1,234.5" or "1,2,3" stay as written for the draft check to
    // judge.
    if (separator == ';' && text.count(u',') == 1 && !text.contains(u'.'))
        text.replace(u',', u'.');
    return text;
}

// Who holds a barcode while the rows are judged: a stored active product or an earlier row.
struct BarcodeHolder
{
    QString productId; // empty for a product the file creates
    QString title;
    int row = 0; // 0 for a stored product
};

// Judges rows in file order, and its maps change with each row it lets through, so each row must
// be seen once, in order.
class RowJudge
{
public:
    RowJudge(const QList<Product> &existing, const QHash<QString, UnitType> &unitNames,
             const std::array<qsizetype, ColumnCount> &columns, qsizetype width, char separator,
             const QString &projectId, const Clock &clock)
        : m_projectId(projectId)
        , m_unitNames(unitNames)
        , m_columns(columns)
        , m_width(width)
        , m_separator(separator)
        , m_clock(clock)
    {
        for (const Product &product : existing) {
            const QString id = product.id.value_or(QString());
            m_byId.insert(id, product);
            m_bySignature.insert(signature(product), product);
            // Only active products with a barcode other than the text "none" hold one; "none" is
            // never held, so many products may carry it.
            if (product.isActive && product.barcode != u"none") {
                m_barcodes.insert(product.barcode, {id, product.title, 0});
                m_barcodeOf.insert(id, product.barcode);
            }
        }
    }

    ProductImportRow judge(const QStringList &fields, int rowNumber)
    {
        ProductImportRow row;
        row.row = rowNumber;
        const auto refuse = [&row](AppStrings why, const QString &detail = {}) {
            row.action = ImportAction::Refused;
            row.refusal = why;
            row.detail = detail;
            return row;
        };
        // A row shorter than the header, or one with non-blank cells beyond it, is refused with
        // its field count against the header's width, for example 5/8; blank trailing cells are
        // allowed.
        if (fields.size() < m_width
            || std::any_of(fields.begin() + m_width, fields.end(),
                           [](const QString &field) { return !field.trimmed().isEmpty(); }))
            return refuse(AppStrings::Import_field_count,
                          QString::number(fields.size()) + u'/' + QString::number(m_width));
        for (int column = 0; column < ColumnCount; ++column) {
            // Columns the header lacks (index -1) are skipped, and the refusal names the column by
            // its header name.
            if (m_columns[column] >= 0 && fields[m_columns[column]].size() > maxFieldLength)
                return refuse(AppStrings::Import_field_too_long, productCsvColumns()[column]);
        }
        // Answers nothing for a column the header lacks, so value_or can fall back to the edited
        // product's field.
        const auto cell = [this, &fields](Column column) -> std::optional<QString> {
            if (m_columns[column] < 0)
                return std::nullopt;
            return fields[m_columns[column]];
        };

        // A refused row still shows its title, so the shop finds it in the sheet.
        row.product.title = *cell(TitleColumn);
        const QString id = cell(IdColumn).value_or(QString()).trimmed();
        std::optional<Product> edited;
        // An id cell that names no stored product is not an edit: the row is judged as new, and
        // the id becomes part of its key.
        if (!id.isEmpty() && m_byId.contains(id)) {
            // A second row editing the same stored product is refused and points at the first;
            // m_rowOfId is filled only after a row passes every check.
            if (const int earlier = m_rowOfId.value(id); earlier > 0) {
                row.otherRow = earlier;
                return refuse(AppStrings::Import_same_id);
            }
            edited = m_byId.value(id);
        }

        ProductDraft draft;
        draft.title = *cell(TitleColumn);
        // Unit, like title and the prices, is a required column, so its cell is always present; an
        // empty unit leaves the draft's unit unset.
        const QString unitText = cell(UnitColumn)->trimmed();
        if (!unitText.isEmpty()) {
            // The lookup uses lower-cased text, which matches the keys unitNamesForImport builds
            // from enum names and translated labels.
            const auto unit = m_unitNames.find(unitText.toLower());
            if (unit == m_unitNames.end())
                return refuse(AppStrings::Import_bad_unit, unitText);
            draft.unitName = enumName(*unit);
        }
        draft.buyPrice = priceText(*cell(BuyColumn), m_separator);
        draft.sellPrice = priceText(*cell(SellColumn), m_separator);
        // A missing barcode or image column keeps an edited product's value; for a new product it
        // leaves the field empty.
        draft.barcode = cell(BarcodeColumn).value_or(edited ? edited->barcode : QString());
        draft.imageUrl = cell(ImageColumn).value_or(edited ? edited->imageUrl : QString());
        const QString activeCell = cell(ActiveColumn).value_or(QString()).trimmed();
        // An empty or absent active cell keeps an edited product's state and makes a new product
        // active.
        const std::optional<bool> active = activeCell.isEmpty()
            ? std::optional(edited ? edited->isActive : true)
            : activeOf(activeCell);
        if (!active)
            return refuse(AppStrings::Import_bad_active, activeCell);
        draft.isActive = *active;
        if (const std::optional<AppStrings> wrong = checkProductDraft(draft))
            return refuse(*wrong);

        row.product = productOfDraft(draft, edited ? id : QString(), edited, m_clock);
        // Set again after productOfDraft, so the parsed state is what the signature and barcode
        // checks see.
        row.product.isActive = *active;
        const QString looks = signature(row.product);
        if (edited) {
            // An edit whose signature equals the stored one keeps the stored record exactly as it
            // is.
            row.action
                = looks == signature(*edited) ? ImportAction::Unchanged : ImportAction::Update;
            if (row.action == ImportAction::Unchanged)
                row.product = *edited;
        } else {
            // The same row of the same file always makes the same id: a batch the cloud took
            // without the till hearing of it is replaced, not doubled, by the next import.
            const QString key = id + QChar(0x1f) + looks;
            // The occurrence counter tells identical rows in one file apart: the second copy of a
            // row hashes with 2 and gets its own id instead of matching the first.
            const QString madeId = importedProductId(m_projectId, key, ++m_occurrences[key]);
            if (const auto made = m_byId.constFind(madeId); made != m_byId.cend()) {
                // Made by this row before, perhaps changed since in the editor: left as it is.
                row.action = ImportAction::Unchanged;
                row.product = *made;
            } else if (const auto same = m_bySignature.constFind(looks);
                       same != m_bySignature.cend()) {
                row.action = ImportAction::Unchanged;
                row.product = *same;
            } else {
                row.action = ImportAction::Create;
                row.product.id = madeId;
            }
        }
        const QString ownId = row.product.id.value_or(QString());

        const QString barcode = row.product.barcode;
        if (barcode != u"none") {
            const auto holder = m_barcodes.constFind(barcode);
            // A row may keep a barcode its own product already holds; a created product is never
            // its own holder, so any holder found means a clash.
            const bool itself = row.action != ImportAction::Create && holder != m_barcodes.cend()
                && holder->productId == ownId;
            if (holder != m_barcodes.cend() && !itself) {
                row.otherRow = holder->row;
                return refuse(AppStrings::Duplicate_Barcode, holder->title);
            }
        }

        // The row holds its barcode from now on, in place of the product's old one.
        if (row.action != ImportAction::Create) {
            // Unchanged rows are recorded too, so a later row with the same id is refused even
            // when this one changed nothing.
            m_rowOfId.insert(ownId, rowNumber);
            // The product's old barcode is released so a later row may take it; a row that turns
            // inactive or has "none" then holds no barcode.
            if (const QString old = m_barcodeOf.take(ownId); !old.isEmpty())
                m_barcodes.remove(old);
        }
        if (row.product.isActive && barcode != u"none") {
            m_barcodes.insert(barcode, {ownId, row.product.title, rowNumber});
            if (!ownId.isEmpty())
                m_barcodeOf.insert(ownId, barcode);
        }
        return row;
    }

private:
    const QString m_projectId;
    const QHash<QString, UnitType> &m_unitNames;
    const std::array<qsizetype, ColumnCount> &m_columns;
    const qsizetype m_width;
    const char m_separator;
    const Clock &m_clock;
    QHash<QString, Product> m_byId;
    QHash<QString, Product> m_bySignature;
    QHash<QString, BarcodeHolder> m_barcodes;
    QHash<QString, QString> m_barcodeOf; // product id -> its barcode in m_barcodes
    QHash<QString, int> m_rowOfId; // product id -> the row that changes it
    QHash<QString, int> m_occurrences; // a new row's id cell and fields -> rows seen with them
};

} // namespace

QStringList productCsvColumns()
{
    return {QStringLiteral("id"),       QStringLiteral("title"),     QStringLiteral("unit"),
            QStringLiteral("buyPrice"), QStringLiteral("sellPrice"), QStringLiteral("barcode"),
            QStringLiteral("isActive"), QStringLiteral("imageUrl")};
}

QByteArray productsCsv(const QList<Product> &products)
{
    QByteArray csv;
    // A rough reserve for the header and about 96 bytes per row, to cut down on regrowth; it is
    // only a hint.
    csv.reserve(64 + products.size() * 96);
    appendCsvRow(csv, productCsvColumns());
    for (const Product &product : products) {
        appendCsvRow(csv,
                     {product.id.value_or(QString()), product.title, enumName(product.unit),
                      shortestDecimal(product.buyPrice), shortestDecimal(product.sellPrice),
                      product.barcode, activeText(product.isActive), product.imageUrl});
    }
    return csv;
}

bool writeProductsCsv(const QString &filePath, const QList<Product> &products, QString *error)
{
    return writeFileAtomically(filePath, productsCsv(products), error);
}

QHash<QString, UnitType> unitNamesForImport(const std::function<QString(AppStrings)> &text)
{
    QHash<QString, UnitType> names;
    for (int index = 0; index < int(enumCount<UnitType>()); ++index) {
        const auto unit = static_cast<UnitType>(index);
        const QString name = enumName(unit);
        // Both the enum name and, where AppStrings has a key of the same name, its translated text
        // are accepted, trimmed and lower-cased; a translation equal to another unit's name
        // overwrites that entry.
        names.insert(name.toLower(), unit);
        if (const auto key = enumFromName<AppStrings>(name))
            names.insert(text(*key).trimmed().toLower(), unit);
    }
    return names;
}

QList<Product> ProductImportReview::accepted() const
{
    QList<Product> products;
    for (const ProductImportRow &row : rows) {
        // Unchanged and refused rows are left out, so saving the review writes only what differs.
        if (row.action == ImportAction::Create || row.action == ImportAction::Update)
            products.append(row.product);
    }
    return products;
}

int ProductImportReview::count(ImportAction action) const
{
    return int(std::count_if(rows.begin(), rows.end(), [action](const ProductImportRow &row) {
        return row.action == action;
    }));
}

ProductImportReview reviewProductCsv(const QByteArray &bytes, const QList<Product> &existing,
                                     const QHash<QString, UnitType> &unitNames,
                                     const QString &projectId, const Clock &clock)
{
    ProductImportReview review;
    QByteArrayView text(bytes);
    // A leading UTF-8 byte-order mark is dropped so it does not stick to the first header name.
    if (text.startsWith("\xEF\xBB\xBF"))
        text = text.sliced(3);
    if (text.trimmed().isEmpty()) {
        review.fileError = AppStrings::Import_empty_file;
        return review;
    }
    const char separator = detectCsvSeparator(text);
    const CsvRecords read = readCsvRecords(text, separator);
    // An unclosed quote rejects the whole file; the detail is the number of records that were
    // read.
    if (read.unclosedQuote) {
        review.fileError = AppStrings::Import_unclosed_quote;
        review.fileErrorDetail = QString::number(read.records.size());
        return review;
    }

    const QStringList header = read.records.value(0);
    std::array<qsizetype, ColumnCount> columns;
    columns.fill(-1);
    const QStringList names = productCsvColumns();
    for (qsizetype index = 0; index < header.size(); ++index) {
        const QString name = header[index].trimmed();
        const auto known = std::find_if(names.begin(), names.end(), [&name](const QString &each) {
            return each.compare(name, Qt::CaseInsensitive) == 0;
        });
        const qsizetype column = known == names.end() ? -1 : known - names.begin();
        // The first header cell with a known name wins; a repeated known name, like an unknown
        // one, is listed as ignored.
        if (column >= 0 && columns[column] < 0)
            columns[column] = index;
        else if (!name.isEmpty())
            review.ignoredColumns.append(name);
    }
    QStringList missing;
    for (const Column required : {TitleColumn, UnitColumn, BuyColumn, SellColumn}) {
        if (columns[required] < 0)
            missing.append(names[required]);
    }
    if (!missing.isEmpty()) {
        review.fileError = AppStrings::Import_missing_columns;
        review.fileErrorDetail = missing.join(u", ");
        return review;
    }

    // The header's width is the row width every row is measured against.
    RowJudge judge(existing, unitNames, columns, header.size(), separator, projectId, clock);
    for (qsizetype index = 1; index < read.records.size(); ++index) {
        const QStringList &fields = read.records[index];
        // Spreadsheets pad a sheet with rows of empty cells: they are no products.
        if (std::all_of(fields.begin(), fields.end(),
                        [](const QString &field) { return field.trimmed().isEmpty(); }))
            continue;
        // Row numbers count the header as row 1, as a spreadsheet shows them, so the first data
        // record is row 2; skipped blank rows still use up their numbers.
        review.rows.append(judge.judge(fields, int(index + 1)));
    }
    if (review.rows.isEmpty())
        review.fileError = AppStrings::Import_no_rows;
    return review;
}

QString importVerdictText(const ProductImportRow &row,
                          const std::function<QString(AppStrings)> &text)
{
    switch (row.action) {
    case ImportAction::Create:
        return text(AppStrings::Import_new);
    case ImportAction::Update:
        return text(AppStrings::Import_update);
    case ImportAction::Unchanged:
        return text(AppStrings::Import_already_saved);
    case ImportAction::Refused:
        break;
    }
    const AppStrings why = row.refusal.value_or(AppStrings::Import_refused);
    // otherRow is 0 when the clash is with a stored product, and then only the title in detail is
    // shown.
    const QString other = row.otherRow > 0
        ? text(AppStrings::Import_row) + u' ' + QString::number(row.otherRow)
        : QString();
    // For a duplicate barcode the holder shown is the earlier row with its title, or only the
    // stored product's title, followed by the barcode.
    if (why == AppStrings::Duplicate_Barcode) {
        const QString holder = other.isEmpty() ? row.detail : other + u" (" + row.detail + u')';
        return text(why) + u": " + holder + u' ' + text(AppStrings::same_bar_code) + u" ["
            + row.product.barcode + u']';
    }
    QString line = text(why);
    if (!row.detail.isEmpty())
        line += u": " + row.detail;
    if (!other.isEmpty())
        line += u" (" + other + u')';
    return line;
}

QString importedProductId(const QString &projectId, const QString &rowKey, int occurrence)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(projectId.toUtf8());
    // Separators between the parts keep, for example, project "ab" with key "c" apart from project
    // "a" with key "bc".
    hash.addData(QByteArrayView("\x1f"));
    hash.addData(rowKey.toUtf8());
    hash.addData(QByteArrayView("\x1f"));
    hash.addData(QByteArray::number(occurrence));
    // 128 bits: distinct rows meet with a likelihood far below that of a disk error.
    return u"P-" + QString::fromLatin1(hash.resultView().first(16).toByteArray().toHex());
}

} // namespace Tillbook
