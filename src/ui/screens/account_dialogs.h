#pragma once

#include "kit/dialogs.h"
#include "login_flow.h"

#include <functional>
#include <optional>

class QLabel;
class QStackedWidget;

namespace Tillbook {

class AppContext;
class Password;
class SimpleButton;
class SimpleInput;

// Sign-up (mode true) or password reset (mode false), opened from the login form.
class AlertSignUpReset : public KitDialog
{
    Q_OBJECT

public:
    AlertSignUpReset(AppContext &till, bool signUp, QWidget *parent = nullptr);

    SimpleInput *emailInput() const { return m_email; }
    SimpleInput *emailConfirmationInput() const { return m_emailConfirmation; }
    Password *passwordInput() const { return m_password; }
    Password *passwordConfirmationInput() const { return m_passwordConfirmation; }
    SimpleButton *actionButton() const { return m_action; }

private:
    void act();
    void setBusy(bool busy);

    AppContext &m_till;
    bool m_signUp;
    SimpleInput *m_email;
    SimpleInput *m_emailConfirmation = nullptr;
    Password *m_password = nullptr;
    Password *m_passwordConfirmation = nullptr;
    SimpleButton *m_action;
    QStackedWidget *m_buttons;
};

AlertSignUpReset *showAlertSignUpReset(QWidget *context, AppContext &till, bool signUp);

// The new project wizard: business name, creating, finished. Hands back the new card, or
// nothing when closed early or when creating failed.
class CreateNewProject : public KitDialog
{
    Q_OBJECT

public:
    CreateNewProject(AppContext &till, QWidget *parent = nullptr);

    SimpleInput *nameInput() const { return m_name; }
    SimpleButton *nextButton() const { return m_next; }
    SimpleButton *finishButton() const { return m_finish; }
    int step() const;

Q_SIGNALS:
    void finished(std::optional<ProjectCard> card);

private:
    void next();
    void closeWith(std::optional<ProjectCard> card);

    AppContext &m_till;
    QStackedWidget *m_steps;
    SimpleInput *m_name;
    SimpleButton *m_next;
    SimpleButton *m_finish;
    std::optional<ProjectCard> m_created;
    bool m_closed = false;
};

CreateNewProject *showAddProjectDialog(QWidget *context, AppContext &till,
                                       std::function<void(ProjectCard)> onCreated);

// The first-launch language choice: four tiles; a tap saves the language and closes.
class AlertSelectLanguage : public KitDialog
{
    Q_OBJECT

public:
    AlertSelectLanguage(AppContext &till, QWidget *parent = nullptr);
    QList<QPushButton *> tiles() const { return m_tiles; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<QPushButton *> m_tiles;
};

AlertSelectLanguage *showSelectLanguageDialog(QWidget *context, AppContext &till,
                                              std::function<void()> onClosed);

} // namespace Tillbook
