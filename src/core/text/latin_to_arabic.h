#pragma once

#include <QString>

namespace Tillbook {

// Letter-by-letter transliteration of Latin text into Arabic letters, for showing product
// titles to an Arabic reader. Letter groups ("sh", "tion", ...) go first, then single
// letters; digits, spaces, punctuation and other letters pass unchanged.
QString latinToArabic(const QString &text);

} // namespace Tillbook
