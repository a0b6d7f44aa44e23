/*
 * Builds three dialogs of the login stage and the functions that open them: sign-up or password
 * reset, the new-project wizard, and the first-launch language choice. Each dialog checks its
 * input locally and then hands the slow work to an AppContext service through QCoro::connect, with
 * the dialog as the context object. Problems and outcomes go to m_till.notices as timed notices
 * rather than inline labels. Sign-up/reset and the wizard show progress by switching pages of a
 * QStackedWidget. Each show function parents the dialog to the context, applies dialogWrapper with
 * Dismissal::AnswerRequired and opens it with QDialog::open, so callers get results through
 * signals rather than a return value.
 */
#include "account_dialogs.h"

#include "app_context.h"
#include "i18n/app_localizations.h"
#include "kit/custom_circular_progress.h"
#include "kit/password.h"
#include "kit/simple_button.h"
#include "kit/simple_input.h"
#include "kit/theme.h"
#include "screen_icons.h"
#include "text/credential_rules.h"
#include "theme/app_colors.h"

#include <QCoroTask>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace Tillbook {

namespace {

// The shared heading is word-wrapped, so a long translation breaks onto more lines within the
// dialog's width.
QLabel *titleLabel(const QString &text, int size, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(Theme::font(size, QFont::Bold));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

// A row of buttons that turns into a spinner while the dialog waits for the cloud.
QStackedWidget *busyRow(QList<QWidget *> buttons, QWidget *parent)
{
    // Page 0 holds the buttons, pushed to the trailing edge by a leading stretch, and page 1 holds
    // the spinner; setBusy depends on this exact order.
    auto *stack = new QStackedWidget(parent);
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch();
    for (QWidget *button : buttons)
        layout->addWidget(button);
    stack->addWidget(row);
    auto *spinnerPage = new QWidget;
    auto *spinnerLayout = new QHBoxLayout(spinnerPage);
    spinnerLayout->setContentsMargins(0, 0, 0, 0);
    spinnerLayout->addWidget(new CustomCircularProgress, 0, Qt::AlignCenter);
    stack->addWidget(spinnerPage);
    // The fixed height gives both pages the same 48 pixels, so the dialog does not change height
    // when they swap.
    stack->setFixedHeight(48);
    return stack;
}

// Every text field in these dialogs is 250 by 50; the sign-up fields that are not built here get
// the same size in the constructor's loop.
SimpleInput *formInput(const QString &hint, QWidget *parent)
{
    auto *input = new SimpleInput(hint, 1, parent);
    input->setFixedSize(250, 50);
    return input;
}

} // namespace

// In reset mode only the email field exists, and the three sign-up pointers stay null. act() reads
// them only when m_signUp is true, so any new use of them needs the same check.
AlertSignUpReset::AlertSignUpReset(AppContext &till, bool signUp, QWidget *parent)
    : KitDialog(parent)
    , m_till(till)
    , m_signUp(signUp)
    , m_email(formInput(till.translator.trans(AppStrings::Email), this))
    , m_action(new SimpleButton(
          signUp ? AppColors::accent() : AppColors::orangeColor(),
          till.translator.trans(signUp ? AppStrings::signUp : AppStrings::reset), 30, 12, 130))
{
    setObjectName(QStringLiteral("AlertSignUpReset"));
    const Translator &t = till.translator;
    auto *cancel
        = new SimpleButton(AppColors::canvasColor1(), t.trans(AppStrings::CANCEL), 30, 12, 100);
    // Cancel and the action button share the busy row, so while a request runs both are replaced
    // by the spinner.
    m_buttons = busyRow({cancel, m_action}, this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(10);
    layout->addWidget(
        titleLabel(t.trans(signUp ? AppStrings::signUp : AppStrings::reset), 18, this));
    layout->addSpacing(10);
    layout->addWidget(m_email, 0, Qt::AlignHCenter);
    // Enter submits through the last password field in sign-up mode and through the email input's
    // submitted signal in reset mode.
    if (signUp) {
        m_emailConfirmation = formInput(t.trans(AppStrings::emailConfirmation), this);
        m_password = new Password(t, {}, this);
        m_password->setPlaceholderText(t.trans(AppStrings::password) + u" (Tillbook@12345)");
        m_passwordConfirmation = new Password(t, {}, this);
        m_passwordConfirmation->setPlaceholderText(t.trans(AppStrings::passwordConfirmation));
        for (QWidget *field :
             {static_cast<QWidget *>(m_emailConfirmation), static_cast<QWidget *>(m_password),
              static_cast<QWidget *>(m_passwordConfirmation)}) {
            field->setFixedSize(250, 50);
            layout->addWidget(field, 0, Qt::AlignHCenter);
        }
        connect(m_passwordConfirmation, &QLineEdit::returnPressed, this, &AlertSignUpReset::act);
    } else {
        connect(m_email, &SimpleInput::submitted, this, &AlertSignUpReset::act);
    }
    layout->addSpacing(10);
    layout->addWidget(m_buttons);
    setFixedWidth(350);

    // Cancel rejects straight away; it sits on the busy row's page 0, so it cannot be clicked
    // while a request is pending.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_action, &QPushButton::clicked, this, &AlertSignUpReset::act);
}

void AlertSignUpReset::setBusy(bool busy)
{
    m_buttons->setCurrentIndex(busy ? 1 : 0);
}

// Checks the rules locally first: a non-zero code shows the rule's message in a red notice for
// 4000 ms and stops before anything is sent. Both passwords are trimmed before validation, and the
// same trimmed password is later sent to signUp.
void AlertSignUpReset::act()
{
    const Translator &t = m_till.translator;
    const QString email = m_email->text();
    const Result rules = m_signUp
        ? validateCredentials(email, m_emailConfirmation->text(), m_password->text().trimmed(),
                              m_passwordConfirmation->text().trimmed(), t)
        : validateEmails(email, t);
    if (rules.code != 0) {
        m_till.notices.showNotice(
            {t.trans(AppStrings::InvalidEmail), rules.message, 4000, AppColors::redColor()});
        return;
    }
    // The spinner shows before the request starts. Every failure path turns it off again so the
    // user can correct the form and retry, while success accepts the dialog.
    setBusy(true);
    if (m_signUp) {
        const QString password = m_password->text().trimmed();
        // The handler captures email and password by value, so it saves exactly what was sent even
        // if the fields are edited meanwhile.
        QCoro::connect(m_till.authentication.signUp(email, password), this,
                       [this, email, password](const Result &result) {
                           const Translator &t = m_till.translator;
                           if (result.code != 0) {
                               m_till.notices.showNotice({t.trans(AppStrings::Error),
                                                          result.message, 4000,
                                                          AppColors::redColor()});
                               setBusy(false);
                               return;
                           }
                           // Remembered for the login form; the password only in a keyring.
                           auto saving = m_till.preferences.saveLoginData(email, password, true);
                           Q_UNUSED(saving)
                           m_till.notices.showNotice(
                               {t.trans(AppStrings::verification),
                                t.trans(AppStrings::weSentVerificationLink) + u' ' + email, 5000,
                                AppColors::orangeColor()});
                           // accept() comes after the notice, so the verification message appears
                           // as the dialog closes. That message is the translated text, a space,
                           // then the address.
                           accept();
                       });
    } else {
        // On success, reset shows the service's own result message in green, whereas sign-up
        // builds its own text.
        QCoro::connect(
            m_till.authentication.resetPassword(email), this, [this](const Result &result) {
                const Translator &t = m_till.translator;
                if (result.code != 0) {
                    m_till.notices.showNotice(
                        {t.trans(AppStrings::Error), result.message, 4000, AppColors::redColor()});
                    setBusy(false);
                    return;
                }
                m_till.notices.showNotice({t.trans(AppStrings::completed), result.message, 4000,
                                           AppColors::greenColor()});
                accept();
            });
    }
}

AlertSignUpReset *showAlertSignUpReset(QWidget *context, AppContext &till, bool signUp)
{
    auto *dialog = new AlertSignUpReset(till, signUp, context);
    dialogWrapper(dialog, Dismissal::AnswerRequired);
    dialog->open();
    return dialog;
}

// m_steps receives three pages in a fixed order: 0 for the business name, 1 for creating, 2 for
// finished. step() and next() rely on those indices.
CreateNewProject::CreateNewProject(AppContext &till, QWidget *parent)
    : KitDialog(parent)
    , m_till(till)
    , m_steps(new QStackedWidget(this))
    , m_name(new SimpleInput(till.translator.trans(AppStrings::businessName), 1))
    , m_next(new SimpleButton(AppColors::accent(), till.translator.trans(AppStrings::next), 55, 16,
                              120))
    , m_finish(new SimpleButton(AppColors::accent(), till.translator.trans(AppStrings::finish), 55,
                                16, 250))
{
    setObjectName(QStringLiteral("CreateNewProject"));
    const Translator &t = till.translator;
    // The fixed 420 by 450 size keeps the dialog still while the pages switch.
    setFixedSize(420, 450);

    auto *logo = new QLabel(this);
    logo->setPixmap(QPixmap(QStringLiteral(":/assets/images/logo.png"))
                        .scaledToHeight(150, Qt::SmoothTransformation));
    logo->setAlignment(Qt::AlignCenter);

    // Business information.
    auto *information = new QWidget;
    auto *informationLayout = new QVBoxLayout(information);
    informationLayout->addWidget(
        titleLabel(t.trans(AppStrings::whatIsYourBusinessName), 18, information));
    m_name->setFixedSize(250, 50);
    informationLayout->addWidget(m_name, 0, Qt::AlignHCenter);
    informationLayout->addStretch();
    // The arrow points back along the reading direction.
    const bool rightToLeft = QGuiApplication::layoutDirection() == Qt::RightToLeft;
    auto *back = new SimpleButton(
        AppColors::canvasColor1(),
        (rightToLeft ? u"\u2192 "_qs : u"\u2190 "_qs) + t.trans(AppStrings::back), 55, 16, 120);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(back);
    buttons->addStretch();
    buttons->addWidget(m_next);
    informationLayout->addLayout(buttons);
    m_steps->addWidget(information);

    // Creating.
    auto *creating = new QWidget;
    auto *creatingLayout = new QVBoxLayout(creating);
    creatingLayout->addWidget(titleLabel(t.trans(AppStrings::creatingProject), 23, creating));
    auto *wait = new QLabel(t.trans(AppStrings::itWillTake5Seconds), creating);
    wait->setFont(Theme::font(15));
    wait->setAlignment(Qt::AlignCenter);
    creatingLayout->addWidget(wait);
    creatingLayout->addStretch();
    creatingLayout->addWidget(new CustomCircularProgress, 0, Qt::AlignCenter);
    creatingLayout->addStretch();
    m_steps->addWidget(creating);

    // Finished.
    auto *finished = new QWidget;
    auto *finishedLayout = new QVBoxLayout(finished);
    finishedLayout->addWidget(
        titleLabel(t.trans(AppStrings::projectCreatedSuccessfully), 18, finished));
    finishedLayout->addStretch();
    finishedLayout->addWidget(m_finish, 0, Qt::AlignHCenter);
    m_steps->addWidget(finished);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->addWidget(logo);
    layout->addWidget(m_steps, 1);

    // Back and Finish both close through closeWith: Back hands back nothing, Finish hands back the
    // stored card.
    connect(back, &QPushButton::clicked, this, [this] { closeWith(std::nullopt); });
    connect(m_next, &QPushButton::clicked, this, &CreateNewProject::next);
    connect(m_name, &SimpleInput::submitted, this, &CreateNewProject::next);
    connect(m_finish, &QPushButton::clicked, this, [this] { closeWith(m_created); });
}

int CreateNewProject::step() const
{
    return m_steps->currentIndex();
}

void CreateNewProject::next()
{
    // Only page 0 acts, so a later Enter in the name field or another Next click cannot start a
    // second createProject.
    if (m_steps->currentIndex() != 0)
        return;
    const QString typed = m_name->text();
    // An empty result means the name is accepted. Any other text is shown as a red notice for 4000
    // ms, and the wizard stays on page 0.
    const QString problem = LoginFlow::businessNameProblem(typed);
    if (!problem.isEmpty()) {
        m_till.notices.showNotice(
            {QStringLiteral("Error : "), problem, 4000, AppColors::redColor()});
        return;
    }
    // Moving to the creating page before the request starts hides Next and Back for as long as it
    // runs.
    m_steps->setCurrentIndex(1);
    // The name as typed, blanks included: the input reports it trimmed, so read the editor.
    const auto *line = qobject_cast<QLineEdit *>(m_name->editor());
    const QString name = line ? line->text() : typed;
    // A null card means creation failed, so the wizard closes at once and finished carries
    // nothing. Otherwise the card is kept for Finish, page 2 shows and Finish takes the focus.
    QCoro::connect(m_till.loginFlow.createProject(name), this,
                   [this](std::optional<ProjectCard> card) {
                       if (!card) {
                           closeWith(std::nullopt);
                           return;
                       }
                       m_created = card;
                       m_steps->setCurrentIndex(2);
                       m_finish->setFocus();
                   });
}

// m_closed lets finished fire at most once, even if Finish is clicked again before the dialog goes
// away. The signal is emitted before accept(), so receivers run while the dialog is still open.
void CreateNewProject::closeWith(std::optional<ProjectCard> card)
{
    if (m_closed)
        return;
    m_closed = true;
    Q_EMIT finished(card);
    accept();
}

CreateNewProject *showAddProjectDialog(QWidget *context, AppContext &till,
                                       std::function<void(ProjectCard)> onCreated)
{
    auto *dialog = new CreateNewProject(till, context);
    // The connection is tied to the context, and onCreated runs only when a card came back;
    // closing early or a failed creation calls nothing.
    QObject::connect(dialog, &CreateNewProject::finished, context,
                     [onCreated](std::optional<ProjectCard> card) {
                         if (card)
                             onCreated(*card);
                     });
    dialogWrapper(dialog, Dismissal::AnswerRequired);
    dialog->open();
    return dialog;
}

// Builds one tile per code in the fixed list en, fr, ar, es. A stretch before the first tile and
// after each one spaces them evenly down the dialog. Each tile is named after its code, for
// example "language-fr", and loads its icon from the matching ":/assets/images/fr.png".
AlertSelectLanguage::AlertSelectLanguage(AppContext &till, QWidget *parent)
    : KitDialog(parent)
{
    setObjectName(QStringLiteral("AlertSelectLanguage"));
    // Black whatever the theme: the choice comes before any theme is the user's.
    setStyleSheet(QStringLiteral("QPushButton { color: white; background: #1A1919;"
                                 " border: 1px solid #333; }"
                                 "QPushButton:focus { border: 2px solid #C63636; }"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->addStretch();
    for (const char *language : {"en", "fr", "ar", "es"}) {
        const QString code = QString::fromLatin1(language);
        auto *tile = new QPushButton(AppLocalizations::ownName(code), this);
        tile->setObjectName(u"language-" + code);
        tile->setFixedSize(160, 85);
        tile->setFont(Theme::font(18, QFont::Bold));
        tile->setIcon(QIcon(u":/assets/images/" + code + u".png"));
        tile->setIconSize(QSize(38, 25));
        tile->setCursor(Qt::PointingHandCursor);
        // The Arabic tile reads right to left in every language.
        if (code == u"ar")
            tile->setLayoutDirection(Qt::RightToLeft);
        // till is captured by reference, so the AppContext must outlive the dialog. saveLanguage
        // runs before accept(), so the onClosed callback, reached through finished, already sees
        // the new language.
        connect(tile, &QPushButton::clicked, this, [this, &till, code] {
            till.preferences.saveLanguage(code);
            accept();
        });
        m_tiles.append(tile);
        layout->addWidget(tile, 0, Qt::AlignHCenter);
        layout->addStretch();
    }
}

// The whole rectangle is painted black on every paint, matching the dark tiles set by the
// stylesheet.
void AlertSelectLanguage::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), Qt::black);
}

AlertSelectLanguage *showSelectLanguageDialog(QWidget *context, AppContext &till,
                                              std::function<void()> onClosed)
{
    auto *dialog = new AlertSelectLanguage(till, context);
    // The minimum size is nine tenths of the opening window: a 1280 by 800 window gives at least
    // 1152 by 720. Without a context no minimum is set.
    QWidget *window = context ? context->window() : nullptr;
    if (window)
        dialog->setMinimumSize(window->width() * 9 / 10, window->height() * 9 / 10);
    // The callback is tied to the context, or to the dialog itself when there is no context.
    // onClosed may be empty, so it is checked before the call.
    QObject::connect(dialog, &QDialog::finished,
                     context ? static_cast<QObject *>(context) : static_cast<QObject *>(dialog),
                     [onClosed](int) {
                         if (onClosed)
                             onClosed();
                     });
    dialogWrapper(dialog, Dismissal::AnswerRequired);
    dialog->open();
    return dialog;
}

} // namespace Tillbook
