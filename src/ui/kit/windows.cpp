#include "windows.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <utility>

namespace Tillbook {

namespace {

// A window draws its frame when it handles an update request; the action is queued behind it.
class NextFrameWatch : public QObject
{
public:
    NextFrameWatch(QWidget *window, std::function<void()> action)
        : QObject(window)
        , m_action(std::move(action))
    {
        window->installEventFilter(this);
        QTimer::singleShot(1000, this, &NextFrameWatch::run);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::UpdateRequest && watched == parent()) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, &NextFrameWatch::run);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void run()
    {
        if (auto action = std::exchange(m_action, nullptr))
            action();
        deleteLater();
    }

    std::function<void()> m_action;
};

} // namespace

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

void afterNextFrame(QWidget *widget, std::function<void()> action)
{
    new NextFrameWatch(widget->window(), std::move(action));
}

} // namespace Tillbook
