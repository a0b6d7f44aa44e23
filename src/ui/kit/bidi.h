#pragma once

#include <QString>

class QLabel;

namespace Tillbook {

// The reading direction of a text from its first letter that has one (Latin, Arabic...); the
// given fallback for a text of digits and signs only.
Qt::LayoutDirection textDirection(const QString &text, Qt::LayoutDirection fallback);

// Shows a text in a label at the start of the interface's reading direction while keeping the
// text's own order: an English error in the Arabic interface sits on the right but keeps its
// full stop at its end, instead of the stop jumping to the left of it.
void setTextInOwnDirection(QLabel *label, const QString &text, Qt::Alignment vertical);

} // namespace Tillbook
