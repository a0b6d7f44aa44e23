#pragma once

#include "kit/dialogs.h"
#include "records/project.h"

#include <QCoroTask>

#include <functional>
#include <optional>

class QLabel;

namespace Tillbook {

class AppContext;
class EditorButtons;
class SimpleButton;
class SimpleInput;
class SwitchButton;

// What the cashier dialog asks for: the address in add mode, the status and rights in edit
// mode (a new cashier is active with every right).
struct CashierEntries
{
    QString email;
    bool isActive = true;
    bool canSell = true;
    bool canBuy = true;
    bool canAddProduct = true;
};

// Invites a cashier (no membership given) or changes one's status and rights: the cloud
// first, then the members kept on this computer, and a notice either way. True when saved;
// a refusal or a failure leaves the list as it was.
QCoro::Task<bool> saveCashier(AppContext &till, CashierEntries entries,
                              std::optional<UserProject> edited);

// Adds a cashier by e-mail, or edits a cashier's rights. Only a button closes it; it also
// closes with the screen that opened it.
class AlertAddNewCashier : public KitDialog
{
    Q_OBJECT

public:
    AlertAddNewCashier(AppContext &till, std::optional<UserProject> edited,
                       QWidget *parent = nullptr);

    bool isAddMode() const { return !m_edited; }
    bool isSaving() const { return m_saving; }
    CashierEntries entries() const;

    QLabel *heading() const { return m_heading; }
    // Add mode only.
    SimpleInput *emailInput() const { return m_email; }
    // Edit mode only, in their order on screen.
    QList<SwitchButton *> switches() const { return m_switches; }
    SimpleButton *cancelButton() const { return m_cancel; }
    SimpleButton *saveButton() const { return m_save; }

Q_SIGNALS:
    // A save ended without closing the dialog (refused or failed).
    void saveEnded();

private:
    void save();
    void setSaving(bool saving);

    AppContext &m_till;
    const std::optional<UserProject> m_edited;
    bool m_saving = false;

    QLabel *m_heading;
    SimpleInput *m_email = nullptr;
    QList<SwitchButton *> m_switches;
    EditorButtons *m_buttons;
    SimpleButton *m_cancel;
    SimpleButton *m_save;
};

// Opens the dialog over the context's window, in add mode without a membership. `onClosed`
// runs when it closes, by Cancel or after a save, while the context still exists.
AlertAddNewCashier *showAddCashierDialog(QWidget *context, AppContext &till,
                                         std::function<void()> onClosed,
                                         std::optional<UserProject> membership = std::nullopt);

} // namespace Tillbook
