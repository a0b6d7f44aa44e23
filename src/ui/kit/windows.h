#pragma once

class QWidget;

namespace Tillbook {

// The application window a widget's screen belongs to, climbing out of dialogs and menus; the
// active window (or the first visible one) when the widget is null.
QWidget *mainWindowOf(QWidget *context);

} // namespace Tillbook
