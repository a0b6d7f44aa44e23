/*
 * Two small text widgets: a label with a pinned font and a colour that follows the theme, and a
 * chart legend entry that paints a coloured swatch with a layered shadow beside its name. The
 * legend entry has a fixed size from its sizeHint, and paintEvent puts the swatch and the name
 * where the hint measured them, mirrored in right-to-left.
 */
#include "special_text.h"

#include "theme.h"

#include <QPainter>
#include <QPainterPath>

namespace Tillbook {

SpecialText::SpecialText(const QString &text, const ColorPair &color, QFont::Weight weight,
                         int fontSize, const QString &fontFamily, QWidget *parent)
    : QLabel(text, parent)
{
    // Plain text, so any markup in the given text is shown as typed.
    setTextFormat(Qt::PlainText);
    QFont shape = Theme::font(fontSize, weight);
    if (!fontFamily.isEmpty())
        shape.setFamily(fontFamily);
    setFont(shape);
    // A binding rather than a palette set once, so the label takes the new colour on each theme
    // switch.
    Theme::bindColor(this, QPalette::WindowText, color);
}

namespace {
constexpr QSize swatchSize(35, 15);
constexpr int swatchSpace = 3;
// Room kept below and to the end of the swatch for its shadow.
constexpr int shadowRoom = 3;
} // namespace

UserNameAndColor::UserNameAndColor(const QString &name, const QColor &color, QWidget *parent)
    : QWidget(parent)
    , m_name(name)
    , m_color(color)
{
    setFont(Theme::font(14, QFont::Bold));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize UserNameAndColor::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int width
        = swatchSize.width() + shadowRoom + swatchSpace + metrics.horizontalAdvance(m_name);
    // Example: a name 60 pixels wide gives 35 + 3 + 3 + 60 = 101; the height is at least 15 + 3 =
    // 18.
    return {width, std::max(swatchSize.height() + shadowRoom, metrics.height())};
}

void UserNameAndColor::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    const int swatchTop = (height() - swatchSize.height()) / 2;
    QRectF swatch(QPointF(0, swatchTop), swatchSize);
    if (rightToLeft)
        swatch.moveRight(width() - shadowRoom);

    // A soft shadow: a few widening, fading boxes under the swatch.
    painter.setPen(Qt::NoPen);
    // The three boxes all have alpha 28 and overlap, so the shadow darkens towards the swatch; the
    // widest, step 3, reaches 1.5 pixels past the top and leading edge, 2.1 past the trailing edge
    // and 2.7 below, on top of the 1-pixel drop.
    for (int step = 3; step >= 1; --step) {
        painter.setBrush(QColor(0, 0, 0, 28));
        painter.drawRoundedRect(
            swatch.translated(0, 1).adjusted(-step * 0.5, -step * 0.5, step * 0.7, step * 0.9),
            2 + step, 2 + step);
    }
    painter.setBrush(m_color);
    painter.drawRoundedRect(swatch, 2, 2);

    painter.setPen(m_color);
    painter.setFont(font());
    const int textStart = swatchSize.width() + shadowRoom + swatchSpace;
    QRect textArea = rect().adjusted(textStart, 0, 0, 0);
    // The name starts past the swatch, its shadow room and the gap, counted from whichever side
    // the swatch is on.
    if (rightToLeft)
        textArea = rect().adjusted(0, 0, -textStart, 0);
    painter.drawText(textArea, Qt::AlignVCenter | Qt::AlignLeading, m_name);
}

} // namespace Tillbook
