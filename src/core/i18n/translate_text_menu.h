#pragma once

#include <QString>

namespace Tillbook {

class Translator;

// Shows a stored fixed text (a period, unit, currency, printer technology, language code...)
// in the current language. "Sale" and "Buy" read as the keys SALE and BUY; a text the program
// does not know, such as a person's name, is shown unchanged.
QString translateTextMenu(const QString &text, const Translator &translator);

} // namespace Tillbook
