/*
 * A checkable button painted as a rounded track with a white knob and its label beside it;
 * clicking and toggling come from QAbstractButton. trackRect places the track at the reading
 * start, and paintEvent draws the knob and label around it. Colours are read from the theme at
 * each paint, so a theme switch needs no update here.
 */
#include "switch_button.h"

#include "theme.h"
#include "theme/app_colors.h"

#include <QPainter>
#include <QStyle>

namespace Tillbook {

namespace {
constexpr int trackWidth = 44;
constexpr int trackHeight = 24;
constexpr int gap = 10;
} // namespace

SwitchButton::SwitchButton(const QString &label, QWidget *parent)
    : QAbstractButton(parent)
{
    setText(label);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFont(Theme::font(14));
}

QSize SwitchButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {trackWidth + gap + metrics.horizontalAdvance(text()) + 4,
            std::max(trackHeight, metrics.height()) + 4};
}

QRect SwitchButton::trackRect() const
{
    const QRect track(0, (height() - trackHeight) / 2, trackWidth, trackHeight);
    // visualRect mirrors the left-aligned track to the right edge in right-to-left.
    return QStyle::visualRect(layoutDirection(), rect(), track);
}

void SwitchButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect track = trackRect();
    const QColor on = Theme::pick(AppColors::greenColor());
    QColor off = palette().color(QPalette::Text);
    off.setAlpha(70);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isChecked() ? on : off);
    painter.drawRoundedRect(track, trackHeight / 2.0, trackHeight / 2.0);

    // On sits at the reading end of the track.
    const bool atRight = isChecked() == (layoutDirection() == Qt::LeftToRight);
    const int knob = trackHeight - 6;
    // Example: the 18-pixel knob sits 3 pixels from the top; on the left it starts at track.left()
    // + 3, on the right at track.left() + 23, ending 3 pixels from the track's end.
    const int knobX = atRight ? track.right() - 2 - knob : track.left() + 3;
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRect(knobX, track.top() + 3, knob, knob));
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.drawRoundedRect(QRectF(track).adjusted(-1, -1, 1, 1), trackHeight / 2.0 + 1,
                                trackHeight / 2.0 + 1);
    }

    QRect label = rect();
    // The label takes the rest of the width on the far side of the track, 10 pixels from it.
    if (layoutDirection() == Qt::LeftToRight)
        label.setLeft(track.right() + gap);
    else
        label.setRight(track.left() - gap);
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(label, int(Theme::readingStart(layoutDirection())) | Qt::AlignVCenter, text());
}

} // namespace Tillbook
