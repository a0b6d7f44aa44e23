/*
 * ProductImportModel shows each reviewed import row as a table line, and its verdict column first
 * gives the review's own verdict, then after an import whether the row was saved.
 * ProductImportDialog shows the file's counts and any ignored columns above that table. Import
 * runs importProducts on the accepted rows and feeds the progress bar. Cancel during the run only
 * asks the import to stop. finishImport writes the saved and unsaved account into the model and a
 * label, shows a notice and emits importFinished.
 */
#include "product_import_dialog.h"

#include "app_context.h"
#include "kit/simple_button.h"
#include "kit/theme.h"
#include "records/enum_names.h"
#include "text/number_text.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTableView>
#include <QVBoxLayout>

namespace Tillbook {

ProductImportModel::ProductImportModel(const Translator &translator, QList<ProductImportRow> rows,
                                       QObject *parent)
    : QAbstractTableModel(parent)
    , m_translator(translator)
    , m_rows(std::move(rows))
    , m_account(m_rows.size())
{ }

int ProductImportModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent gets no rows, which keeps the model a flat table.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ProductImportModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnTotal;
}

QString ProductImportModel::verdict(int row) const
{
    if (!m_account[row].isEmpty())
        return m_account[row];
    return importVerdictText(m_rows[row],
                             [this](AppStrings key) { return m_translator.trans(key); });
}

QVariant ProductImportModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const ProductImportRow &row = m_rows[index.row()];
    const bool refused = row.action == ImportAction::Refused;
    if (role == Qt::ForegroundRole && index.column() == VerdictColumn) {
        // Unsaved rows are recognised by the translated "not saved" prefix that setAccount writes,
        // so the two must keep using the same text.
        if (refused
            || m_account[index.row()].startsWith(m_translator.trans(AppStrings::Import_not_saved)))
            return Theme::pick(AppColors::redColor());
        return {};
    }
    // The tooltip repeats the cell text, which helps because cells do not wrap.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    // A refused row shows its title and its verdict, nothing of what it failed to give.
    switch (index.column()) {
    case RowColumn:
        return row.row;
    case TitleColumn:
        return row.product.title;
    case UnitColumn:
        return refused
            ? QVariant()
            : QVariant(m_translator.trans(*enumFromName<AppStrings>(enumName(row.product.unit))));
    case BuyColumn:
        return refused ? QVariant() : QVariant(shortestDecimal(row.product.buyPrice));
    case SellColumn:
        return refused ? QVariant() : QVariant(shortestDecimal(row.product.sellPrice));
    case BarcodeColumn:
        return refused ? QVariant() : QVariant(row.product.barcode);
    case VerdictColumn:
        return verdict(index.row());
    default:
        return {};
    }
}

QVariant ProductImportModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // Indexed by section, so the caption order has to follow the column numbering.
    static constexpr AppStrings captions[]
        = {AppStrings::Import_row, AppStrings::TITLE,    AppStrings::UNITE,         AppStrings::BUY,
           AppStrings::SALE,       AppStrings::CODE_BAR, AppStrings::Import_verdict};
    return m_translator.trans(captions[section]);
}

// The saved count is applied to accepted rows (Create or Update) in table order. Example: rows
// Create, Refused, Update, Create with saved 2 mark rows 0 and 2 saved and row 3 not saved.
// Refused and Unchanged rows keep their review verdict.
void ProductImportModel::setAccount(qsizetype saved, const QString &reason)
{
    qsizetype accepted = 0;
    for (qsizetype index = 0; index < m_rows.size(); ++index) {
        const ImportAction action = m_rows[index].action;
        if (action != ImportAction::Create && action != ImportAction::Update)
            continue;
        if (accepted++ < saved) {
            m_account[index] = m_translator.trans(AppStrings::Import_saved);
        } else {
            m_account[index] = m_translator.trans(AppStrings::Import_not_saved);
            if (!reason.isEmpty())
                m_account[index] += u": " + reason;
        }
    }
    // A single change notice covers the whole verdict column, for both text and colour.
    Q_EMIT dataChanged(index(0, VerdictColumn), index(rowCount() - 1, VerdictColumn));
}

ProductImportDialog::ProductImportDialog(AppContext &till, const QString &fileName,
                                         ProductImportReview review, QWidget *parent)
    : KitDialog(parent)
    , m_till(till)
    , m_review(std::move(review))
    , m_model(new ProductImportModel(till.translator, m_review.rows, this))
    , m_table(new QTableView(this))
    , m_summary(new QLabel(this))
    , m_account(new QLabel(this))
    , m_progress(new QProgressBar(this))
    , m_close(new SimpleButton(AppColors::black38(), till.translator.trans(AppStrings::CANCEL), 40,
                               12, 100, this))
    , m_import(new SimpleButton(AppColors::buttonAddBlue(),
                                till.translator.trans(AppStrings::Import_products), 40, 12, 140,
                                this))
{
    const Translator &t = till.translator;
    setObjectName(QStringLiteral("productImportDialog"));
    setMinimumSize(760, 420);
    auto *heading = new QLabel(t.trans(AppStrings::Import_products) + u" — " + fileName, this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    heading->setWordWrap(true);

    QStringList lines;
    // A file error replaces the counts line; its detail is appended when present.
    if (m_review.fileError) {
        QString line = t.trans(*m_review.fileError);
        if (!m_review.fileErrorDetail.isEmpty())
            line += u": " + m_review.fileErrorDetail;
        lines.append(line);
    } else {
        // Example line: "New: 3 · Update: 1 · Already saved: 5 · Refused: 2", using the translated
        // captions.
        lines.append(QStringLiteral("%1: %2 · %3: %4 · %5: %6 · %7: %8")
                         .arg(t.trans(AppStrings::Import_new))
                         .arg(m_review.count(ImportAction::Create))
                         .arg(t.trans(AppStrings::Import_update))
                         .arg(m_review.count(ImportAction::Update))
                         .arg(t.trans(AppStrings::Import_already_saved))
                         .arg(m_review.count(ImportAction::Unchanged))
                         .arg(t.trans(AppStrings::Import_refused))
                         .arg(m_review.count(ImportAction::Refused)));
    }
    if (!m_review.ignoredColumns.isEmpty())
        lines.append(t.trans(AppStrings::Import_ignored_columns) + u": "
                     + m_review.ignoredColumns.join(u", "));
    m_summary->setObjectName(QStringLiteral("importSummary"));
    m_summary->setText(lines.join(u'\n'));
    m_summary->setWordWrap(true);
    // The summary turns red only for a file error.
    if (m_review.fileError) {
        QPalette palette = m_summary->palette();
        palette.setColor(QPalette::WindowText, Theme::pick(AppColors::redColor()));
        m_summary->setPalette(palette);
    }

    m_table->setObjectName(QStringLiteral("importRows"));
    m_table->setModel(m_model);
    m_table->verticalHeader()->hide();
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setWordWrap(false);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setSectionResizeMode(ProductImportModel::TitleColumn,
                                                      QHeaderView::Stretch);
    m_table->horizontalHeader()->setSectionResizeMode(ProductImportModel::VerdictColumn,
                                                      QHeaderView::Stretch);
    m_table->setFocusPolicy(Qt::NoFocus);
    // The table is hidden when the review has no rows.
    m_table->setVisible(!m_review.rows.isEmpty());

    m_account->setObjectName(QStringLiteral("importAccount"));
    m_account->setWordWrap(true);
    m_account->hide();
    m_progress->setObjectName(QStringLiteral("importProgress"));
    // The bar runs from 0 to the accepted count and shows, for example, "3 / 10".
    m_progress->setRange(0, int(m_review.accepted().size()));
    m_progress->setValue(0);
    m_progress->setFormat(QStringLiteral("%v / %m"));
    m_progress->hide();

    m_close->setObjectName(QStringLiteral("importClose"));
    m_import->setObjectName(QStringLiteral("importStart"));
    // With nothing accepted there is nothing to import, so the button stays disabled.
    m_import->setEnabled(!m_review.accepted().isEmpty());
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_close);
    buttons->addWidget(m_import);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    column->addWidget(heading);
    column->addWidget(m_summary);
    column->addWidget(m_table, 1);
    column->addWidget(m_progress);
    column->addWidget(m_account);
    column->addLayout(buttons);

    connect(m_import, &QPushButton::clicked, this, &ProductImportDialog::startImport);
    connect(m_close, &QPushButton::clicked, this, [this] {
        // During an import the batch being written ends first; the import stops after it.
        if (m_importing)
            m_cancelRequested = true;
        else
            accept();
    });
}

void ProductImportDialog::startImport()
{
    if (m_importing)
        return;
    m_importing = true;
    // Hiding Import leaves only Close, which now means cancel until finishImport.
    m_import->hide();
    m_progress->show();
    // Both callbacks outlive any guarantee about the dialog. If it is destroyed, progress is not
    // touched and the stop question answers yes, so the import ends.
    QPointer<ProductImportDialog> self(this);
    auto importing = importProducts(
        m_till.productService, m_till.products, m_review.accepted(),
        [self](qsizetype saved, qsizetype) {
            if (self)
                self->m_progress->setValue(int(saved));
        },
        [self] { return !self || self->m_cancelRequested; });
    // Tied to this dialog as context, so finishImport is not run on a dialog that no longer
    // exists.
    QCoro::connect(std::move(importing), this,
                   [this](const ProductImportOutcome &outcome) { finishImport(outcome); });
}

void ProductImportDialog::finishImport(const ProductImportOutcome &outcome)
{
    const Translator &t = m_till.translator;
    m_importing = false;
    // A cancel's reason takes priority over the import's failure text. On a full success both are
    // empty, so no reason line is added.
    const QString reason
        = outcome.cancelled ? t.trans(AppStrings::Import_cancelled) : outcome.failure;
    m_model->setAccount(outcome.saved, reason);
    // Example: 7 of 10 saved gives "Saved: 7 · Not saved: 3".
    QString account = t.trans(AppStrings::Import_saved) + u": " + QString::number(outcome.saved)
        + u" · " + t.trans(AppStrings::Import_not_saved) + u": "
        + QString::number(outcome.total - outcome.saved);
    if (!reason.isEmpty())
        account += u"\n" + reason;
    m_account->setText(account);
    m_account->show();
    // With m_importing now false, a click on the relabelled button accepts the dialog.
    m_close->setText(t.trans(AppStrings::finish));
    const bool complete = outcome.saved == outcome.total;
    // A complete import gives a green notice for 2500 ms; any shortfall gives a red one for 4000
    // ms.
    m_till.notices.showNotice({t.trans(complete ? AppStrings::Import_finished : AppStrings::Error),
                               account, complete ? 2500 : 4000,
                               complete ? AppColors::greenColor() : AppColors::redColor()});
    Q_EMIT importFinished(outcome);
}

} // namespace Tillbook
