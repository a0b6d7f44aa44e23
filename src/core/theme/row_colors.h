#pragma once

#include "app_colors.h"
#include "records/product.h"

namespace Tillbook {

// Row backgrounds and borders of the lists. Rows alternate from index 0; a cancelled ticket
// or an inactive item is shown in the error colour.

// Background: odd rows accentCanvasColor, even rows scaffoldBackgroundColor; redColor when
// the row is not "normal".
ColorPair generateColor(int index, bool normal);

// Border: accentCanvasColor for an active item, redColor otherwise.
ColorPair generateColorProduct(int index, bool active);

// Background of a basket row: the alternating colours while the product is active.
ColorPair generateColorSellBy(int index, const Product &product);

} // namespace Tillbook
