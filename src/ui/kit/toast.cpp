/*
 * Short notices floating at the top of a main window. showToast finds or makes the window's one
 * ToastHost, which creates each Toast, keeps the live ones in order, stacks them centred below the
 * window's top edge and stacks them again when the window moves or resizes or a toast leaves;
 * hiding the window dismisses them all. A toast leaves once, by its timer or its close button,
 * emitting dismissed() and deleting itself later. ToastNoticePresenter sends Notice values down
 * the same path.
 */
#include "toast.h"

#include "bidi.h"
#include "icons.h"
#include "theme.h"
#include "windows.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace Tillbook {

namespace {
constexpr int edgeMargin = 12;
constexpr int spacing = 8;
constexpr int maximumWidth = 560;

QLabel *toastLabel(const QString &text, QFont::Weight weight, int pixelSize, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(Theme::font(pixelSize, weight));
    setTextInOwnDirection(label, text, Qt::AlignTop);
    Theme::bindColor(label, QPalette::WindowText, AppColors::white());
    return label;
}
} // namespace

Toast::Toast(const QString &title, const QString &message, int durationMs,
             const ColorPair &background, QWidget *host)
    : QWidget(host, Qt::ToolTip | Qt::FramelessWindowHint)
    , m_background(background)
    , m_title(toastLabel(title, QFont::Bold, 15, this))
    , m_message(toastLabel(message, QFont::Normal, 13, this))
    , m_close(new QToolButton(this))
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setLayoutDirection(QGuiApplication::layoutDirection());

    m_close->setAutoRaise(true);
    m_close->setFocusPolicy(Qt::NoFocus);
    m_close->setCursor(Qt::PointingHandCursor);
    m_close->setIconSize(QSize(18, 18));
    m_close->setAccessibleName(QStringLiteral("Close"));
    m_close->setIcon(Icons::close(AppColors::white()));
    connect(m_close, &QToolButton::clicked, this, &Toast::dismiss);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(m_title);
    texts->addWidget(m_message);
    // An empty title or message is hidden so it takes no room.
    m_title->setVisible(!title.isEmpty());
    m_message->setVisible(!message.isEmpty());

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(10);
    row->addLayout(texts, 1);
    row->addWidget(m_close, 0, Qt::AlignTop);

    // The timer is bound to the toast and does not fire after it is deleted; if the close button
    // came first, dismiss() returns at once.
    QTimer::singleShot(durationMs, this, &Toast::dismiss);
}

void Toast::dismiss()
{
    // The timer, the close button and the host can all dismiss the same toast; only the first gets
    // through.
    if (m_dismissed)
        return;
    m_dismissed = true;
    hide();
    Q_EMIT dismissed();
    // deleteLater rather than delete, since dismiss can run inside the close button's clicked
    // signal.
    deleteLater();
}

void Toast::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::pick(m_background));
    // An outline keeps a neutral toast apart from a page of nearly the same colour.
    const ColorPair outline {AppColors::rgb(0xFFFFFF, 26), AppColors::rgb(0x000000, 26)};
    painter.setPen(Theme::pick(outline));
    // Pulled in by one pixel so the right and bottom edges of the outline fall inside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

ToastHost::ToastHost(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    window->installEventFilter(this);
}

ToastHost *ToastHost::of(QWidget *context)
{
    QWidget *window = mainWindowOf(context);
    if (!window)
        return nullptr;
    // One host per window, found among the window's direct children.
    if (auto *existing = window->findChild<ToastHost *>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    // A child of the window, so it is deleted with it.
    return new ToastHost(window);
}

Toast *ToastHost::show(const QString &title, const QString &message, int durationMs,
                       const ColorPair &background)
{
    auto *toast = new Toast(title, message, durationMs, background, m_window);
    m_toasts.append(toast);
    connect(toast, &Toast::dismissed, this, [this, toast] {
        m_toasts.removeAll(toast);
        relayout();
    });
    const QList<Toast *> shown = toasts();
    // Keeps the newest maximumShown toasts: with five shown and a limit of three, the two oldest
    // are dismissed. Each dismissal leaves m_toasts through the connection above, so the loop
    // walks a copy.
    for (qsizetype index = 0; index + maximumShown < shown.size(); ++index)
        shown[index]->dismiss();
    // Placed before it shows, so it appears in its slot.
    relayout();
    toast->show();
    toast->raise();
    return toast;
}

QList<Toast *> ToastHost::toasts() const
{
    QList<Toast *> result;
    // m_toasts holds guarded pointers, so a toast already deleted drops out here.
    for (const QPointer<Toast> &toast : m_toasts) {
        if (toast)
            result.append(toast);
    }
    return result;
}

bool ToastHost::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
            // Toasts are their own windows placed in global coordinates and do not follow the main
            // window by themselves.
            relayout();
            break;
        case QEvent::Hide:
            for (Toast *toast : toasts())
                toast->dismiss();
            break;
        default:
            break;
        }
    }
    // Returns false so the window still receives every event.
    return false;
}

void ToastHost::relayout()
{
    const QRect area(m_window->mapToGlobal(QPoint(0, 0)), m_window->size());
    // Example: a window 800 wide at x = 100 gives toasts 560 wide starting at 100 + (800 - 560) /
    // 2 = 220.
    const int width = std::min(maximumWidth, area.width() - 2 * edgeMargin);
    int top = area.top() + edgeMargin;
    for (Toast *toast : toasts()) {
        // heightForWidth lets the wrapped labels report the height they need at this width.
        const int height = toast->hasHeightForWidth() ? toast->heightForWidth(width)
                                                      : toast->sizeHint().height();
        toast->setGeometry(area.left() + (area.width() - width) / 2, top, width, height);
        top += height + spacing;
    }
}

Toast *showToast(QWidget *context, const QString &title, const QString &message, int durationMs,
                 const ColorPair &background)
{
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    ToastHost *host = ToastHost::of(context);
    // No toast and a null result when the context has no main window.
    return host ? host->show(title, message, durationMs, background) : nullptr;
}

ToastNoticePresenter::ToastNoticePresenter(QWidget *window)
    : m_window(window)
{ }

void ToastNoticePresenter::showNotice(const Notice &notice)
{
    showToast(m_window, notice.title, notice.message, notice.durationMs, notice.background);
}

} // namespace Tillbook
