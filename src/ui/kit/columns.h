#pragma once

#include <QList>
#include <QListView>
#include <QRect>
#include <QWidget>

#include <functional>

namespace Tillbook {

// Columns of a wide list row, cut from the row by their shares of its width and laid out in
// the reading order of `direction` (the first column at the right edge in Arabic). Each is
// narrowed by half of `gap` on both sides.
QList<QRect> splitColumns(const QRect &row, Qt::LayoutDirection direction, const QList<int> &shares,
                          int gap = 6);

// The column titles of a wide list, on a strip of their own above its rows; the titles are
// asked for at each paint, so a language change needs no rebuild.
class ColumnHeader : public QWidget
{
public:
    ColumnHeader(std::function<QStringList()> titles, QList<int> shares, int padding,
                 QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<QStringList()> m_titles;
    QList<int> m_shares;
    int m_padding;
};

// A list of painted rows under a strip of column titles on wide screens; on small screens the
// rows are cards and the strip hides. An empty list shows a line of text instead of rows.
class HeadedListView : public QListView
{
public:
    static constexpr int headerHeight = 34;

    HeadedListView(std::function<QStringList()> titles, QList<int> shares, int padding,
                   std::function<QString()> emptyText, QWidget *parent = nullptr);

    QWidget *columnHeader() const { return m_header; }

protected:
    // The subclass's delegate has switched between rows and cards: lay the list out again.
    void showCards(bool cards, bool changed);
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void placeHeader();

    ColumnHeader *m_header;
    std::function<QString()> m_emptyText;
};

} // namespace Tillbook
