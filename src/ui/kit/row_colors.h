#pragma once

#include "theme/app_colors.h"

namespace Tillbook {

// The colours of list rows, as pairs the painter picks for the theme on show.

// Alternating backgrounds (odd rows raised, even rows on the page colour) for a row that needs
// no warning; red for one that does (a cancelled ticket, an inactive product).
ColorPair generateColor(int index, bool normal);

// The border of a row: the raised neutral shade, or red for an inactive item.
ColorPair generateColorProduct(int index, bool active);

} // namespace Tillbook
