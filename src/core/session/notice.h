#pragma once

#include "theme/app_colors.h"

#include <QString>

namespace Tillbook {

// A notice for the user: shown as a toast with a title, a message, a background colour pair
// and a display time.
struct Notice
{
    QString title;
    QString message;
    int durationMs = 4000;
    ColorPair background;

    bool operator==(const Notice &) const = default;
};

} // namespace Tillbook
