/*
 * Edits the receipt's extra caption/value lines as a column of rows under a caption and a "+"
 * button. Each row's widgets sit under one line widget recorded in m_rows. Any edit or removal
 * emits linesChanged with completeLines: the rows whose trimmed caption and value are both
 * non-empty, in row order. Rows given at construction are shown as they are, half-filled ones
 * included.
 */
#include "other_data_widget.h"

#include "i18n/translator.h"
#include "kit/icons.h"
#include "kit/simple_input.h"
#include "kit/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace Tillbook {

OtherDataWidget::OtherDataWidget(const Translator &translator, const QList<OtherDataItem> &lines,
                                 QWidget *parent)
    : QWidget(parent)
    , m_translator(translator)
    , m_add(new QToolButton(this))
    , m_rowsLayout(new QVBoxLayout)
{
    setObjectName(QStringLiteral("OtherDataWidget"));
    auto *caption = new QLabel(translator.trans(AppStrings::Other_data), this);
    caption->setFont(Theme::font(15, QFont::Bold));
    m_add->setObjectName(QStringLiteral("addOtherData"));
    m_add->setText(QStringLiteral("+"));
    m_add->setFont(Theme::font(20, QFont::Bold));
    m_add->setToolTip(translator.trans(AppStrings::ADD));
    m_add->setCursor(Qt::PointingHandCursor);
    auto *head = new QHBoxLayout;
    head->addWidget(caption, 1);
    head->addWidget(m_add);
    m_rowsLayout->setSpacing(6);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(head);
    layout->addLayout(m_rowsLayout);
    // Each row's texts are set before its signals are connected, so building the editor emits no
    // linesChanged.
    for (const OtherDataItem &item : lines)
        addRow(item);
    // A new row is empty: nothing to save until both its fields are typed.
    connect(m_add, &QToolButton::clicked, this, [this] { addRow({}); });
}

QList<OtherDataItem> OtherDataWidget::completeLines() const
{
    QList<OtherDataItem> lines;
    for (const Row &row : m_rows) {
        // Both texts are trimmed, so a field holding only spaces counts as empty and the row is
        // left out.
        const OtherDataItem item {row.key->text().trimmed(), row.value->text().trimmed()};
        if (!item.key.isEmpty() && !item.value.isEmpty())
            lines.append(item);
    }
    return lines;
}

void OtherDataWidget::addRow(const OtherDataItem &item)
{
    // The fields and the close button are children of the line widget, so deleting the line
    // deletes them all.
    Row row {new QWidget(this), nullptr, nullptr, nullptr};
    row.key = new SimpleInput(m_translator.trans(AppStrings::TITLE), 1, row.line);
    row.value = new SimpleInput(m_translator.trans(AppStrings::Data), 1, row.line);
    row.close = new QToolButton(row.line);
    row.close->setIcon(Icons::close(AppColors::redColor()));
    row.close->setCursor(Qt::PointingHandCursor);
    row.key->setText(item.key);
    row.value->setText(item.value);
    for (SimpleInput *input : {row.key, row.value})
        input->setFixedHeight(45);
    auto *layout = new QHBoxLayout(row.line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    // The caption and value fields share the width in a 3 to 4 ratio.
    layout->addWidget(row.key, 3);
    layout->addWidget(row.value, 4);
    layout->addWidget(row.close);
    m_rowsLayout->addWidget(row.line);
    m_rows.append(row);

    // Every change sends the full list of complete rows, not just the edited row.
    const auto changed = [this] {
        Q_EMIT linesChanged(completeLines());
    };
    connect(row.key, &SimpleInput::changed, this, changed);
    connect(row.value, &SimpleInput::changed, this, changed);
    QWidget *line = row.line;
    // The row is found by its line widget rather than by index, because earlier removals shift the
    // indexes. deleteLater lets the current click finish before the button goes, and the signal is
    // sent only after the row has left m_rows.
    connect(row.close, &QToolButton::clicked, this, [this, line, changed] {
        const auto found = std::find_if(m_rows.begin(), m_rows.end(),
                                        [line](const Row &r) { return r.line == line; });
        if (found == m_rows.end())
            return;
        m_rows.erase(found);
        line->deleteLater();
        changed();
    });
}

} // namespace Tillbook
