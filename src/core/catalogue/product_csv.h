#pragma once

#include "i18n/app_strings.h"
#include "records/product.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace Tillbook {

class Clock;

// The columns of a product export, in this order.
QStringList productCsvColumns();

// The products as CSV under the header row: RFC 4180 quoting, UTF-8, numbers with a point in
// their shortest form, isActive as "true" or "false".
QByteArray productsCsv(const QList<Product> &products);
// Writes productsCsv to `filePath` atomically: a crash leaves the old file or the new one.
bool writeProductsCsv(const QString &filePath, const QList<Product> &products,
                      QString *error = nullptr);

// The names a unit may be given in a file, folded to lower case: each value name and its
// translation in the interface language.
QHash<QString, UnitType> unitNamesForImport(const std::function<QString(AppStrings)> &text);

enum class ImportAction { Create, Update, Unchanged, Refused };

// What importing one row of the file would do.
struct ProductImportRow
{
    int row = 0; // as a spreadsheet numbers it: the header is row 1
    ImportAction action = ImportAction::Refused;
    Product product; // as it is to be stored; the stored product for Unchanged; only the title
                     // for a refused row (when the row has its fields)
    std::optional<AppStrings> refusal; // why a row is refused
    QString detail; // what the refusal is about: a column, a value, the other product's title
    int otherRow = 0; // the earlier row of the file a refusal is about, 0 for none
};

// The preview of a whole file, made before anything is written. A file error (unreadable,
// missing columns, no rows) leaves nothing to import.
struct ProductImportReview
{
    std::optional<AppStrings> fileError;
    QString fileErrorDetail;
    QStringList ignoredColumns;
    QList<ProductImportRow> rows;

    // The products to write: new and changed ones, in file order.
    QList<Product> accepted() const;
    int count(ImportAction action) const;
};

// Reads a spreadsheet's CSV and judges each row against the project's products (all of them,
// active or not) with the editor's rules. Rows naming an existing product by id update it;
// any other row becomes a new product under importedProductId, unless the product that id
// names or a product with the same fields is already stored (a file imported again adds
// nothing twice). The clock stamps the products' times only: judging the same file again
// gives the same ids.
ProductImportReview reviewProductCsv(const QByteArray &bytes, const QList<Product> &existing,
                                     const QHash<QString, UnitType> &unitNames,
                                     const QString &projectId, const Clock &clock);

// The line the preview shows for a row's verdict, in the interface language.
QString importVerdictText(const ProductImportRow &row,
                          const std::function<QString(AppStrings)> &text);

// The id of the product a new row makes: "P-" and 32 hexadecimal digits drawn from the project,
// the row's id cell and fields (`rowKey`) and how many rows of the file so far had that key,
// the same each time the file is judged. It never meets an editor's id ("P-" and 13 digits).
QString importedProductId(const QString &projectId, const QString &rowKey, int occurrence);

} // namespace Tillbook
