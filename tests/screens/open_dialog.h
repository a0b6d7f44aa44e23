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

} // namespace Tillbook
