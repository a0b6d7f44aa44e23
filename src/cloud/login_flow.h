#pragma once

#include "records/project.h"

#include <QCoroTask>
#include <QList>

#include <optional>

namespace Tillbook {

class AppPreferences;
class AuthenticationService;
class BoxStore;
class NetworkTime;
class NoticePresenter;
class ProductStore;
class ProjectService;
class Session;
class TicketStore;
class Translator;
class UserProjectServices;

// One entry of the project list: a membership of the signed-in account and its project.
struct ProjectCard
{
    Project project;
    UserProject membership;

    // The membership or the project is switched off: shown, but it cannot be opened.
    bool blocked() const { return !membership.isActive || !project.isActive; }
};

// What the login page does, without its widgets: checking who is signed in, signing in,
// listing the account's projects, entering one and creating one. Notices go to the
// presenter; the page only shows the outcome.
class LoginFlow
{
public:
    struct Parts
    {
        Session &session;
        AppPreferences &preferences;
        const Translator &translator;
        NoticePresenter &notices;
        AuthenticationService &authentication;
        UserProjectServices &memberships;
        ProjectService &projects;
        BoxStore &boxes;
        ProductStore &products;
        TicketStore &tickets;
        NetworkTime &networkTime;
        QString supportAddress;
    };

    enum class View { Form, Projects };
    struct Outcome
    {
        View view = View::Form;
        // A signed-in account whose e-mail is not verified yet: the page shows the
        // verification notice over the form.
        bool unverified = false;
        QList<ProjectCard> cards;
    };

    explicit LoginFlow(Parts parts);

    // The form when nobody (or an unverified account) is signed in, else the account's
    // projects whose documents could be read, in membership order.
    QCoro::Task<Outcome> checkLogin();
    // Checks the form's rules (one notice for both texts), signs in, remembers or forgets the
    // login, then checks again. `email` and `password` are taken without surrounding blanks.
    QCoro::Task<Outcome> signIn(QString email, QString password, bool rememberMe);
    // Signs out from the project list, which then shows the form.
    QCoro::Task<Outcome> logOut();

    // Enters the project: refuses (with a notice) a blocked card; otherwise sets who is signed
    // in and what is open, binds an invited membership to this account, opens the project's
    // boxes and loads its active products. True when the opening synchronisation may run.
    QCoro::Task<bool> openProject(ProjectCard card);

    // The wizard's business name rule: the message of the first failure, empty when valid.
    static QString businessNameProblem(const QString &name);
    // Creates the project under a fresh id, owned by the signed-in account, and its owner's
    // membership, and makes it the current project. Nothing when a step failed (its notice is
    // shown).
    QCoro::Task<std::optional<ProjectCard>> createProject(QString businessName);

private:
    void showError(const QString &title, const QString &message);

    Parts m_parts;
};

} // namespace Tillbook
