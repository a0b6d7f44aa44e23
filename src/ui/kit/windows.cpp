#include "windows.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <utility>

namespace Tillbook {

namespace {

// A window draws its frame when it handles an update request, or its first one (and one after
// being covered) when it is exposed; the action is queued behind that.
class NextFrameWatch : public QObject
{
public:
    NextFrameWatch(QWidget *window, std::function<void()> action)
        : QObject(window)
        , m_action(std::move(action))
    {
        window->installEventFilter(this);
        watchExposure();
        QTimer::singleShot(1000, this, &NextFrameWatch::run);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const bool frame = (event->type() == QEvent::UpdateRequest && watched == parent())
            || (event->type() == QEvent::Expose && watched == m_exposed);
        if (frame) {
            stopWatching();
            QTimer::singleShot(0, this, &NextFrameWatch::run);
        } else if (event->type() == QEvent::Show && watched == parent()) {
            // A window shown for the first time has only now the handle that is exposed.
            watchExposure();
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

    void watchExposure()
    {
        QWindow *handle = static_cast<QWidget *>(parent())->windowHandle();
        if (handle && handle != m_exposed) {
            handle->installEventFilter(this);
            m_exposed = handle;
        }
    }

    void stopWatching()
    {
        parent()->removeEventFilter(this);
        if (m_exposed)
            m_exposed->removeEventFilter(this);
    }

    std::function<void()> m_action;
    QPointer<QWindow> m_exposed;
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
