/*
 * Shows printer entries in a QListView whose QStringListModel holds only names, while m_entries
 * holds each name and detail; setEntries sets both together. PrinterDelegate paints each line from
 * m_entries by row and asks the list for the chosen name and the close-mark rect. A press starts a
 * single-shot timer. The release then chooses between a tap, a long press, a removal or an empty
 * tap, using m_pressedRow and m_held.
 */
#include "printer_list.h"

#include "kit/card_grid.h"
#include "kit/icons.h"
#include "kit/theme.h"
#include "screens/screen_icons.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleHints>
#include <QStyledItemDelegate>

namespace Tillbook {

namespace {

// Each line is 56 px high with 3 px gaps above and below; the printer icon is 28 px and the close
// mark 22 px.
constexpr int entryHeight = 56;
constexpr int iconSize = 28;
constexpr int closeSize = 22;

// One printer line, painted in the theme on show, mirrored in right-to-left languages.
class PrinterDelegate : public QStyledItemDelegate
{
public:
    explicit PrinterDelegate(PrinterList *list)
        : QStyledItemDelegate(list)
        , m_list(list)
    { }

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        // A width of 0 leaves the width to the view; every line has the same height, in line with
        // setUniformItemSizes.
        return {0, entryHeight};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        // Entries are read from the list, not from the model, which holds only names.
        const PrinterEntry &entry = m_list->entries().at(index.row());
        // An empty selected name marks nothing, even when an entry's name is empty.
        const bool chosen
            = !m_list->selectedName().isEmpty() && entry.name == m_list->selectedName();
        const QRect box = option.rect.adjusted(0, 3, 0, -3);
        painter->save();
        painter->fillRect(
            box, Theme::pick(chosen ? AppColors::buttonAddBlue() : AppColors::canvasColor1()));
        const bool rtl = option.direction == Qt::RightToLeft;
        // alignedRect with the line's direction puts the icon at the start edge: the left, or the
        // right in right-to-left.
        const QRect iconRect
            = QStyle::alignedRect(option.direction, Qt::AlignLeft | Qt::AlignVCenter,
                                  {iconSize, iconSize}, box.adjusted(12, 0, -12, 0));
        ScreenIcons::icon(ScreenIcons::Shape::Printer, AppColors::white()).paint(painter, iconRect);
        // The text starts 12 margin + 28 icon + 12 gap = 52 px from the start edge.
        QRect text = box.adjusted(12 + iconSize + 12, 4, -12, -4);
        if (rtl)
            text = box.adjusted(12, 4, -(12 + iconSize + 12), -4);
        // removeRect is invalid unless the list is removable, so lines in a list without removal
        // give the text the full width.
        if (index.row() >= 0 && m_list->removeRect(index.row()).isValid()) {
            const QRect close = m_list->removeRect(index.row());
            // On the chosen line's red a red mark would vanish: it takes the text's colour.
            Icons::close(chosen ? AppColors::white() : AppColors::redColor()).paint(painter, close);
            if (rtl)
                text.setLeft(close.right() + 8);
            else
                text.setRight(close.left() - 8);
        }
        const Qt::Alignment start = Theme::readingStart(option.direction);
        painter->setPen(Theme::pick(AppColors::white()));
        painter->setFont(Theme::font(15, QFont::Bold));
        // With a detail, the name takes the upper part and the detail the bottom 18 px: a 56 px
        // line gives a 50 px box, a 42 px text area, 24 px for the name and 18 px for the address.
        const QRect nameRect = entry.detail.isEmpty() ? text : text.adjusted(0, 0, 0, -18);
        painter->drawText(
            nameRect, start | Qt::AlignVCenter,
            painter->fontMetrics().elidedText(entry.name, Qt::ElideRight, nameRect.width()));
        if (!entry.detail.isEmpty()) {
            painter->setPen(Theme::pick(AppColors::white54()));
            painter->setFont(Theme::font(12));
            painter->drawText(text.adjusted(0, text.height() - 18, 0, 0), start | Qt::AlignVCenter,
                              entry.detail);
        }
        painter->restore();
    }

private:
    PrinterList *m_list;
};

} // namespace

PrinterList::PrinterList(QWidget *parent)
    : QListView(parent)
{
    setObjectName(QStringLiteral("PrinterList"));
    setModel(&m_model);
    setItemDelegate(new PrinterDelegate(this));
    // No view selection and no editing: the chosen line is drawn from m_selected.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFrameShape(QFrame::NoFrame);
    setUniformItemSizes(true);
    viewport()->setAutoFillBackground(false);
    viewport()->setCursor(Qt::PointingHandCursor);
    m_hold.setSingleShot(true);
    // When the hold timer fires on a pressed row, the press becomes a long press; m_held makes the
    // release that follows emit nothing else.
    connect(&m_hold, &QTimer::timeout, this, [this] {
        if (m_pressedRow < 0)
            return;
        m_held = true;
        Q_EMIT longPressed(m_pressedRow);
    });
}

void PrinterList::setEntries(const QList<PrinterEntry> &entries)
{
    // The model gets only the names, giving the view one row per entry; m_entries keeps the
    // details for painting.
    m_entries = entries;
    QStringList names;
    for (const PrinterEntry &entry : entries)
        names.append(entry.name);
    m_model.setStringList(names);
    viewport()->update();
}

void PrinterList::setSelectedName(const QString &name)
{
    m_selected = name;
    viewport()->update();
}

void PrinterList::setEmptyText(const QString &text)
{
    m_emptyText = text;
    viewport()->update();
}

QRect PrinterList::entryRect(int row) const
{
    return visualRect(m_model.index(row));
}

QRect PrinterList::removeRect(int row) const
{
    if (!m_removable)
        return {};
    const QRect box = entryRect(row);
    // A 22 px square at the line's end edge, 12 px in, mirrored with the layout direction.
    return QStyle::alignedRect(layoutDirection(), Qt::AlignRight | Qt::AlignVCenter,
                               {closeSize, closeSize}, box.adjusted(12, 0, -12, 0));
}

void PrinterList::paintEvent(QPaintEvent *event)
{
    if (m_entries.isEmpty()) {
        // With no entries, the list paints only the empty text.
        CardGrid::paintEmptyText(this, m_emptyText);
        return;
    }
    QListView::paintEvent(event);
}

void PrinterList::mousePressEvent(QMouseEvent *event)
{
    // Each press resets the state; only a left press on a line arms the timer, for the platform's
    // press-and-hold interval.
    QListView::mousePressEvent(event);
    m_held = false;
    m_pressedRow = -1;
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid())
        return;
    m_pressedRow = index.row();
    m_hold.start(QGuiApplication::styleHints()->mousePressAndHoldInterval());
}

void PrinterList::mouseReleaseEvent(QMouseEvent *event)
{
    QListView::mouseReleaseEvent(event);
    m_hold.stop();
    // The state is cleared before deciding, so a release never reuses an earlier press.
    const int pressed = std::exchange(m_pressedRow, -1);
    if (event->button() != Qt::LeftButton || std::exchange(m_held, false))
        return;
    const QPoint at = event->position().toPoint();
    // With no entries, any left release counts as an empty tap, wherever the press was.
    if (m_entries.isEmpty()) {
        Q_EMIT emptyTapped();
        return;
    }
    const QModelIndex index = indexAt(at);
    // A tap counts only when press and release land on the same line: pressing one line and
    // releasing on another emits nothing.
    if (pressed < 0 || !index.isValid() || index.row() != pressed)
        return;
    // A release inside the close mark asks for removal; anywhere else on the line it taps.
    // removeRect is empty when the list is not removable, so then every release taps.
    if (removeRect(pressed).contains(at))
        Q_EMIT removeRequested(pressed);
    else
        Q_EMIT tapped(pressed);
}

} // namespace Tillbook
