#pragma once

#include <QListView>
#include <QStringListModel>
#include <QTimer>

namespace Tillbook {

// A printer shown in a list: its name and, fainter under it, where it is (an address).
struct PrinterEntry
{
    QString name;
    QString detail;
};

// The printers of one page of the printer dialog: an icon and a name per line, the chosen one
// on the accent background. A tap, a long press (held past the press-and-hold interval) and,
// where entries can be removed, a tap on the close mark at the line's end are told apart. With
// no entry the list shows a centred text; a tap on it asks again.
class PrinterList : public QListView
{
    Q_OBJECT

public:
    explicit PrinterList(QWidget *parent = nullptr);

    void setEntries(const QList<PrinterEntry> &entries);
    const QList<PrinterEntry> &entries() const { return m_entries; }
    // The entry drawn as chosen, by name; none when no entry has it.
    void setSelectedName(const QString &name);
    const QString &selectedName() const { return m_selected; }
    void setEmptyText(const QString &text);
    const QString &emptyText() const { return m_emptyText; }
    void setRemovable(bool removable) { m_removable = removable; }

    // Where a line is drawn and where its close mark sits, for the owner's tests.
    QRect entryRect(int row) const;
    QRect removeRect(int row) const;

Q_SIGNALS:
    void tapped(int row);
    void longPressed(int row);
    void removeRequested(int row);
    void emptyTapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QStringListModel m_model;
    QList<PrinterEntry> m_entries;
    QString m_selected;
    QString m_emptyText;
    bool m_removable = false;
    QTimer m_hold;
    int m_pressedRow = -1;
    bool m_held = false;
};

} // namespace Tillbook
