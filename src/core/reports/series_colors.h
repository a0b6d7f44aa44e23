#pragma once

#include "theme/app_colors.h"

#include <QRgb>

#include <array>

namespace Tillbook {

// The line colours of the dashboard's graphs, as ARGB values: one palette for each theme, the
// same 19 hues in the same order.
const std::array<QRgb, 19> &lineColorLight();
const std::array<QRgb, 19> &lineColorDark();

// The colour of line `index` (a graph kind, or a cashier's group). From the 20th group on the
// palettes start over, so a shop with many cashiers still gets a colour for each.
ColorPair seriesColor(qsizetype index);

} // namespace Tillbook
