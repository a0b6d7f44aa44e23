#pragma once

#include <QColor>
#include <QIcon>

namespace Tillbook::Icons {

// The kit's few icons, drawn in code so they take any theme colour without image files.
// Each is a square of `size` logical pixels, drawn sharp for screens up to twice as dense.
QIcon close(const QColor &color, int size = 18);
// An open eye, or the same eye struck through.
QIcon eye(bool crossed, const QColor &color, int size = 20);
QIcon dropDownArrow(const QColor &color, int size = 30);

} // namespace Tillbook::Icons
