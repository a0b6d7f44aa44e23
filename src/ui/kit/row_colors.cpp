/*
 * Gives a row its background pair: normal rows alternate by index parity, while abnormal rows and
 * inactive products are red whatever their index.
 */
#include "row_colors.h"

namespace Tillbook {

ColorPair generateColor(int index, bool normal)
{
    if (!normal)
        return AppColors::redColor();
    return index % 2 ? AppColors::accentCanvasColor() : AppColors::scaffoldBackgroundColor();
}

ColorPair generateColorProduct(int index, bool active)
{
    Q_UNUSED(index)
    return active ? AppColors::accentCanvasColor() : AppColors::redColor();
}

} // namespace Tillbook
