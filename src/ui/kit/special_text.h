#pragma once

#include "theme/app_colors.h"

#include <QFont>
#include <QLabel>

namespace Tillbook {

// One text in one style: a colour pair that follows the theme, a weight, a size in logical
// pixels and, when given, a font family other than the interface's.
class SpecialText : public QLabel
{
public:
    SpecialText(const QString &text, const ColorPair &color, QFont::Weight weight, int fontSize,
                const QString &fontFamily = {}, QWidget *parent = nullptr);
};

// The legend line of a chart: a small box of the colour with a soft shadow, and the name in
// bold in the same colour.
class UserNameAndColor : public QWidget
{
public:
    UserNameAndColor(const QString &name, const QColor &color, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
    QColor m_color;
};

} // namespace Tillbook
