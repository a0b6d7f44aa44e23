#pragma once

#include "theme/app_colors.h"

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

class QWidget;

namespace Tillbook {

// The look of every screen: Fusion, a dark or a light palette and a small stylesheet, both
// made from the AppColors pairs, and one pinned font so screenshots match on every machine.
namespace Theme {

// The family every text is drawn in; it also shapes Arabic.
inline constexpr const char *fontFamily = "DejaVu Sans";

QPalette palette(bool isDark);
QString styleSheet(bool isDark);

// The pinned interface font at a size in logical pixels.
QFont font(int pixelSize, QFont::Weight weight = QFont::Normal);

// Installs Fusion, the pinned font, the palette and the stylesheet on the application. Every
// widget restyles in place: pages, fields and dialogs keep their state.
void apply(bool isDark);

// Whether the application currently shows the dark theme, read from its palette, so painting
// code needs no flag of its own and a theme switch is one palette change.
bool isDark();

// The colour of a pair for the theme on show.
inline QColor pick(const ColorPair &pair)
{
    return pair.pick(isDark());
}

// Keeps one palette role of a widget on a colour pair: set now and again on every theme switch.
void bindColor(QWidget *widget, QPalette::ColorRole role, const ColorPair &pair);

// The start of the reading direction as an absolute alignment: right in Arabic, left
// otherwise, whatever script the text itself is in (a Latin name in an Arabic form still
// starts on the right).
Qt::Alignment readingStart(Qt::LayoutDirection direction);

// Sets a property the application's style sheet selects on (`kitRole`, `menuEntry`...) and
// restyles the widget when the value changed: colours stay in the one style sheet that a
// theme switch replaces.
void setStyleRole(QWidget *widget, const char *property, const QString &value);

// A colour as a stylesheet value, alpha included.
QString cssColor(const QColor &color);

} // namespace Theme

} // namespace Tillbook
