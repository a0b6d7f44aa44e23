/*
 * Builds and shows the program's dialogs. dialogWrapper sets each dialog's direction, flags and
 * modality, and attaches a DialogBehaviour filter. That filter centres the dialog on show and,
 * when an answer is required, swallows Escape and window-system close requests. KitDialog paints
 * the shared background and outline. YesNoDialog and ErrorCatched are laid out on it. The show
 * functions wire buttons to callbacks, and showTiedToOpener ties a dialog's lifetime to the widget
 * that opened it.
 */
#include "dialogs.h"

#include "bidi.h"
#include "i18n/translator.h"
#include "simple_button.h"
#include "special_text.h"
#include "theme.h"
#include "windows.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace Tillbook {

namespace {

constexpr int dialogWidth = 300;
constexpr int innerSpace = 20;

// Centres the dialog over its window when it shows, and refuses Escape and the window's own
// close request when the dialog needs an answer.
class DialogBehaviour : public QObject
{
public:
    // Parented to the dialog, so the filter is deleted together with it.
    DialogBehaviour(QDialog *dialog, Dismissal dismissal)
        : QObject(dialog)
        , m_dialog(dialog)
        , m_dismissal(dismissal)
    {
        dialog->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_dialog)
            return false;
        switch (event->type()) {
        case QEvent::Show:
            centre();
            return false;
        case QEvent::KeyPress:
            // Returning true consumes Escape, so QDialog never sees it and does not reject.
            return m_dismissal == Dismissal::AnswerRequired
                && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape;
        case QEvent::Close:
            // Only spontaneous closes, those that come from the window system, are refused; closes
            // the program makes itself still pass.
            if (m_dismissal == Dismissal::AnswerRequired && event->spontaneous()) {
                event->ignore();
                return true;
            }
            return false;
        default:
            return false;
        }
    }

private:
    void centre()
    {
        QWidget *window = mainWindowOf(m_dialog->parentWidget());
        if (!window || window == m_dialog)
            return;
        // Sized first so the dialog's final size is centred. Example: a window at (100, 100) sized
        // 800 by 600 has centre (499, 399), so a 300 by 140 dialog moves to (350, 330).
        m_dialog->adjustSize();
        const QRect area(window->mapToGlobal(QPoint(0, 0)), window->size());
        QRect placed(QPoint(0, 0), m_dialog->size());
        placed.moveCenter(area.center());
        m_dialog->move(placed.topLeft());
    }

    QDialog *m_dialog;
    Dismissal m_dismissal;
};

QLabel *messageText(const QString &message, QWidget *parent)
{
    auto *label
        = new SpecialText(QString(), AppColors::white(), QFont::Normal, 14, QString(), parent);
    label->setWordWrap(true);
    setTextInOwnDirection(label, message, Qt::AlignTop);
    // At its final width the label asks for the height its lines need; left free it would
    // reserve room for a narrower wrap and leave a gap under a short message.
    label->setFixedWidth(dialogWidth - 2 * innerSpace);
    return label;
}

} // namespace

QDialog *dialogWrapper(QDialog *dialog, Dismissal dismissal)
{
    dialog->setLayoutDirection(QGuiApplication::layoutDirection());
    Qt::WindowFlags flags = dismissal == Dismissal::Dismissible
        ? Qt::WindowFlags(Qt::Popup)
        : Qt::WindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    dialog->setWindowFlags(flags);
    dialog->setModal(true);
    new DialogBehaviour(dialog, dismissal);
    return dialog;
}

void showTiedToOpener(QDialog *dialog, QWidget *context, std::function<void()> onClosed)
{
    dialogWrapper(dialog, Dismissal::AnswerRequired);
    // With no context the flag starts set, so onClosed never runs.
    auto openerGone = std::make_shared<bool>(!context);
    if (context)
        QObject::connect(context, &QObject::destroyed, dialog, [dialog, openerGone] {
            *openerGone = true;
            dialog->reject();
        });
    // finished fires for accept and reject alike, so any button that closes the dialog reaches
    // onClosed.
    QObject::connect(dialog, &QDialog::finished, dialog, [openerGone, onClosed] {
        if (!*openerGone && onClosed)
            onClosed();
    });
    dialog->show();
}

KitDialog::KitDialog(QWidget *parent)
    : QDialog(parent)
{
    // Dialogs are created with new and not kept, so each one deletes itself when closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
}

void KitDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::pick(AppColors::scaffoldBackgroundColor()));
    // One outline colour per theme, chosen by Theme::pick.
    const ColorPair outline {AppColors::rgb(0xFFFFFF, 46), AppColors::rgb(0x000000, 40)};
    painter.setPen(Theme::pick(outline));
    // Shrunk by one pixel so the pen's right and bottom lines fall inside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

YesNoDialog::YesNoDialog(const Translator &translator, const QString &message, QWidget *parent)
    : KitDialog(parent)
    , m_message(messageText(message, this))
    , m_no(new SimpleButton(AppColors::black38(), translator.trans(AppStrings::NO), 40, 12, 80,
                            this))
    , m_yes(new SimpleButton(AppColors::redColor(), translator.trans(AppStrings::YES), 40, 12, 120,
                             this))
{
    setFixedWidth(dialogWidth);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(9);
    buttons->addStretch(1);
    buttons->addWidget(m_no);
    buttons->addWidget(m_yes);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(innerSpace, innerSpace, innerSpace, innerSpace);
    column->setSpacing(innerSpace);
    column->addWidget(m_message);
    column->addLayout(buttons);

    // Tab order runs from No to Yes, matching the focus start on No.
    setTabOrder(m_no, m_yes);
    m_no->setFocus();
}

ErrorCatched::ErrorCatched(const QString &message, QWidget *parent)
    : KitDialog(parent)
    , m_message(messageText(message, this))
{
    setFixedWidth(dialogWidth);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(innerSpace, innerSpace, innerSpace, innerSpace);
    column->setSpacing(0);
    column->addWidget(m_message);
    // No buttons, so a bottom spacing keeps the margin below the message.
    column->addSpacing(innerSpace);
}

YesNoDialog *showYesNoDialog(QWidget *context, const Translator &translator, const QString &message,
                             std::function<void()> onYes, std::function<void()> onNo)
{
    // Made over the context's main window, so centring uses that window.
    auto *dialog = new YesNoDialog(translator, message, mainWindowOf(context));
    dialogWrapper(dialog);
    QObject::connect(dialog->yesButton(), &QPushButton::clicked, dialog, [dialog, onYes] {
        // Closed before the callback runs, so a callback that opens another dialog does not stack
        // it over this one.
        dialog->accept();
        if (onYes)
            onYes();
    });
    QObject::connect(dialog->noButton(), &QPushButton::clicked, dialog, [dialog, onNo] {
        dialog->reject();
        if (onNo)
            onNo();
    });
    dialog->show();
    return dialog;
}

ErrorCatched *showErrorCatchedDialog(QWidget *context, const QString &message)
{
    auto *dialog = new ErrorCatched(message, mainWindowOf(context));
    // Default dismissal: Escape or an outside click is the only way it closes.
    dialogWrapper(dialog);
    dialog->show();
    return dialog;
}

} // namespace Tillbook
