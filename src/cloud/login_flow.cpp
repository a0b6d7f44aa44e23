/*
 * LoginFlow drives the login page through the services gathered in Parts, with the Session as the
 * shared state every step reads or fills. signIn and logOut both end in checkLogin, so the page
 * always gets the view that matches who is signed in after the attempt. openProject fills the
 * session first and then opens the boxes and loads the products. createProject chains id
 * generation, network time, the project document and the owner's membership. Any failed step shows
 * a red notice and stops there.
 */
#include "login_flow.h"

#include "authentication_service.h"
#include "i18n/translator.h"
#include "network_time.h"
#include "prefs/app_preferences.h"
#include "project_service.h"
#include "selling/ticket_creation.h"
#include "session/session.h"
#include "store/product_store.h"
#include "store/ticket_store.h"
#include "store/user_boxes.h"
#include "text/credential_rules.h"
#include "theme/app_colors.h"
#include "user_project_services.h"

namespace Tillbook {

LoginFlow::LoginFlow(Parts parts)
    : m_parts(std::move(parts))
{ }

void LoginFlow::showError(const QString &title, const QString &message)
{
    m_parts.notices.showNotice({title, message, 4000, AppColors::redColor()});
}

QCoro::Task<LoginFlow::Outcome> LoginFlow::checkLogin()
{
    Outcome outcome;
    // With nobody signed in, the default Outcome is returned: the Form view, not unverified, no
    // cards.
    if (!m_parts.authentication.signInCheck())
        co_return outcome;
    // A true signInCheck is taken to mean the session holds an account, so it is dereferenced
    // here.
    const Account account = *m_parts.session.currentAccount;
    if (!account.emailVerified) {
        outcome.unverified = true;
        co_return outcome;
    }
    QList<UserProject> memberships;
    // The callback fills the local list before the task ends; the list lives in the coroutine
    // frame, so the reference stays valid across the await.
    auto listing = m_parts.memberships.getUserProjects(
        account.email,
        [&memberships](QList<UserProject> received) { memberships = std::move(received); });
    const Result listed = co_await listing;
    // A failed listing falls back to the Form view with a notice, although the account stays
    // signed in.
    if (!listed.isSuccess()) {
        showError(m_parts.translator.trans(AppStrings::Error), listed.message);
        co_return outcome;
    }
    // One project at a time, in membership order; one that cannot be read is left out.
    for (const UserProject &membership : memberships) {
        std::optional<Project> project;
        auto reading = m_parts.projects.getProject(
            membership.projectId, [&project](std::optional<Project> read) { project = read; });
        const Result read = co_await reading;
        // Both tests are needed: a successful read can still find no project document, and such a
        // membership gets no card.
        if (read.isSuccess() && project)
            outcome.cards.append({*project, membership});
    }
    // Projects view even when no card was read, so the page shows an empty list rather than the
    // form.
    outcome.view = View::Projects;
    co_return outcome;
}

QCoro::Task<LoginFlow::Outcome> LoginFlow::signIn(QString email, QString password, bool rememberMe)
{
    email = email.trimmed();
    password = password.trimmed();
    const SignInCheck check = checkSignInForm(email, password, m_parts.translator);
    // Every branch falls through to checkLogin, so a rejected form or failed sign-in still reports
    // whoever is signed in already.
    if (!check.ok()) {
        showError(m_parts.translator.trans(AppStrings::Error), check.noticeText());
    } else {
        auto signingIn = m_parts.authentication.signIn(email, password);
        const Result signedIn = co_await signingIn;
        if (!signedIn.isSuccess()) {
            showError(m_parts.translator.trans(AppStrings::Error), signedIn.message);
        } else if (rememberMe) {
            auto saving = m_parts.preferences.saveLoginData(email, password, true);
            co_await saving;
        } else {
            auto clearing = m_parts.preferences.clearLoginData();
            co_await clearing;
        }
    }
    auto checking = checkLogin();
    co_return co_await checking;
}

QCoro::Task<LoginFlow::Outcome> LoginFlow::logOut()
{
    auto signingOut = m_parts.authentication.logOut();
    co_await signingOut;
    auto checking = checkLogin();
    co_return co_await checking;
}

QCoro::Task<bool> LoginFlow::openProject(ProjectCard card)
{
    const Translator &translator = m_parts.translator;
    // The membership is tested first, so a card blocked on both shows the account notice with the
    // project's e-mail; the project notice gives the support address instead.
    if (!card.membership.isActive) {
        showError(translator.trans(AppStrings::accountInactive),
                  translator.trans(AppStrings::forMoreInformationContact) + u' '
                      + card.project.email);
        co_return false;
    }
    if (!card.project.isActive) {
        showError(translator.trans(AppStrings::projectInactive),
                  translator.trans(AppStrings::forMoreInformationContact) + u' '
                      + m_parts.supportAddress);
        co_return false;
    }
    Session &session = m_parts.session;
    // Without an account the call refuses with no notice.
    if (!session.currentAccount)
        co_return false;
    const QString uid = session.currentAccount->uid;
    session.currentLocalUser = LocalUser {uid, QString()};
    if (card.membership.userId.isEmpty()) {
        // An invited e-mail becomes this account's membership. Not awaited: a failure leaves
        // the membership unbound in the cloud, and the next opening binds it again.
        card.membership.userId = uid;
        auto binding = m_parts.memberships.updateProject(card.membership);
        Q_UNUSED(binding)
    }
    session.currentMembership = card.membership;
    session.currentProject = card.project;
    // For example uid "u1" and project "p9" give the prefix "u1_p9". The session fields are set
    // before the boxes open and stay set if the opening or the product load fails.
    session.boxPrefix = uid + u'_' + card.membership.projectId;

    auto opening = openUserBoxes(m_parts.boxes, session.boxPrefix);
    const Result opened = co_await opening;
    if (!opened.isSuccess()) {
        showError(translator.trans(AppStrings::Error), opened.message);
        co_return false;
    }
    // The first page's range query comes after the opening synchronisation, which mostly
    // waits for the cloud: the index is built meanwhile.
    m_parts.tickets.prepareTimeIndex();
    // Newest first, then by how often each was sold.
    auto active = m_parts.products.getAllActiveProducts();
    if (!active) {
        showError(translator.trans(AppStrings::Error), active.error());
        co_return false;
    }
    session.products = *active;
    co_return true;
}

QString LoginFlow::businessNameProblem(const QString &name)
{
    // The rule checks the trimmed text: "   " is required, " ab " is too short, "abc" passes.
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("Business Name is required");
    if (trimmed.size() < 3)
        return QStringLiteral("Business Name is too short");
    return {};
}

QCoro::Task<std::optional<ProjectCard>> LoginFlow::createProject(QString businessName)
{
    Session &session = m_parts.session;
    if (!session.currentAccount) {
        showError(QStringLiteral("create Project : "), QStringLiteral("No account is signed in"));
        co_return std::nullopt;
    }
    const Account owner = *session.currentAccount;

    // Each step waits for the one before; a failure ends the chain with its notice, and anything
    // the earlier steps stored is left as it is.
    QString projectId;
    auto generating = m_parts.projects.generateUniqueProjectId(
        [&projectId](QString id) { projectId = std::move(id); });
    const Result generated = co_await generating;
    if (!generated.isSuccess()) {
        showError(QStringLiteral("Generate id : "), generated.message);
        co_return std::nullopt;
    }

    // The creation time comes from the network time source, never from this computer's clock;
    // without it no project is created.
    auto asking = m_parts.networkTime.getNetworkTime();
    const std::optional<QDateTime> now = co_await asking;
    if (!now) {
        showError(QStringLiteral("create Project : "),
                  QStringLiteral("We can not get time from server"));
        co_return std::nullopt;
    }
    Project project;
    project.id = projectId;
    project.email = owner.email;
    project.ownerName = QStringLiteral("no name");
    project.phoneNumber = QStringLiteral("+212");
    project.address = QStringLiteral("none");
    project.businessTitle = businessName; // as typed, blanks included
    project.createdAt = *now;
    project.isActive = true;
    project.projectCurrency = ProjectCurrency::DOLAR;
    auto creating = m_parts.projects.createProject(project);
    const Result created = co_await creating;
    if (!created.isSuccess()) {
        showError(QStringLiteral("create Project : "), created.message);
        co_return std::nullopt;
    }

    UserProject membership;
    membership.userEmail = owner.email;
    membership.userId = owner.uid;
    membership.projectId = projectId;
    // The chained assignment switches on all five flags of the owner's membership.
    membership.isActive = membership.isAdmin = membership.canAddProduct = membership.canSell
        = membership.canBuy = true;
    auto adding = m_parts.memberships.addProjectToUser(
        owner.email, membership, [&membership](UserProject stored) { membership = stored; });
    const Result added = co_await adding;
    if (!added.isSuccess()) {
        showError(QStringLiteral("Adding User Failed : "), added.message);
        co_return std::nullopt;
    }
    // Only the current project is set here; the current membership and box prefix are left as they
    // were.
    session.currentProject = project;
    co_return ProjectCard {project, membership};
}

} // namespace Tillbook
