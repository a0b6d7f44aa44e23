#pragma once

#include <QAbstractButton>

namespace Tillbook {

// An on/off switch with its label: a rounded track whose knob sits at the far end when on,
// drawn in the theme's colours at paint time and mirrored in right-to-left languages.
class SwitchButton : public QAbstractButton
{
public:
    explicit SwitchButton(const QString &label, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRect trackRect() const;
};

} // namespace Tillbook
