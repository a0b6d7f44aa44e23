#pragma once

#include <QApplication>
#include <QWidget>

namespace Tillbook {

// The dialog of that kind on show, wherever the screens opened it; nothing when there is none.
template<typename T>
T *openDialog()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<T *>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

// The same, among the dialogs opened over `window` only: with several tills' windows up,
// another till's dialog of the same kind is not this one.
template<typename T>
T *openDialog(const QWidget *window)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *dialog = qobject_cast<T *>(widget);
        if (dialog && dialog->isVisible() && dialog->parentWidget()
            && dialog->parentWidget()->window() == window)
            return dialog;
    }
    return nullptr;
}

} // namespace Tillbook
