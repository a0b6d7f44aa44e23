#pragma once

#include "catalogue/product_csv.h"
#include "kit/dialogs.h"
#include "product_import.h"

#include <QAbstractTableModel>
#include <QCoroTask>

class QLabel;
class QProgressBar;
class QTableView;

namespace Tillbook {

class AppContext;
class SimpleButton;

// The rows of an import preview: the row number, what the file says and the verdict, which
// becomes the saved or not-saved account once the import ran.
class ProductImportModel : public QAbstractTableModel
{
public:
    enum ColumnIndex {
        RowColumn,
        TitleColumn,
        UnitColumn,
        BuyColumn,
        SellColumn,
        BarcodeColumn,
        VerdictColumn,
        ColumnTotal
    };

    ProductImportModel(const Translator &translator, QList<ProductImportRow> rows,
                       QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // After the import: the first `saved` accepted rows are saved, the other accepted ones are
    // not, for `reason`.
    void setAccount(qsizetype saved, const QString &reason);
    QString verdict(int row) const;

private:
    const Translator &m_translator;
    QList<ProductImportRow> m_rows;
    QStringList m_account; // per row; empty until the import ran or for rows it did not write
};

// The preview of a CSV file before anything is written: every row with its verdict, the
// ignored columns, and the import of the accepted rows with a progress bar that can be
// cancelled between batches. Ends with the account of saved and unsaved rows.
class ProductImportDialog : public KitDialog
{
    Q_OBJECT

public:
    ProductImportDialog(AppContext &till, const QString &fileName, ProductImportReview review,
                        QWidget *parent = nullptr);

    ProductImportModel *model() const { return m_model; }
    QTableView *table() const { return m_table; }
    QLabel *summaryLabel() const { return m_summary; }
    QLabel *accountLabel() const { return m_account; }
    QProgressBar *progressBar() const { return m_progress; }
    SimpleButton *importButton() const { return m_import; }
    SimpleButton *closeButton() const { return m_close; }
    bool isImporting() const { return m_importing; }

Q_SIGNALS:
    void importFinished(const Tillbook::ProductImportOutcome &outcome);

private:
    void startImport();
    void finishImport(const ProductImportOutcome &outcome);

    AppContext &m_till;
    ProductImportReview m_review;
    ProductImportModel *m_model;
    QTableView *m_table;
    QLabel *m_summary;
    QLabel *m_account;
    QProgressBar *m_progress;
    SimpleButton *m_close;
    SimpleButton *m_import;
    bool m_importing = false;
    bool m_cancelRequested = false;
};

} // namespace Tillbook
