#pragma once

#include "theme/app_colors.h"

#include <QIcon>
#include <QPixmap>

#include <functional>

class QPainter;

namespace Tillbook::Icons {

// Paints a shape on a 24 by 24 grid in the colour given.
using Shape = std::function<void(QPainter &painter, const QColor &color)>;

// An icon drawn each time it is painted, in the colour the pair has in the theme then on
// show: a live theme switch recolours every icon with no code in the widgets that show them.
// A disabled icon is drawn faded. Sharp at any size and pixel density.
QIcon drawn(Shape shape, const ColorPair &color);

// A PNG picture packaged with the program, such as the logo, decoded once by libpng itself:
// Qt's image reader would first read the description of every image plugin, which the first
// page does not need.
QPixmap packagedPicture(const QString &resourcePath);

// The kit's few icons.
QIcon close(const ColorPair &color);
// An open eye, or the same eye struck through.
QIcon eye(bool crossed, const ColorPair &color);
QIcon dropDownArrow(const ColorPair &color);
// A picture frame struck through: a picture that could not be shown.
QIcon pictureError(const ColorPair &color);

} // namespace Tillbook::Icons
