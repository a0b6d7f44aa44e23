#pragma once

#include <QBasicTimer>
#include <QWidget>

class QPainter;

namespace Tillbook {

// The spinner shown while a page or a list loads: a 42 by 42 ring (stroke 6, inset 8) whose
// arc turns and breathes, painted with a diagonal three-colour gradient. It only animates
// while visible.
class CustomCircularProgress : public QWidget
{
public:
    explicit CustomCircularProgress(QWidget *parent = nullptr);

    QSize sizeHint() const override { return {42, 42}; }

    // The ring at a given step of its animation, in a 42 by 42 area of the painter: for views
    // that paint their cells themselves.
    static void paintRing(QPainter &painter, const QRectF &area, int step);
    // The step a ring should show now, one per frame of a steady clock: rings painted in
    // different cells turn together.
    static int currentStep();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    QBasicTimer m_timer;
    // Starts at the widest arc, so a still picture of it reads as a ring.
    int m_step = 45;
};

} // namespace Tillbook
