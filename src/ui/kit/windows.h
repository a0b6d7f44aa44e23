#pragma once

#include <functional>

class QWidget;

namespace Tillbook {

// The application window a widget's screen belongs to, climbing out of dialogs and menus; the
// active window (or the first visible one) when the widget is null.
QWidget *mainWindowOf(QWidget *context);

// Runs `action` once the next frame of `widget`'s window has been drawn, or after a second when
// none comes (a hidden window): work a screen does not need to show itself waits behind it.
// Nothing runs when the window goes first.
void afterNextFrame(QWidget *widget, std::function<void()> action);

} // namespace Tillbook
