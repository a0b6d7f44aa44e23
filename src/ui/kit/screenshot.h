#pragma once

#include <QImage>
#include <QString>

class QWidget;

namespace Tillbook {

class Session;

// Screenshots of the program as a user sees it, for checking every screen by eye.
namespace Screenshot {

// Puts the program in a theme and a language the way the user would: through the session's
// theme flag and language controller, which an Appearance follows. Build or rebuild the
// screens afterwards so their texts are in the new language.
void setLook(Session &session, bool isDark, const QString &languageCode);

// The window drawn together with what floats over it: its dialogs and menus, then its toasts
// on top. Every window is laid out and painted first, so the picture is complete even on the
// offscreen platform. Dialogs get a soft shadow where the desktop would draw one.
QImage render(QWidget *window);

// render() saved as a PNG; false (with a reason) when the file cannot be written.
bool save(QWidget *window, const QString &filePath, QString *error = nullptr);

} // namespace Screenshot

} // namespace Tillbook
