/*
 * Builds the feedback form and the logout confirmation that the home page opens from its menu.
 * Each dialog swaps a QStackedWidget between an idle page and a spinner page, and the stack's
 * current index serves as its busy flag, so isSending and isBusy need no separate field. Work
 * starts through QCoro::connect with the dialog as context. The feedback dialog accepts on any
 * result, while the logout dialog accepts only after both of its steps succeed. The show functions
 * create the dialog on the heap, hand it to dialogWrapper as dismissible and open it without
 * blocking the caller.
 */
#include "home_dialogs.h"

#include "app_context.h"
#include "kit/custom_circular_progress.h"
#include "kit/simple_button.h"
#include "kit/simple_input.h"
#include "kit/theme.h"
#include "login_and_logout.h"
#include "theme/app_colors.h"

#include <QCloseEvent>
#include <QCoroTask>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace Tillbook {

namespace {

// Gives a centred, word-wrapped label in the theme font at the given size and weight, parented to
// the step page it belongs to.
QLabel *centred(const QString &text, int size, QFont::Weight weight, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(Theme::font(size, weight));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

} // namespace

AlertFeedBack::AlertFeedBack(AppContext &till, QWidget *parent)
    : KitDialog(parent)
    , m_till(till)
    , m_steps(new QStackedWidget(this))
    , m_message(new SimpleInput(till.translator.trans(AppStrings::FeedBackHint), 25))
    , m_send(new SimpleButton(AppColors::accent(),
                              till.translator.trans(AppStrings::FeedBackButton), 55, 16, 250))
{
    setObjectName(QStringLiteral("AlertFeedBack"));
    const Translator &t = till.translator;
    // Without a parent window the sizes fall back to 900 by 700, so the input and the dialog still
    // get usable dimensions.
    QWidget *window = parent ? parent->window() : nullptr;
    const int windowWidth = window ? window->width() : 900;
    const int windowHeight = window ? window->height() : 700;

    auto *writing = new QWidget;
    auto *writingLayout = new QVBoxLayout(writing);
    writingLayout->addWidget(centred(t.trans(AppStrings::FeedBack), 20, QFont::Bold, writing));
    auto *description = centred(t.trans(AppStrings::FeedBackDisc), 16, QFont::Normal, writing);
    description->setEnabled(false); // faint
    writingLayout->addWidget(description);
    // The input is the window width minus 200, at least 200, and a third of the window height, at
    // least 80: for a 900 by 700 window that is 700 by 233.
    m_message->setFixedSize(std::max(200, windowWidth - 200), std::max(80, windowHeight / 3));
    description->setWordWrap(true);
    writingLayout->addWidget(m_message, 0, Qt::AlignHCenter);
    writingLayout->addWidget(m_send, 0, Qt::AlignHCenter);
    m_steps->addWidget(writing);

    // The form was added first, so this spinner page gets index 1, which is the index isSending
    // checks.
    auto *sending = new QWidget;
    auto *sendingLayout = new QVBoxLayout(sending);
    sendingLayout->addWidget(centred(t.trans(AppStrings::FeedBackSave), 23, QFont::Bold, sending));
    sendingLayout->addWidget(
        centred(t.trans(AppStrings::FeedBackWait), 15, QFont::Normal, sending));
    sendingLayout->addWidget(new CustomCircularProgress, 0, Qt::AlignCenter);
    m_steps->addWidget(sending);

    auto *scroll = new QScrollArea(this);
    scroll->setWidget(m_steps);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(scroll);
    // The width is the window width minus 100, at least 300. The height is the stack's preferred
    // height plus 40, capped at the window height minus 60: for a 900 by 700 window and a 400
    // hint, that gives 800 by 440.
    setFixedSize(std::max(300, windowWidth - 100),
                 std::min(windowHeight - 60, m_steps->sizeHint().height() + 40));
    connect(m_send, &QPushButton::clicked, this, &AlertFeedBack::send);
}

bool AlertFeedBack::isSending() const
{
    return m_steps->currentIndex() == 1;
}

void AlertFeedBack::send()
{
    // Text that is blank or only whitespace does nothing, and a second click while the spinner
    // shows cannot send the message twice.
    const QString message = m_message->text().trimmed();
    if (message.isEmpty() || isSending())
        return;
    // The spinner is shown before the request starts, so the isSending guard is already true for
    // any click that follows.
    m_steps->setCurrentIndex(1);
    const FeedbackModel feedback
        = FeedBackService::makeFeedback(m_till.session, m_till.clock, message);
    AppContext &till = m_till;
    // A nonzero code counts as failure and shows the service message in red for 4 s. Zero shows
    // the feedback heading with the message in green for 2 s.
    QCoro::connect(till.feedback.createFeedback(feedback), this, [this](const Result &result) {
        const Translator &t = m_till.translator;
        if (result.code != 0)
            m_till.notices.showNotice(
                {QStringLiteral("error"), result.message, 4000, AppColors::redColor()});
        else
            m_till.notices.showNotice({t.trans(AppStrings::FeedBackDisc) + u" : ", result.message,
                                       2000, AppColors::greenColor()});
        // This runs after either outcome, so a failed send also closes the dialog and does not
        // return to the form.
        accept();
    });
}

AlertFeedBack *showFeedbackDialog(QWidget *context, AppContext &till)
{
    auto *dialog = new AlertFeedBack(till, context);
    dialogWrapper(dialog, Dismissal::Dismissible);
    dialog->open();
    return dialog;
}

AlertLogout::AlertLogout(AppContext &till, const QString &message,
                         std::function<void()> onLoggedOut, QWidget *parent)
    : KitDialog(parent)
    , m_till(till)
    , m_onLoggedOut(std::move(onLoggedOut))
    , m_buttons(new QStackedWidget(this))
    , m_no(
          new SimpleButton(AppColors::black38(), till.translator.trans(AppStrings::NO), 40, 12, 60))
    , m_yes(new SimpleButton(AppColors::redColor(), till.translator.trans(AppStrings::YES), 40, 12,
                             120))
{
    setObjectName(QStringLiteral("AlertLogout"));
    // Only the width is fixed; the height follows the wrapped message text.
    setFixedWidth(300);
    auto *text = new QLabel(message, this);
    text->setWordWrap(true);
    text->setFont(Theme::font(15));
    auto *row = new QWidget;
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(9);
    rowLayout->addStretch();
    rowLayout->addWidget(m_no);
    rowLayout->addWidget(m_yes);
    // The button row is index 0 and the spinner index 1, the order that isBusy and setBusy depend
    // on.
    m_buttons->addWidget(row);
    auto *spinner = new QWidget;
    (new QHBoxLayout(spinner))->addWidget(new CustomCircularProgress, 0, Qt::AlignCenter);
    m_buttons->addWidget(spinner);
    // Both stack pages share this fixed height, so swapping the buttons for the spinner does not
    // resize the dialog.
    m_buttons->setFixedHeight(48);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(20);
    layout->addWidget(text);
    layout->addWidget(m_buttons);
    m_no->setFocus(); // Enter must not log out by accident
    // This goes through the overridden reject, so No is subject to the same busy guard as Escape.
    connect(m_no, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_yes, &QPushButton::clicked, this, &AlertLogout::confirm);
}

bool AlertLogout::isBusy() const
{
    return m_buttons->currentIndex() == 1;
}

// While busy, Escape and any other reject are ignored, so the logout chain cannot be cut off
// halfway.
void AlertLogout::reject()
{
    if (!isBusy())
        KitDialog::reject();
}

void AlertLogout::closeEvent(QCloseEvent *event)
{
    // Closing the window is refused for the same reason while the spinner shows.
    if (isBusy())
        event->ignore();
    else
        KitDialog::closeEvent(event);
}

void AlertLogout::setBusy(bool busy)
{
    m_buttons->setCurrentIndex(busy ? 1 : 0);
}

void AlertLogout::confirm()
{
    if (isBusy())
        return;
    // Busy is set before anything async starts, so a second click on Yes returns at the guard
    // above.
    setBusy(true);
    AppContext &till = m_till;
    QCoro::connect(
        upSaveTicketDuplicate(till.synchronisationParts()), this, [this](const Result &uploaded) {
            if (uploaded.code != 0) {
                setBusy(false);
                m_till.notices.showNotice(
                    {u"Error: " + uploaded.message, QString(), 4000, AppColors::redColor()});
                return;
            }
            AppContext &till = m_till;
            // Logout starts only after the upload has succeeded. Its failure also restores the
            // buttons and leaves the dialog open.
            QCoro::connect(logout(till.authentication, till.boxes, till.preferences, till.session),
                           this, [this](const Result &loggedOut) {
                               if (loggedOut.code != 0) {
                                   setBusy(false);
                                   m_till.notices.showNotice(
                                       {m_till.translator.trans(AppStrings::Logout_Filed),
                                        loggedOut.message, 4000, AppColors::redColor()});
                                   return;
                               }
                               // On success the new-ticket flag is cleared and the daily backup
                               // runs before the dialog closes.
                               m_till.session.isNewTicketAvailable.setValue(false);
                               m_till.backUpDaily();
                               // The callback is moved out of the member before accept, so it runs
                               // after the dialog has closed and cannot be called a second time
                               // from the member.
                               auto done = std::move(m_onLoggedOut);
                               accept();
                               if (done)
                                   done();
                           });
        });
}

AlertLogout *showLogoutDialog(QWidget *context, AppContext &till, const QString &message,
                              std::function<void()> onLoggedOut)
{
    auto *dialog = new AlertLogout(till, message, std::move(onLoggedOut), context);
    dialogWrapper(dialog, Dismissal::Dismissible);
    dialog->open();
    return dialog;
}

} // namespace Tillbook
