/*
 * Paints a fixed-size push button itself rather than through the style: a background picked for
 * the current theme, a shade on hover or press, a focus ring, and an optional icon grouped with
 * the label and mirrored for right-to-left. The constructor fixes the size, measured from the
 * label when no width is given. setBackground swaps the colour pair, which is read again at every
 * paint.
 */
#include "simple_button.h"

#include "theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QtMath>

namespace Tillbook {

namespace {
constexpr int horizontalSpace = 10;
constexpr int iconGap = 8;
} // namespace

SimpleButton::SimpleButton(const ColorPair &background, const QString &label, int height,
                           int fontSize, int width, QWidget *parent)
    : QPushButton(label, parent)
    , m_background(background)
{
    setFont(Theme::font(fontSize));
    // Example: a label 50.3 pixels wide gives 51 + 20 + 2 = 73, so the painted text area (73 - 20
    // = 53) holds the whole label without eliding it.
    if (width <= 0)
        width = qCeil(QFontMetricsF(font()).horizontalAdvance(label)) + 2 * horizontalSpace + 2;
    setFixedSize(width, height);
    setCursor(Qt::PointingHandCursor);
    // Without hover events the button is not repainted when the mouse enters or leaves, so the
    // underMouse() shade would lag behind.
    setAttribute(Qt::WA_Hover);
}

void SimpleButton::setBackground(const ColorPair &background)
{
    m_background = background;
    // The colour is only read in paintEvent, so a repaint is needed for it to show.
    update();
}

void SimpleButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const bool dark = Theme::isDark();
    painter.fillRect(rect(), m_background.pick(dark));

    // Hover and press shade the box towards the text colour, as a flat button does.
    const QColor textColor = AppColors::white().pick(dark);
    if (isEnabled() && (isDown() || underMouse())) {
        QColor shade = textColor;
        shade.setAlpha(isDown() ? 46 : 20);
        painter.fillRect(rect(), shade);
    }
    if (hasFocus()) {
        QColor ring = textColor;
        ring.setAlpha(150);
        painter.setPen(QPen(ring, 2));
        painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }

    painter.setFont(font());
    painter.setPen(isEnabled() ? textColor : AppColors::white30().pick(dark));
    QRect textArea = rect().adjusted(horizontalSpace, 0, -horizontalSpace, 0);
    if (!icon().isNull()) {
        // The icon leads the label in the reading direction; the two are centred together.
        const QSize iconArea = iconSize();
        // Rounded up with a pixel to spare, or the label would be elided where it fits.
        const int labelWidth
            = qCeil(QFontMetricsF(font()).horizontalAdvance(QPushButton::text())) + 2;
        // Example: width 120 leaves a text area of 100 from x = 10; a 16-pixel icon and a 40-pixel
        // label (42 with the spare pixel) give a group of 66, so the icon starts at 27 and the
        // label at 51 with width 42.
        const int group = std::min(textArea.width(), iconArea.width() + iconGap + labelWidth);
        QRect iconRect(QPoint(), iconArea);
        iconRect.moveCenter(rect().center());
        iconRect.moveLeft(textArea.left() + (textArea.width() - group) / 2);
        textArea.setLeft(iconRect.right() + 1 + iconGap);
        textArea.setWidth(group - iconArea.width() - iconGap);
        // The layout is worked out left to right and then mirrored as a whole, so the icon still
        // leads the label in Arabic.
        if (layoutDirection() == Qt::RightToLeft) {
            iconRect = QStyle::visualRect(Qt::RightToLeft, rect(), iconRect);
            textArea = QStyle::visualRect(Qt::RightToLeft, rect(), textArea);
        }
        icon().paint(&painter, iconRect, Qt::AlignCenter,
                     isEnabled() ? QIcon::Normal : QIcon::Disabled);
    }
    // Elided to what is left after the icon, or to the full width less 10 pixels each side when
    // there is no icon.
    const QString shown
        = painter.fontMetrics().elidedText(QPushButton::text(), Qt::ElideRight, textArea.width());
    painter.drawText(textArea, Qt::AlignCenter, shown);
}

} // namespace Tillbook
