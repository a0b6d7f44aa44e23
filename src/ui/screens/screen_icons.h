#pragma once

#include <QColor>
#include <QIcon>

namespace Tillbook::ScreenIcons {

// The screens' icons, drawn from small vector shapes of our own in any colour, so they follow
// the theme without image files.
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
};

QIcon icon(Shape shape, const QColor &color, int size = 24);

} // namespace Tillbook::ScreenIcons
