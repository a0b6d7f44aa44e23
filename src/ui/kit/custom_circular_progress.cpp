/*
 * Draws a spinner ring whose arc turns and lengthens and shortens. A widget instance runs a 16 ms
 * timer only between show and hide events, advancing its own step and repainting. The static
 * paintRing draws any step into a given area, so cells painted elsewhere can use it. Steps taken
 * from currentStep let those cells follow a shared clock.
 */
#include "custom_circular_progress.h"

#include <QLinearGradient>
#include <QPainter>
#include <QTimerEvent>

#include <chrono>
#include <cmath>

namespace Tillbook {

namespace {
constexpr int frameMs = 16;
constexpr int stroke = 6;
constexpr int inset = 8;
// One full breath of the arc, in frames; the ring turns a little faster than it breathes.
constexpr int breathFrames = 90;
constexpr qreal degreesPerFrame = 5.0;
} // namespace

CustomCircularProgress::CustomCircularProgress(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(42, 42);
    setAttribute(Qt::WA_TranslucentBackground);
}

void CustomCircularProgress::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintRing(painter, rect(), m_step);
}

void CustomCircularProgress::paintRing(QPainter &painter, const QRectF &area, int step)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF ring = area.adjusted(inset, inset, -inset, -inset);

    QLinearGradient gradient(area.topLeft(), area.bottomRight());
    gradient.setColorAt(0.0, QColor(0xFD, 0x50, 0x50));
    gradient.setColorAt(0.5, QColor(0xF4, 0x8F, 0x50));
    gradient.setColorAt(1.0, QColor(0x63, 0xA3, 0xFF));
    painter.setPen(QPen(QBrush(gradient), stroke, Qt::SolidLine, Qt::RoundCap));

    // Breath goes from 0 to 1 and back over 90 frames along a cosine. Step 45 gives (1 - cos(pi))
    // / 2 = 1, so a span of 270 degrees; step 0 gives the shortest span, 40.
    const qreal breath = (1 - std::cos(2 * M_PI * (step % breathFrames) / breathFrames)) / 2;
    const qreal spanDegrees = 40 + 230 * breath;
    // Qt angles count counterclockwise from three o'clock, so 90 is twelve o'clock; a falling
    // start angle turns the arc clockwise, 5 degrees a frame.
    const qreal startDegrees = 90 - std::fmod(step * degreesPerFrame, 360.0);
    // drawArc takes sixteenths of a degree; the negative span sweeps clockwise from the start.
    painter.drawArc(ring, qRound(startDegrees * 16), qRound(-spanDegrees * 16));
    painter.restore();
}

int CustomCircularProgress::currentStep()
{
    using namespace std::chrono;
    const auto sinceBoot = duration_cast<milliseconds>(steady_clock::now().time_since_epoch());
    // Turn and breath both start over every 360 frames.
    return int((sinceBoot.count() / frameMs) % 360);
}

void CustomCircularProgress::showEvent(QShowEvent *)
{
    m_timer.start(frameMs, this);
}

void CustomCircularProgress::hideEvent(QHideEvent *)
{
    m_timer.stop();
}

void CustomCircularProgress::timerEvent(QTimerEvent *event)
{
    // Other timers go to the base class; only this widget's frame timer advances the step.
    if (event->timerId() != m_timer.timerId())
        return QWidget::timerEvent(event);
    ++m_step;
    update();
}

} // namespace Tillbook
