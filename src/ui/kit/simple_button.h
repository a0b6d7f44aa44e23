#pragma once

#include "theme/app_colors.h"

#include <QPushButton>

namespace Tillbook {

// A flat box of a fixed size and colour with its label centred (regular weight, main text
// colour) and 10 logical pixels kept free left and right; an icon, when set, leads the label.
// It is a real push button: the owner connects clicked(), and it takes the keyboard focus and
// Enter like any button.
class SimpleButton : public QPushButton
{
public:
    // A width of 0 makes the button as wide as its label needs.
    SimpleButton(const ColorPair &background, const QString &label, int height, int fontSize,
                 int width = 0, QWidget *parent = nullptr);

    void setBackground(const ColorPair &background);
    const ColorPair &background() const { return m_background; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ColorPair m_background;
};

} // namespace Tillbook
