/*
 * Shows a list of tickets as rows, using a model, a delegate that paints the rows, and a list view
 * that turns input into signals. TicketListModel only holds the tickets, and its display text is
 * the ticket id. TicketRowDelegate reads each ticket straight from that model and paints it in one
 * of two ways: six columns on a wide screen, or a card of labelled lines on a small one. Row
 * heights come only from the number of lines and a font line spacing measured once. TicketTable
 * links the model, the delegate and the column header. A single-shot timer and the index of the
 * pressed row turn press, move and release into a tap signal or a long-press signal.
 */
#include "ticket_table.h"

#include "i18n/translate_text_menu.h"
#include "i18n/translator.h"
#include "kit/card_grid.h"
#include "kit/info_row.h"
#include "kit/row_colors.h"
#include "kit/theme.h"
#include "reports/date_range.h"
#include "reports/ticket_list.h"
#include "session/session.h"
#include "text/ticket_summary.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleHints>

namespace Tillbook {

namespace {

// Each row rect loses rowGap at its top and bottom when painted, and rowHeight adds 2 * rowGap
// back, so neighbouring rows keep a 4 px gap between them.
constexpr int rowGap = 2;
constexpr int padding = 8;
constexpr int columnGap = 6;
constexpr int cardLineHeight = 22;
constexpr int dividerHeight = 9;
constexpr int cardLabelWidth = 110;

// The shares add up to 100. The column header gets them in the TicketTable constructor and
// columnRects uses them too, so the titles sit over their cells.
const QList<int> &columnShares()
{
    static const QList<int> shares {16, 13, 15, 40, 9, 7};
    return shares;
}

// A monospace family keeps the summary's columns lined up from one line to the next.
QFont summaryFont()
{
    QFont font = Theme::font(10);
    font.setFamily(QStringLiteral("DejaVu Sans Mono"));
    font.setStyleHint(QFont::Monospace);
    return font;
}

// Line spacings of the row fonts, measured once: row heights are worked out from them alone.
int summaryLineSpacing()
{
    static const int spacing = QFontMetrics(summaryFont()).lineSpacing();
    return spacing;
}

// Measured from the value font of a ticket InfoRow, the kind paintCard uses for its summary line.
int cardSummaryLineSpacing()
{
    static const int spacing
        = QFontMetrics(InfoRow(QString(), QString(), 0, true).valueFont()).lineSpacing();
    return spacing;
}

// A ticket with no items still counts as one line, so its row never shrinks below a single line of
// text.
int lineCount(const Ticket &ticket)
{
    return std::max(1, int(ticket.items.size()));
}

} // namespace

TicketListModel::TicketListModel(QObject *parent)
    : QAbstractListModel(parent)
{ }

// A full reset makes the views drop all rows, and every persistent index on the old list becomes
// invalid.
void TicketListModel::setTickets(QList<Ticket> tickets)
{
    beginResetModel();
    m_tickets = std::move(tickets);
    endResetModel();
}

int TicketListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: only the invisible root has children.
    return parent.isValid() ? 0 : int(m_tickets.size());
}

QVariant TicketListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_tickets.size())
        return {};
    // Painting does not use this text. It reads the Ticket itself through tickets().
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return m_tickets[index.row()].id;
    return {};
}

TicketRowDelegate::TicketRowDelegate(const Translator &translator, const Session &session,
                                     QObject *parent)
    : QStyledItemDelegate(parent)
    , m_translator(translator)
    , m_session(session)
{ }

// Built fresh on each call, so a language change or a switch to small mode shows up at the next
// paint.
QString TicketRowDelegate::summaryText(const Ticket &ticket) const
{
    TicketSummaryOptions options;
    options.languageCode = m_translator.effectiveLanguage();
    options.isSmallScreen = m_small;
    options.currencyLabel = m_translator.trans(AppStrings::DH);
    options.translateUnit = [this](const QString &unit) {
        return translateTextMenu(unit, m_translator);
    };
    return formatTicketsProductInfo(ticket, options);
}

QString TicketRowDelegate::totalText(const Ticket &ticket) const
{
    return ticketTotalText(ticket.totalPrice, m_translator.trans(AppStrings::DH));
}

QString TicketRowDelegate::typeText(const Ticket &ticket) const
{
    return m_translator.trans(ticket.operationType == OperationType::sell ? AppStrings::Sale
                                                                          : AppStrings::Stock);
}

// Wide example: with 3 lines and a spacing of 15, max(40, 45 + 16) + 4 = 65. With one line it is
// max(40, 31) + 4 = 44. On small screens this must match paintCard: five fixed lines, the summary
// line, two dividers, padding and the gap.
int TicketRowDelegate::rowHeight(const Ticket &ticket) const
{
    if (!m_small)
        return std::max(40, lineCount(ticket) * summaryLineSpacing() + 2 * padding) + 2 * rowGap;
    const int summary = std::max(cardLineHeight, lineCount(ticket) * cardSummaryLineSpacing() + 4);
    return 5 * cardLineHeight + summary + 2 * dividerHeight + 2 * padding + 2 * rowGap;
}

QSize TicketRowDelegate::sizeHint(const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const
{
    // The view's model must be a TicketListModel and the row must be inside it. The cast checks
    // neither.
    const auto *model = static_cast<const TicketListModel *>(index.model());
    return {option.rect.width(), rowHeight(model->tickets()[index.row()])};
}

QList<QRect> TicketRowDelegate::columnRects(const QRect &row, Qt::LayoutDirection direction)
{
    return splitColumns(row, direction, columnShares(), columnGap);
}

void TicketRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const
{
    const auto *model = static_cast<const TicketListModel *>(index.model());
    const Ticket &ticket = model->tickets()[index.row()];
    // This inset is what leaves the gap between neighbouring rows.
    const QRect row = option.rect.adjusted(0, rowGap, 0, -rowGap);
    painter->save();
    // The background depends on the row index and on whether the ticket is deleted, so deleted
    // tickets look different.
    painter->fillRect(row, Theme::pick(generateColor(index.row(), !ticket.isDeleted)));
    // The focused row gets a 2 px accent border. Other rows get a 1 px border in the row's own
    // colour.
    const bool focused = option.state & QStyle::State_HasFocus;
    painter->setPen(
        QPen(Theme::pick(focused ? AppColors::accent()
                                 : generateColorProduct(index.row(), !ticket.isDeleted)),
             focused ? 2 : 1));
    // The half-pixel inset keeps a 1 px pen fully inside the row rect.
    painter->drawRect(QRectF(row).adjusted(0.5, 0.5, -0.5, -0.5));
    // The padding here matches the 2 * padding counted in rowHeight.
    const QRect inside = row.adjusted(padding, padding, -padding, -padding);
    if (m_small)
        paintCard(*painter, inside, ticket, option.direction);
    else
        paintWide(*painter, inside, ticket, option.direction);
    painter->restore();
}

void TicketRowDelegate::paintWide(QPainter &painter, const QRect &area, const Ticket &ticket,
                                  Qt::LayoutDirection direction) const
{
    // Columns are id, cashier, date, summary, total and type, in that index order.
    const QList<QRect> columns = columnRects(area, direction);
    const QColor ink = Theme::pick(AppColors::white());
    const Qt::Alignment start = Theme::readingStart(direction) | Qt::AlignVCenter;
    // Each cell shows one line, cut with an ellipsis at the cell width instead of spilling into
    // the next column.
    const auto drawCell = [&](int column, const QString &text, const QFont &font,
                              const QColor &color) {
        painter.setFont(font);
        painter.setPen(color);
        const QRect cell = columns[column];
        painter.drawText(cell, start,
                         painter.fontMetrics().elidedText(text, Qt::ElideRight, cell.width()));
    };
    drawCell(0, ticket.id, Theme::font(8), Theme::pick(AppColors::white54()));
    drawCell(1, ticket.userId.value_or(QString()), Theme::font(10), ink);
    drawCell(2, formatDateTime(ticket.dateTime), Theme::font(10), ink);
    // Column 3, the summary, is skipped here and drawn line by line below.
    drawCell(4, totalText(ticket), Theme::font(10, QFont::Bold), ink);
    drawCell(5, typeText(ticket), Theme::font(10), ink);

    // The summary's columns line up in a monospace font, one text line per ticket line.
    painter.setFont(summaryFont());
    painter.setPen(ink);
    const QFontMetrics metrics = painter.fontMetrics();
    const QRect cell = columns[3];
    const QStringList lines = summaryText(ticket).split(u'\n');
    // A Latin summary reads left to right even when a title is Arabic: its columns stay put.
    const int reading = m_translator.effectiveLanguage() == u"ar"
        ? int(start)
        : int(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextForceLeftToRight);
    // Centres the lines in the area. A one-line row of height 44 has an area 24 high, so with a
    // spacing of 15 the text starts (24 - 15) / 2 = 4 px down.
    int top = area.top() + (area.height() - int(lines.size()) * metrics.lineSpacing()) / 2;
    for (const QString &line : lines) {
        painter.drawText(QRect(cell.left(), top, cell.width(), metrics.lineSpacing()), reading,
                         metrics.elidedText(line, Qt::ElideRight, cell.width()));
        top += metrics.lineSpacing();
    }
}

void TicketRowDelegate::paintCard(QPainter &painter, const QRect &area, const Ticket &ticket,
                                  Qt::LayoutDirection direction) const
{
    const QColor ink = Theme::pick(AppColors::white());
    int top = area.top();
    // Each call paints at the running top and then moves it down by height. The order of calls
    // sets the order of the card lines.
    const auto line = [&](AppStrings label, const QString &value, bool isTicket, int height) {
        const InfoRow row
            = buildInfoRow(m_translator.trans(label), value, cardLabelWidth, isTicket);
        row.paint(painter, QRect(area.left(), top + 2, area.width(), height - 2), direction, ink);
        top += height;
    };
    // The rule sits in the middle of its dividerHeight strip.
    const auto divider = [&] {
        painter.setPen(Theme::pick(AppColors::white54()));
        painter.drawLine(area.left(), top + dividerHeight / 2, area.right(),
                         top + dividerHeight / 2);
        top += dividerHeight;
    };
    line(AppStrings::Id, ticket.id, false, cardLineHeight);
    line(AppStrings::Cashier, ticket.userId.value_or(QString()), false, cardLineHeight);
    line(AppStrings::Date_time, formatDateTime(ticket.dateTime), false, cardLineHeight);
    divider();
    // The same height formula as the summary term in rowHeight, so the card fills exactly the
    // height the row was given.
    line(AppStrings::Product, summaryText(ticket), true,
         std::max(cardLineHeight, lineCount(ticket) * cardSummaryLineSpacing() + 4));
    divider();
    line(AppStrings::Total, totalText(ticket), false, cardLineHeight);
    line(AppStrings::Type, typeText(ticket), false, cardLineHeight);
}

// Titles and the empty-list text are passed as functions, so each call reads them again from the
// translator. The translator is held by reference and must outlive the table.
TicketTable::TicketTable(const Translator &translator, const Session &session, QWidget *parent)
    : HeadedListView([&translator] { return columnTitles(translator); }, columnShares(), padding,
                     [&translator] { return translator.trans(AppStrings::NO_DATA_YET); }, parent)
    , m_model(new TicketListModel(this))
    , m_delegate(new TicketRowDelegate(translator, session, this))
{
    setObjectName(QStringLiteral("TicketTable"));
    columnHeader()->setObjectName(QStringLiteral("ticketColumnHeader"));
    setModel(m_model);
    setItemDelegate(m_delegate);
    // Rows are laid out in batches, so a list of 100,000 tickets shows its first rows at once.
    setLayoutMode(QListView::Batched);
    // Rows are laid out 2000 at a time.
    setBatchSize(2000);
    // One shot per press: the timer fires once, or is stopped by a move, a release or new tickets.
    m_hold.setSingleShot(true);
    connect(&m_hold, &QTimer::timeout, this, &TicketTable::holdExpired);
    // The delegate starts out wide, so "changed" is false here and showCards just sets up the wide
    // layout.
    setSmall(false);
}

QStringList TicketTable::columnTitles(const Translator &translator)
{
    return {translator.trans(AppStrings::Id),        translator.trans(AppStrings::Cashier),
            translator.trans(AppStrings::Date_time), translator.trans(AppStrings::Product),
            translator.trans(AppStrings::Total),     translator.trans(AppStrings::Type)};
}

void TicketTable::setTickets(const QList<Ticket> &searched, std::optional<OperationType> filter)
{
    // Dropping the armed press before the reset means the old list cannot get a late long press.
    m_hold.stop();
    m_pressed = QPersistentModelIndex();
    m_model->setTickets(filterTickets(searched, filter));
    viewport()->update();
}

void TicketTable::setSmall(bool small)
{
    // showCards is told whether the mode really changed, not only which mode applies.
    const bool changed = small != m_delegate->isSmall();
    m_delegate->setSmall(small);
    showCards(small, changed);
}

void TicketTable::mousePressEvent(QMouseEvent *event)
{
    // The base handler runs first, so the current index and the selection update as usual.
    QListView::mousePressEvent(event);
    m_held = false;
    // Only the left button arms a tap or a hold. Any other button clears the armed row.
    m_pressed
        = event->button() == Qt::LeftButton ? indexAt(event->position().toPoint()) : QModelIndex();
    if (m_pressed.isValid())
        m_hold.start(QGuiApplication::styleHints()->mousePressAndHoldInterval());
}

void TicketTable::mouseMoveEvent(QMouseEvent *event)
{
    QListView::mouseMoveEvent(event);
    // A press that wanders off its row is neither a tap nor a hold.
    if (m_pressed.isValid() && indexAt(event->position().toPoint()) != m_pressed) {
        m_hold.stop();
        m_pressed = QPersistentModelIndex();
    }
}

void TicketTable::mouseReleaseEvent(QMouseEvent *event)
{
    QListView::mouseReleaseEvent(event);
    m_hold.stop();
    const QModelIndex released = indexAt(event->position().toPoint());
    // A tap needs three things: the hold has not fired, a row was armed, and the release lands on
    // that same row.
    if (!m_held && m_pressed.isValid() && released == m_pressed)
        Q_EMIT ticketTapped(m_model->tickets()[released.row()]);
    // Cleared on every release, so the next press starts fresh.
    m_pressed = QPersistentModelIndex();
    m_held = false;
}

void TicketTable::holdExpired()
{
    // The armed row may have been cleared by a move, or made invalid by a model reset.
    if (!m_pressed.isValid())
        return;
    // Marks the press as held, so the release that follows does not also count as a tap.
    m_held = true;
    Q_EMIT ticketLongPressed(m_model->tickets()[m_pressed.row()]);
}

void TicketTable::contextMenuEvent(QContextMenuEvent *event)
{
    // A mouse-triggered menu uses the row under the pointer. A keyboard-triggered one uses the
    // current row.
    const QModelIndex index
        = event->reason() == QContextMenuEvent::Mouse ? indexAt(event->pos()) : currentIndex();
    if (index.isValid())
        Q_EMIT ticketLongPressed(m_model->tickets()[index.row()]);
}

void TicketTable::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex index = currentIndex();
    // Return or Enter on the current row counts as a tap and is not passed on. Every other key
    // goes to the base list navigation.
    if (index.isValid() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        Q_EMIT ticketTapped(m_model->tickets()[index.row()]);
        return;
    }
    QListView::keyPressEvent(event);
}

} // namespace Tillbook
