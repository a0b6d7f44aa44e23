#pragma once

#include <QString>

namespace Tillbook {

// The first `maxWords` words of a title joined by single spaces, cut to `maxLength`
// characters followed by "..." when longer.
QString smartShortTitle(const QString &text, int maxLength = 12, int maxWords = 3);

} // namespace Tillbook
