#pragma once

#include "login_flow.h"

#include <QWidget>

class QCheckBox;
class QPushButton;
class QLabel;
class QStackedWidget;
class QToolButton;

namespace Tillbook {

class AppContext;
class Password;
class ProjectTable;
class SimpleButton;
class SimpleInput;

// The first screen: a spinner while it checks who is signed in, the login form, or the
// account's project list. Opening a project runs the opening synchronisation; its success
// hands over to the home page.
class LoginPage : public QWidget
{
    Q_OBJECT

public:
    enum View { Loading = 0, Form = 1, Projects = 2 };

    LoginPage(AppContext &till, const QString &version, QWidget *parent = nullptr);

    View view() const;
    bool isSigningIn() const;
    SimpleInput *emailInput() const { return m_email; }
    Password *passwordInput() const { return m_password; }
    QCheckBox *rememberBox() const { return m_remember; }
    SimpleButton *signInButton() const { return m_signIn; }
    QPushButton *resetLink() const { return m_resetLink; }
    QPushButton *signUpLink() const { return m_signUpLink; }
    ProjectTable *projectTable() const { return m_table; }
    SimpleButton *newProjectButton() const { return m_newProject; }
    QToolButton *logoutButton() const { return m_logout; }

    void signIn();
    void openProject(const ProjectCard &card);

Q_SIGNALS:
    // The first-launch language choice was made: the screens start again in that language.
    void languageChosen();
    // The opening synchronisation succeeded: the home page takes over.
    void projectEntered();
    // A check, sign-in or logout of the list has ended (tests wait for it).
    void settled();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildForm(const QString &version);
    QWidget *buildProjectList();
    void firstFrame();
    void writeLoginProject();
    void checkLogin();
    void showOutcome(const LoginFlow::Outcome &outcome);
    void showVerificationNotice();
    void setSigningIn(bool signingIn);

    AppContext &m_till;
    bool m_firstFrame = true;
    bool m_checkStarted = false;
    QStackedWidget *m_views;
    QStackedWidget *m_formOrSpinner;
    SimpleInput *m_email;
    Password *m_password;
    QCheckBox *m_remember;
    SimpleButton *m_signIn;
    QPushButton *m_resetLink;
    QPushButton *m_signUpLink;
    ProjectTable *m_table;
    SimpleButton *m_newProject;
    QToolButton *m_logout;
    QStackedWidget *m_logoutOrSpinner;
};

} // namespace Tillbook
