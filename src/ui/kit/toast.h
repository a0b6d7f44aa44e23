#pragma once

#include "selling/ticket_creation.h"
#include "theme/app_colors.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QLabel;
class QToolButton;

namespace Tillbook {

// A notice banner: title over message, a close icon at the end, on a background colour pair.
// It is a window of its own that floats above the screens and their dialogs without taking
// the keyboard focus, and goes away by itself after its duration.
class Toast : public QWidget
{
    Q_OBJECT

public:
    Toast(const QString &title, const QString &message, int durationMs, const ColorPair &background,
          QWidget *host);

    QToolButton *closeButton() const { return m_close; }
    QLabel *titleLabel() const { return m_title; }
    QLabel *messageLabel() const { return m_message; }

    // Hides the toast now and deletes it later.
    void dismiss();

Q_SIGNALS:
    void dismissed();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ColorPair m_background;
    QLabel *m_title;
    QLabel *m_message;
    QToolButton *m_close;
    bool m_dismissed = false;
};

// Stacks the toasts of one application window along its top edge, newest below the others,
// and keeps them there when the window moves or resizes.
class ToastHost : public QObject
{
    Q_OBJECT

public:
    // The host of the window a widget belongs to; a dialog's toasts go to the window that
    // opened it, so they span the screen and not the dialog.
    static ToastHost *of(QWidget *context);

    Toast *show(const QString &title, const QString &message, int durationMs,
                const ColorPair &background);
    QList<Toast *> toasts() const;
    QWidget *window() const { return m_window; }

    // At most this many toasts show at once; a new one closes the oldest.
    static constexpr int maximumShown = 4;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit ToastHost(QWidget *window);
    void relayout();

    QWidget *m_window;
    QList<QPointer<Toast>> m_toasts;
};

// Shows a notice above every screen of the context's window for durationMs milliseconds. The
// keyboard focus is taken away first, so typing does not go on into a field the user can no
// longer see in full.
Toast *showToast(QWidget *context, const QString &title, const QString &message, int durationMs,
                 const ColorPair &background);

// Lets the services show their notices as toasts on the main window.
class ToastNoticePresenter : public NoticePresenter
{
public:
    explicit ToastNoticePresenter(QWidget *window);

    void showNotice(const Notice &notice) override;

private:
    QPointer<QWidget> m_window;
};

} // namespace Tillbook
