#include "windows.h"

#include <QApplication>
#include <QWidget>

namespace Tillbook {

QWidget *mainWindowOf(QWidget *context)
{
    QWidget *window = context ? context->window() : QApplication::activeWindow();
    while (window && window->parentWidget())
        window = window->parentWidget()->window();
    if (window)
        return window;
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (QWidget *candidate : windows) {
        const Qt::WindowType type = candidate->windowType();
        if (candidate->isVisible() && type != Qt::Popup && type != Qt::ToolTip)
            return candidate;
    }
    return nullptr;
}

} // namespace Tillbook
