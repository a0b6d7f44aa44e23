#pragma once

#include "receipt/ticket_paper_setting.h"

#include <QWidget>

class QToolButton;
class QVBoxLayout;

namespace Tillbook {

class SimpleInput;
class Translator;

// The editor of the receipt's extra lines: a caption with an add button, then one row per line
// (a caption field, a value field and a red close button). The editor keeps its own rows, half
// typed ones too; the setting only gets the rows whose caption and value are both filled.
class OtherDataWidget : public QWidget
{
    Q_OBJECT

public:
    OtherDataWidget(const Translator &translator, const QList<OtherDataItem> &lines,
                    QWidget *parent = nullptr);

    QToolButton *addButton() const { return m_add; }
    int rowCount() const { return int(m_rows.size()); }
    SimpleInput *keyInput(int row) const { return m_rows.at(row).key; }
    SimpleInput *valueInput(int row) const { return m_rows.at(row).value; }
    QToolButton *closeButton(int row) const { return m_rows.at(row).close; }
    // The rows the setting takes, in row order.
    QList<OtherDataItem> completeLines() const;

Q_SIGNALS:
    void linesChanged(const QList<OtherDataItem> &completeLines);

private:
    struct Row
    {
        QWidget *line;
        SimpleInput *key;
        SimpleInput *value;
        QToolButton *close;
    };
    void addRow(const OtherDataItem &item);

    const Translator &m_translator;
    QToolButton *m_add;
    QVBoxLayout *m_rowsLayout;
    QList<Row> m_rows;
};

} // namespace Tillbook
