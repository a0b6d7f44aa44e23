/*
 * Holds the two fixed line palettes and maps any line index onto one entry of each.
 */
#include "series_colors.h"

namespace Tillbook {

const std::array<QRgb, 19> &lineColorLight()
{
    static constexpr std::array<QRgb, 19> colors
        = {0xFFD84315, 0xFF00838F, 0xFF5D4037, 0xFF512DA8, 0xFF2E7D32, 0xFF0A3D91, 0xFF7B1FA2,
           0xFF00695C, 0xFF8B0000, 0xFFAD1457, 0xFF004225, 0xFF4B0082, 0xFF003F5C, 0xFF6A0DAD,
           0xFF8B4513, 0xFF283593, 0xFF1565C0, 0xFF4527A0, 0xFF303F9F};
    return colors;
}

const std::array<QRgb, 19> &lineColorDark()
{
    static constexpr std::array<QRgb, 19> colors
        = {0xFFFF6C3F, 0xFF48F0FF, 0xFFD89F8F, 0xFF9771FB, 0xFF7FF484, 0xFF5F96F1, 0xFFEABBFD,
           0xFF5FEFDC, 0xFFFB4141, 0xFFFD6BAA, 0xFF5FEFB0, 0xFF9E18FF, 0xFF589CBC, 0xFF7E36AF,
           0xFFFD7D22, 0xFF4F65FF, 0xFF6892C3, 0xFF845CFF, 0xFF646EAA};
    return colors;
}

ColorPair seriesColor(qsizetype index)
{
    const auto count = qsizetype(lineColorDark().size());
    // The double modulo keeps every index in range: with 19 colours, index -1 gives entry 18 and
    // index 20 gives entry 1.
    const auto entry = size_t(((index % count) + count) % count);
    // Both colours come from the same entry, so a line keeps its hue when the theme changes; the
    // dark colour comes first in the pair.
    return {QColor::fromRgba(lineColorDark()[entry]), QColor::fromRgba(lineColorLight()[entry])};
}

} // namespace Tillbook
