#pragma once

#include "theme/app_colors.h"

#include <QIcon>

namespace Tillbook::ScreenIcons {

// The screens' icons, drawn from small vector shapes of our own, so they follow the theme
// without image files.
enum class Shape {
    Dashboard,
    Sale,
    Stock,
    Store,
    Book,
    Account,
    Sync,
    Printer,
    PrinterOff,
    Sun,
    Moon,
    Send,
    Logout,
    Feedback,
    ChevronStart,
    ChevronEnd,
    Menu,
    CheckCircle,
    ErrorCircle,
    ArrowBack,
    Globe,
    Picture,
};

// Drawn in the pair's colour for the theme on show, whenever it is painted.
QIcon icon(Shape shape, const ColorPair &color);

} // namespace Tillbook::ScreenIcons
