/*
 * Shows a dialog that either invites a cashier by e-mail or changes an existing member's status
 * and rights, and performs the save as a coroutine. The dialog's save step ignores a second press
 * and passes its entries and the edited membership to saveCashier. It closes only when that
 * returns true; otherwise it emits saveEnded. saveCashier checks the address, awaits the cloud
 * service, and then keepMembers appends the stored membership to session.otherUserData, writes the
 * list to local preferences and reads it back. A pulse on refreshTableCashier then lets listening
 * pages reload.
 */
#include "alert_add_new_cashier.h"

#include "app_context.h"
#include "kit/editor_buttons.h"
#include "kit/simple_button.h"
#include "kit/simple_input.h"
#include "kit/switch_button.h"
#include "kit/theme.h"
#include "kit/windows.h"
#include "screens/home_page.h"
#include "text/credential_rules.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace Tillbook {

namespace {

// The width used on wide windows; a window narrower than HomePage::smallScreenWidth gives the
// dialog its own full width instead.
constexpr int dialogWidth = 350;
constexpr int margin = 16;

void tellFailure(AppContext &till, AppStrings title, const QString &message)
{
    // A red notice that stays 4000 ms, headed by the translated title with the message as its
    // body.
    till.notices.showNotice({till.translator.trans(title), message, 4000, AppColors::redColor()});
}

// The members kept on this computer after a change the cloud took: written, then read back in
// the order every screen shows them. A failing write is told, and the list in memory still
// shows the change the cloud already holds.
void keepMembers(AppContext &till, const UserProject &saved)
{
    Session &session = till.session;
    session.otherUserData.append(saved);
    // Filled only by the read-back; a failed write reports the store's lastError instead.
    QString error;
    if (!till.preferences.saveUsersToLocal(session.otherUserData)) {
        tellFailure(till, AppStrings::Error, till.preferences.store().lastError());
        return;
    }
    // On a successful read the stored list replaces the session's; on failure the appended entry
    // stays in memory.
    if (const auto reloaded = till.preferences.getUsersFromLocal(&error))
        session.otherUserData = *reloaded;
    else
        tellFailure(till, AppStrings::Error, error);
}

} // namespace

QCoro::Task<bool> saveCashier(AppContext &till, CashierEntries entries,
                              std::optional<UserProject> edited)
{
    const Translator &t = till.translator;
    Session &session = till.session;
    const QString email = edited ? edited->userEmail : entries.email.trimmed();
    // Any nonzero code stops the save before the cloud is called, with the validator's message as
    // the notice body.
    if (const Result checked = validateEmails2(email, t); checked.code != 0) {
        tellFailure(till, AppStrings::InvalidEmail, checked.message);
        co_return false;
    }

    UserProject membership;
    if (!edited) {
        // Letter case counts: the same address typed otherwise is another invitation.
        const bool listed = std::any_of(
            session.otherUserData.cbegin(), session.otherUserData.cend(),
            [&email](const UserProject &member) { return member.userEmail == email; });
        if (listed) {
            tellFailure(till, AppStrings::DuplicatePartner, email);
            co_return false;
        }
        // The invitation takes the open project's id, so with no current membership there is
        // nothing to invite into.
        if (!session.currentMembership) {
            tellFailure(till, AppStrings::Add_Filed, QStringLiteral("No project is open"));
            co_return false;
        }
        membership.userEmail = email;
        membership.projectId = session.currentMembership->projectId;
        auto adding = till.userProjectServices.addProjectToUser(
            email, membership, [&membership](UserProject stored) { membership = stored; });
        const Result added = co_await adding;
        if (added.code != 0) {
            tellFailure(till, AppStrings::Add_Filed, added.message);
            co_return false;
        }
        till.notices.showNotice(
            {t.trans(AppStrings::Add_Success), added.message, 2500, AppColors::greenColor()});
    } else {
        // Starts from the stored record and overwrites the status and three rights from the
        // switches; isAdmin is forced to false on every update.
        membership = *edited;
        membership.isActive = entries.isActive;
        membership.isAdmin = false;
        membership.canSell = entries.canSell;
        membership.canBuy = entries.canBuy;
        membership.canAddProduct = entries.canAddProduct;
        auto updating = till.userProjectServices.updateProject(membership);
        const Result updated = co_await updating;
        if (updated.code != 0) {
            tellFailure(till, AppStrings::Update_Filed, updated.message);
            co_return false;
        }
        till.notices.showNotice(
            {t.trans(AppStrings::Update_Success), QString(), 2500, AppColors::greenColor()});
        // Drops the old entry by address before keepMembers appends the updated one, so the member
        // is listed once: editing b in [a, b, c] gives [a, c, b] before the read-back.
        session.otherUserData.removeIf(
            [&email](const UserProject &member) { return member.userEmail == email; });
    }
    // Reached only after a successful add or update; every failure returned earlier with the
    // session list untouched.
    keepMembers(till, membership);
    // CashierPage connects this to scheduleReload, so an open member list is rebuilt from the
    // updated session.
    session.refreshTableCashier.pulse();
    co_return true;
}

AlertAddNewCashier::AlertAddNewCashier(AppContext &till, std::optional<UserProject> edited,
                                       QWidget *parent)
    : KitDialog(parent)
    , m_till(till)
    , m_edited(std::move(edited))
{
    setObjectName(QStringLiteral("AlertAddNewCashier"));
    const Translator &t = till.translator;

    // Whether a membership was given picks the heading here and the save button's text below.
    m_heading = new QLabel(
        t.trans(m_edited ? AppStrings::Update_Cashier_Info : AppStrings::New_Cashier), this);
    m_heading->setFont(Theme::font(20, QFont::Bold));
    m_heading->setAlignment(Qt::AlignCenter);
    m_heading->setWordWrap(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(12);
    layout->addWidget(m_heading);
    // Edit mode shows the address as selectable text that cannot be changed, followed by four
    // switches.
    if (m_edited) {
        auto *address = new QLabel(m_edited->userEmail, this);
        address->setObjectName(QStringLiteral("cashierEmail"));
        address->setFont(Theme::font(14, QFont::Bold));
        address->setAlignment(Qt::AlignCenter);
        address->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(address);
        // The order of this array fixes the switches' order, which entries() reads by index 0 to
        // 3.
        const std::pair<AppStrings, bool> rights[]
            = {{AppStrings::switch_Enable_Cashier, m_edited->isActive},
               {AppStrings::CanSell, m_edited->canSell},
               {AppStrings::CanBuy, m_edited->canBuy},
               {AppStrings::CanAddProduct, m_edited->canAddProduct}};
        for (const auto &[text, on] : rights) {
            auto *toggle = new SwitchButton(t.trans(text), this);
            toggle->setChecked(on);
            m_switches.append(toggle);
            layout->addWidget(toggle);
        }
    } else {
        // Created only in add mode; m_email stays null in edit mode, which entries() and the
        // connection below test.
        m_email = new SimpleInput(t.trans(AppStrings::Email), 1, this);
        m_email->setObjectName(QStringLiteral("cashierEmail"));
        m_email->setFixedHeight(45);
        layout->addWidget(m_email);
    }

    m_buttons = new EditorButtons(t.trans(AppStrings::CANCEL),
                                  t.trans(m_edited ? AppStrings::UPDATE : AppStrings::ADD), this);
    m_cancel = m_buttons->cancelButton();
    m_save = m_buttons->saveButton();
    m_cancel->setObjectName(QStringLiteral("cancelCashier"));
    m_save->setObjectName(QStringLiteral("saveCashier"));
    layout->addWidget(m_buttons);

    QWidget *window = mainWindowOf(parent);
    // 900 stands in for the width when no main window is found, so the dialog then takes
    // dialogWidth unless 900 is below the small-screen limit.
    const int windowWidth = window ? window->width() : 900;
    setFixedWidth(windowWidth < HomePage::smallScreenWidth ? windowWidth : dialogWidth);

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &AlertAddNewCashier::save);
    if (m_email) {
        // The input's submitted signal saves exactly as the button does.
        connect(m_email, &SimpleInput::submitted, this, &AlertAddNewCashier::save);
        m_email->setFocus();
    }
}

CashierEntries AlertAddNewCashier::entries() const
{
    CashierEntries entries;
    if (m_email)
        entries.email = m_email->text();
    // The switches exist only in edit mode; in add mode every status and right keeps its default
    // of true.
    if (m_switches.size() == 4) {
        entries.isActive = m_switches[0]->isChecked();
        entries.canSell = m_switches[1]->isChecked();
        entries.canBuy = m_switches[2]->isChecked();
        entries.canAddProduct = m_switches[3]->isChecked();
    }
    return entries;
}

void AlertAddNewCashier::setSaving(bool saving)
{
    m_saving = saving;
    m_buttons->setSaving(saving);
}

void AlertAddNewCashier::save()
{
    // A press while a save is running does nothing, so one dialog never starts two saves.
    if (m_saving)
        return;
    setSaving(true);
    // The save runs to its end even if the dialog goes: what the cloud took is kept here too.
    QCoro::connect(saveCashier(m_till, entries(), m_edited), this, [this](bool saved) {
        // On false the dialog stays open with its entries, ready for another try.
        setSaving(false);
        if (saved)
            accept();
        else
            Q_EMIT saveEnded();
    });
}

AlertAddNewCashier *showAddCashierDialog(QWidget *context, AppContext &till,
                                         std::function<void()> onClosed,
                                         std::optional<UserProject> membership)
{
    // The dialog's parent is the context's main window, not the context itself.
    auto *dialog = new AlertAddNewCashier(till, std::move(membership), mainWindowOf(context));
    showTiedToOpener(dialog, context, std::move(onClosed));
    return dialog;
}

} // namespace Tillbook
