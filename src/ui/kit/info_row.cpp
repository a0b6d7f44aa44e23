/*
 * Lays out and paints one caption and value line with a QPainter. height() derives the row's
 * height from the two fonts, and paint() splits the area into a label box at the reading start and
 * a value box taking the rest. Ticket rows differ in three places, all keyed on m_isTicket: a
 * fixed label width, a smaller monospace bold value font, and one painted line per newline in the
 * value.
 */
#include "info_row.h"

#include "theme.h"

#include <QFontMetrics>
#include <QPainter>
#include <QRect>

namespace Tillbook {

namespace {
constexpr int ticketLabelWidth = 90;
constexpr int captionSize = 13;
constexpr int ticketValueSize = 10;
} // namespace

// For tickets the labelWidth argument is ignored.
InfoRow::InfoRow(QString label, QString value, int labelWidth, bool isTicket)
    : m_label(std::move(label))
    , m_value(std::move(value))
    , m_labelWidth(isTicket ? ticketLabelWidth : labelWidth)
    , m_isTicket(isTicket)
{ }

QFont InfoRow::labelFont() const
{
    return Theme::font(captionSize);
}

QFont InfoRow::valueFont() const
{
    if (!m_isTicket)
        return Theme::font(captionSize, QFont::Bold);
    QFont font = Theme::font(ticketValueSize, QFont::Bold);
    font.setFamily(QStringLiteral("DejaVu Sans Mono"));
    font.setStyleHint(QFont::Monospace);
    return font;
}

int InfoRow::height() const
{
    const int labelHeight = QFontMetrics(labelFont()).height();
    // A ticket value "A\nB\nC" counts 3 lines; any other value counts as one, newlines or not.
    const int lines = m_isTicket ? int(m_value.count(u'\n')) + 1 : 1;
    // The max keeps a one-line row from cutting the caption, whose 13-point font can be taller
    // than the value's line.
    return std::max(labelHeight, lines * QFontMetrics(valueFont()).lineSpacing());
}

void InfoRow::paint(QPainter &painter, const QRect &area, Qt::LayoutDirection direction,
                    const QColor &textColor) const
{
    const bool rightToLeft = direction == Qt::RightToLeft;
    const Qt::Alignment start = Theme::readingStart(direction) | Qt::AlignTop;
    painter.save();
    painter.setLayoutDirection(direction);
    painter.setPen(textColor);

    // Clamped so a narrow area never gets a label box wider than itself, which keeps the value
    // box's width at zero or more.
    const int labelWidth = std::min(m_labelWidth, area.width());
    // In right to left the label box sits flush right: area.right() is inclusive, hence the +1.
    // For an area from x 0 to 299 and a label width of 90, the box starts at 210.
    const QRect labelBox(rightToLeft ? area.right() - labelWidth + 1 : area.left(), area.top(),
                         labelWidth, area.height());
    painter.setFont(labelFont());
    painter.drawText(labelBox, start,
                     painter.fontMetrics().elidedText(labelText(), Qt::ElideRight, labelWidth));

    // The value takes the remaining width on the far side of the label.
    const QRect valueBox = rightToLeft
        ? QRect(area.left(), area.top(), area.width() - labelWidth, area.height())
        : QRect(labelBox.right() + 1, area.top(), area.width() - labelWidth, area.height());
    painter.setFont(valueFont());
    // A value reads in its own script's direction (a Latin title in an Arabic form keeps its
    // ellipsis at its end) but starts where the form's texts start.
    painter.setLayoutDirection(m_value.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    const QFontMetrics metrics = painter.fontMetrics();
    if (m_isTicket) {
        int top = valueBox.top();
        // Each line is elided on its own and set one lineSpacing below the last, matching what
        // height() reserved.
        for (const QString &line : m_value.split(u'\n')) {
            painter.drawText(QRect(valueBox.left(), top, valueBox.width(), metrics.lineSpacing()),
                             start, metrics.elidedText(line, Qt::ElideRight, valueBox.width()));
            top += metrics.lineSpacing();
        }
    } else {
        painter.drawText(valueBox, start,
                         metrics.elidedText(m_value, Qt::ElideRight, valueBox.width()));
    }
    painter.restore();
}

} // namespace Tillbook
