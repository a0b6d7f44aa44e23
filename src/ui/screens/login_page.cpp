/*
 * Runs the sign-in screen as a three-page stack: a spinner while a remembered sign-in is checked,
 * the sign-in form, and the account's project list. The first show queues firstFrame. That asks
 * for a language if none is set, starts the login check and, one frame later, preloads the charts
 * module and fills the form from the stored login data. Every LoginFlow call for check, sign-in
 * and log-out ends in showOutcome, which picks the form or the project list and emits settled.
 * Opening a project goes through LoginFlow and an async dialog before projectEntered is emitted.
 */
#include "login_page.h"

#include "account_dialogs.h"
#include "alert_async_data.h"
#include "app_context.h"
#include "io/shared_module.h"
#include "kit/custom_circular_progress.h"
#include "kit/icons.h"
#include "kit/password.h"
#include "kit/simple_button.h"
#include "kit/simple_input.h"
#include "kit/theme.h"
#include "kit/toast.h"
#include "kit/windows.h"
#include "project_table.h"
#include "screen_icons.h"
#include "theme/app_colors.h"

#include <QCheckBox>
#include <QCoroTask>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace Tillbook {

namespace {

QWidget *centredSpinner()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(new CustomCircularProgress, 0, Qt::AlignCenter);
    return page;
}

// Gives a flat, bold button styled as a link through the kitRole property.
QPushButton *link(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(Theme::font(14, QFont::Bold));
    Theme::setStyleRole(button, "kitRole", QStringLiteral("link"));
    return button;
}

// Centres the text and its link between two stretches on one row.
QHBoxLayout *textAndLink(const QString &text, QPushButton *linkButton)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    auto *label = new QLabel(text);
    label->setFont(Theme::font(14));
    row->addWidget(label);
    row->addWidget(linkButton);
    row->addStretch();
    return row;
}

} // namespace

LoginPage::LoginPage(AppContext &till, const QString &version, QWidget *parent)
    : QWidget(parent)
    , m_till(till)
    , m_views(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("LoginPage"));
    // setCurrentIndex and view() use the View values as stack indexes, so this add order must
    // match them.
    m_views->addWidget(centredSpinner());
    m_views->addWidget(buildForm(version));
    m_views->addWidget(buildProjectList());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_views);
    m_views->setCurrentIndex(Loading);
}

QWidget *LoginPage::buildForm(const QString &version)
{
    const Translator &t = m_till.translator;
    auto *form = new QWidget;
    auto *logo = new QLabel(form);
    logo->setPixmap(Icons::packagedPicture(QStringLiteral(":/assets/images/logo.png"))
                        .scaledToHeight(150, Qt::SmoothTransformation));
    logo->setAlignment(Qt::AlignCenter);
    m_email = new SimpleInput(t.trans(AppStrings::Email), 1, form);
    m_email->setFixedSize(250, 45);
    m_password = new Password(t, {}, form);
    m_password->setPlaceholderText(t.trans(AppStrings::password));
    m_password->setFixedSize(250, 45);
    m_remember = new QCheckBox(t.trans(AppStrings::rememberMe), form);
    // Remember is checked by default; writeLoginProject may clear it once the stored data arrives.
    m_remember->setChecked(true);
    m_remember->setFont(Theme::font(14));
    m_signIn
        = new SimpleButton(AppColors::accent(), t.trans(AppStrings::signIn), 55, 16, 250, form);
    m_resetLink = link(t.trans(AppStrings::reset), form);
    m_signUpLink = link(t.trans(AppStrings::signUp), form);
    auto *versionLabel = new QLabel(version, form);
    versionLabel->setFont(Theme::font(12));
    versionLabel->setAlignment(Qt::AlignCenter);

    auto *layout = new QVBoxLayout(form);
    layout->setSpacing(12);
    layout->addStretch();
    layout->addWidget(logo);
    layout->addWidget(m_email, 0, Qt::AlignHCenter);
    layout->addWidget(m_password, 0, Qt::AlignHCenter);
    layout->addWidget(m_remember, 0, Qt::AlignHCenter);
    layout->addWidget(m_signIn, 0, Qt::AlignHCenter);
    layout->addLayout(textAndLink(t.trans(AppStrings::forgottenPassword), m_resetLink));
    layout->addLayout(textAndLink(t.trans(AppStrings::doNotHaveAnAccount), m_signUpLink));
    layout->addStretch();
    layout->addWidget(versionLabel);

    auto *scroll = new QScrollArea;
    scroll->setWidget(form);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Index 0 is the scrolling form and index 1 a spinner, the indexes that setSigningIn and
    // isSigningIn use.
    m_formOrSpinner = new QStackedWidget;
    m_formOrSpinner->addWidget(scroll);
    m_formOrSpinner->addWidget(centredSpinner());

    connect(m_signIn, &QPushButton::clicked, this, &LoginPage::signIn);
    // Enter in the email field moves focus to the password, and Enter there signs in.
    connect(m_email, &SimpleInput::submitted, m_password, qOverload<>(&QWidget::setFocus));
    connect(m_password, &QLineEdit::returnPressed, this, &LoginPage::signIn);
    // The reset link passes false and the sign-up link passes true to the same dialog.
    connect(m_resetLink, &QPushButton::clicked, this,
            [this] { showAlertSignUpReset(this, m_till, false); });
    connect(m_signUpLink, &QPushButton::clicked, this,
            [this] { showAlertSignUpReset(this, m_till, true); });
    // The stack is returned, not the form, so the second page of m_views swaps between form and
    // spinner on its own.
    return m_formOrSpinner;
}

QWidget *LoginPage::buildProjectList()
{
    const Translator &t = m_till.translator;
    auto *page = new QWidget;
    auto *title = new QLabel(t.trans(AppStrings::projectList), page);
    title->setFont(Theme::font(20, QFont::Bold));
    m_logout = new QToolButton(page);
    m_logout->setAutoRaise(true);
    m_logout->setIconSize(QSize(28, 28));
    m_logout->setIcon(ScreenIcons::icon(ScreenIcons::Shape::Logout, AppColors::redColor()));
    m_logout->setToolTip(t.trans(AppStrings::Logout));
    m_logout->setAccessibleName(t.trans(AppStrings::Logout));
    m_logoutOrSpinner = new QStackedWidget(page);
    m_logoutOrSpinner->addWidget(m_logout);
    m_logoutOrSpinner->addWidget(new CustomCircularProgress);
    // The logout button and its spinner share a fixed 48 square, so the header does not shift
    // while logging out.
    m_logoutOrSpinner->setFixedSize(48, 48);
    auto *header = new QHBoxLayout;
    header->addWidget(title);
    header->addStretch();
    header->addWidget(m_logoutOrSpinner);

    m_table = new ProjectTable(t, page);
    m_newProject
        = new SimpleButton(AppColors::accent(), t.trans(AppStrings::newProject), 45, 16, 0, page);

    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->addLayout(header);
    layout->addWidget(m_table, 1);
    layout->addWidget(m_newProject, 0, Qt::AlignHCenter);

    connect(m_table, &ProjectTable::openRequested, this, &LoginPage::openProject);
    connect(m_logout, &QToolButton::clicked, this, [this] {
        // The spinner shows until LoginFlow answers. The button then comes back and showOutcome
        // chooses the page, whether the form or the list again.
        m_logoutOrSpinner->setCurrentIndex(1);
        QCoro::connect(m_till.loginFlow.logOut(), this, [this](const LoginFlow::Outcome &outcome) {
            m_logoutOrSpinner->setCurrentIndex(0);
            showOutcome(outcome);
        });
    });
    connect(m_newProject, &QPushButton::clicked, this, [this] {
        // A new project's card is appended to the table model without reloading the list.
        showAddProjectDialog(this, m_till,
                             [this](ProjectCard card) { m_table->cardModel()->appendCard(card); });
    });
    return page;
}

void LoginPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // 90% of the window's width.
    m_newProject->setFixedWidth(std::max(100, width() * 9 / 10));
}

void LoginPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show queues firstFrame; later shows do nothing here.
    if (m_firstFrame) {
        m_firstFrame = false;
        // Queued behind the showing: whether a sign-in is remembered is known at once, so the
        // first frame already shows the form (or the spinner while the stores are listed).
        QTimer::singleShot(0, this, &LoginPage::firstFrame);
    }
}

void LoginPage::firstFrame()
{
    // A language of "none" opens the picker, which emits languageChosen once a language is chosen.
    if (m_till.session.currentLanguage == u"none")
        showSelectLanguageDialog(this, m_till, [this] { Q_EMIT languageChosen(); });
    // This is skipped if a check has already started, so LoginFlow is asked only once.
    if (!m_checkStarted)
        checkLogin();
    afterNextFrame(this, [page = QPointer<LoginPage>(this)] {
        // The dashboard, the first page of a store, draws charts: their libraries load while
        // the user signs in or picks the store.
        SharedModule::preload("charts");
        // The remembered password comes from the keyring, slow to wake: the form is drawn
        // first.
        if (page)
            page->writeLoginProject();
    });
}

void LoginPage::writeLoginProject()
{
    QCoro::connect(m_till.preferences.getLoginData(), this, [this](const LoginData &data) {
        m_email->setText(data.email);
        m_password->setText(data.password);
        // Remember stays checked when no email is stored: stored data with an empty email and
        // remember false still leaves it checked.
        m_remember->setChecked(data.remember || data.email.isEmpty());
    });
}

void LoginPage::checkLogin()
{
    // The flag is set before the call, so a later firstFrame cannot start a second check.
    m_checkStarted = true;
    QCoro::connect(m_till.loginFlow.checkLogin(), this,
                   [this](const LoginFlow::Outcome &outcome) { showOutcome(outcome); });
}

void LoginPage::showOutcome(const LoginFlow::Outcome &outcome)
{
    // The form comes back from its spinner whatever the outcome, so a return to the form never
    // shows a stale spinner.
    setSigningIn(false);
    if (outcome.view == LoginFlow::View::Projects) {
        m_table->cardModel()->setCards(outcome.cards);
        m_views->setCurrentIndex(Projects);
    } else {
        m_views->setCurrentIndex(Form);
        // An unverified account sees the form again, with a toast offering to resend the link.
        if (outcome.unverified)
            showVerificationNotice();
    }
    Q_EMIT settled();
}

void LoginPage::showVerificationNotice()
{
    const Translator &t = m_till.translator;
    Toast *toast = showToast(this, t.trans(AppStrings::sentLink),
                             t.trans(AppStrings::toSignInYouMust), 4000, AppColors::redColor());
    // If no toast is given back, there is nowhere to put the send button, so nothing more is
    // added.
    if (!toast)
        return;
    auto *send = new QToolButton(toast);
    send->setObjectName(QStringLiteral("sendVerification"));
    send->setAutoRaise(true);
    send->setCursor(Qt::PointingHandCursor);
    send->setIcon(ScreenIcons::icon(ScreenIcons::Shape::Send, ColorPair::same(Qt::white)));
    send->setAccessibleName(t.trans(AppStrings::verification));
    // The button goes before the last item of the toast's row, and only if that layout is a box
    // layout.
    if (auto *row = qobject_cast<QBoxLayout *>(toast->layout()))
        row->insertWidget(row->count() - 1, send);
    // The email is read now, when the toast opens, and shown in the notice after sending.
    const QString email
        = m_till.session.currentAccount ? m_till.session.currentAccount->email : QString();
    connect(send, &QToolButton::clicked, this, [this, toast, email] {
        const Translator &t = m_till.translator;
        // The resend result is not used. The empty callback only ties the task to this page.
        QCoro::connect(m_till.authentication.resendVerification(), this, [] {});
        toast->dismiss();
        m_till.notices.showNotice({t.trans(AppStrings::verification),
                                   t.trans(AppStrings::weSentVerificationLink) + u' ' + email, 5000,
                                   AppColors::orangeColor()});
    });
}

void LoginPage::setSigningIn(bool signingIn)
{
    m_formOrSpinner->setCurrentIndex(signingIn ? 1 : 0);
}

bool LoginPage::isSigningIn() const
{
    return m_formOrSpinner->currentIndex() == 1;
}

LoginPage::View LoginPage::view() const
{
    return View(m_views->currentIndex());
}

void LoginPage::signIn()
{
    // A click or Enter while the spinner shows is ignored, so only one sign-in runs at a time.
    if (isSigningIn())
        return;
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    setSigningIn(true);
    // The remember box is passed with the credentials; every result comes back through
    // showOutcome.
    QCoro::connect(
        m_till.loginFlow.signIn(m_email->text(), m_password->text(), m_remember->isChecked()), this,
        [this](const LoginFlow::Outcome &outcome) { showOutcome(outcome); });
}

void LoginPage::openProject(const ProjectCard &card)
{
    QCoro::connect(m_till.loginFlow.openProject(card), this, [this](bool entered) {
        // If the project was not entered, the page stays as it is and nothing opens.
        if (!entered)
            return;
        showAsyncDialog(
            this, m_till,
            [this] {
                // The day's backup reads every file of the till: it waits for the home page's
                // first frame, which the window outlives this page to draw.
                AppContext &till = m_till;
                afterNextFrame(this, [&till] { till.backUpDaily(); });
                Q_EMIT projectEntered();
            },
            true);
    });
}

} // namespace Tillbook
