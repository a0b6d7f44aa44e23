#pragma once

#include "kit/dialogs.h"

#include <functional>

class QLabel;
class QStackedWidget;

namespace Tillbook {

class AppContext;
class SimpleButton;
class SimpleInput;

// Sends a free-text message to the makers; a tap outside closes it at any time.
class AlertFeedBack : public KitDialog
{
    Q_OBJECT

public:
    AlertFeedBack(AppContext &till, QWidget *parent = nullptr);
    SimpleInput *messageInput() const { return m_message; }
    SimpleButton *sendButton() const { return m_send; }
    bool isSending() const;

private:
    void send();

    AppContext &m_till;
    QStackedWidget *m_steps;
    SimpleInput *m_message;
    SimpleButton *m_send;
};

AlertFeedBack *showFeedbackDialog(QWidget *context, AppContext &till);

// The logout confirmation: sends the queued tickets first and logs out only when that worked.
class AlertLogout : public KitDialog
{
    Q_OBJECT

public:
    AlertLogout(AppContext &till, const QString &message, std::function<void()> onLoggedOut,
                QWidget *parent = nullptr);
    SimpleButton *yesButton() const { return m_yes; }
    SimpleButton *noButton() const { return m_no; }
    bool isBusy() const;
    // While the queue or the sign-out is on its way the dialog stays: its end must reach the
    // window, which returns to the login page.
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void confirm();
    void setBusy(bool busy);

    AppContext &m_till;
    std::function<void()> m_onLoggedOut;
    QStackedWidget *m_buttons;
    SimpleButton *m_no;
    SimpleButton *m_yes;
};

AlertLogout *showLogoutDialog(QWidget *context, AppContext &till, const QString &message,
                              std::function<void()> onLoggedOut);

} // namespace Tillbook
