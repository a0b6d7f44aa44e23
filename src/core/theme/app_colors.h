#pragma once

#include <QColor>

namespace Tillbook {

// Every colour of the program is a pair: one for the dark theme, one for the light theme.
struct ColorPair
{
    QColor dark;
    QColor light;

    QColor pick(bool isDark) const { return isDark ? dark : light; }
    // The same pair at another opacity (0 to 255).
    ColorPair withAlpha(int alpha) const
    {
        ColorPair result = *this;
        result.dark.setAlpha(alpha);
        result.light.setAlpha(alpha);
        return result;
    }
    // One colour whatever the theme.
    static ColorPair same(const QColor &color) { return {color, color}; }
    bool operator==(const ColorPair &) const = default;
};

namespace AppColors {

inline QColor rgb(QRgb value, int alpha = 0xFF)
{
    QColor color = QColor::fromRgb(value);
    color.setAlpha(alpha);
    return color;
}

inline ColorPair scaffoldBackgroundColor()
{
    return {rgb(0x171616), rgb(0xFAFAFA)};
}
inline ColorPair canvasColor1()
{
    return {rgb(0x1A1919), rgb(0xF6F6F6)};
}
inline ColorPair canvasColor2()
{
    return {rgb(0x1B1A1A), rgb(0xF1F1F1)};
}
inline ColorPair accentCanvasColor()
{
    return {rgb(0x2B2A2A), rgb(0xEFEEEE)};
}
inline ColorPair accent()
{
    return {rgb(0xFD5050, 0xEE), rgb(0xC63636, 0xEE)};
}
inline ColorPair buttonAddBlue()
{
    return {rgb(0xC63636, 0xEE), rgb(0xFF5757, 0xEE)};
}
inline ColorPair redColor()
{
    return {rgb(0x930D1E), rgb(0xF45050)};
}
inline ColorPair greenColor()
{
    return {rgb(0x017309), rgb(0x79DA1F)};
}
inline ColorPair orangeColor()
{
    return {rgb(0x93640D), rgb(0xF48F50)};
}
inline ColorPair blueColor()
{
    return {rgb(0x013EAC), rgb(0x63A3FF)};
}
inline ColorPair textBlueColor()
{
    return {rgb(0x63A3FF), rgb(0x013EAC)};
}
inline ColorPair productSelected()
{
    return {rgb(0x866B00), rgb(0xE1B924)};
}
// Alphas of 54%, 30% and 38% are rounded to the nearest of 255.
inline ColorPair white()
{
    return {rgb(0xFFFFFF), rgb(0x000000)};
}
inline ColorPair white54()
{
    return {rgb(0xFFFFFF, 138), rgb(0x000000, 138)};
}
inline ColorPair white30()
{
    return {rgb(0xFFFFFF, 77), rgb(0x000000, 97)};
}
inline ColorPair black()
{
    return {rgb(0x000000), rgb(0xFFFFFF)};
}
inline ColorPair black38()
{
    return {rgb(0x000000, 97), rgb(0xFFFFFF, 97)};
}

} // namespace AppColors

} // namespace Tillbook
