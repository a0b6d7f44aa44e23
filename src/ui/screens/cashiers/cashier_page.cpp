#include "cashier_page.h"

#include "alert_add_new_cashier.h"
#include "app_context.h"
#include "cashier_table.h"
#include "kit/simple_button.h"
#include "screens/home_page.h"

#include <QTimer>
#include <QVBoxLayout>

namespace Tillbook {

namespace {

constexpr int addButtonWidth = 190;

} // namespace

CashierPage::CashierPage(AppContext &till, QWidget *parent)
    : QWidget(parent)
    , m_till(till)
    , m_add(new SimpleButton(AppColors::buttonAddBlue(),
                             till.translator.trans(AppStrings::ADD_NEW_CASHIER), 45, 14,
                             addButtonWidth, this))
    , m_table(new CashierTable(till.translator, this))
{
    setObjectName(QStringLiteral("CashierPage"));
    m_add->setObjectName(QStringLiteral("addCashier"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(m_add, 0, Qt::AlignHCenter);
    layout->addWidget(m_table, 1);

    connect(m_add, &QPushButton::clicked, this,
            [this] { showAddCashierDialog(this, m_till, [this] { scheduleReload(); }); });
    connect(m_table, &CashierTable::memberTapped, this, [this](const UserProject &member) {
        showAddCashierDialog(
            this, m_till, [this] { scheduleReload(); }, member);
    });
    connect(&till.session.refreshTableCashier, &NotifierSignals::changed, this,
            &CashierPage::scheduleReload);
}

void CashierPage::scheduleReload()
{
    // Reading every ticket waits until the page is seen; a pulse is heard twice and a save
    // also closes its dialog: one reading serves them all.
    m_stale = true;
    if (m_reloadPending || !isVisible())
        return;
    m_reloadPending = true;
    QTimer::singleShot(0, this, [this] {
        m_reloadPending = false;
        if (m_stale)
            reload();
    });
}

void CashierPage::reload()
{
    m_stale = false;
    // Each member's tickets and profit come from the tickets kept here: an administrator
    // holds the whole project's after a synchronisation.
    const auto tickets = m_till.tickets.getAllActiveTickets();
    m_table->setMembers(m_till.session.otherUserData, tickets ? *tickets : QList<Ticket>());
}

void CashierPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_stale)
        reload();
}

void CashierPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyLayout();
}

void CashierPage::applyLayout()
{
    const int width = this->width();
    m_small = width < HomePage::smallScreenWidth;
    m_add->setFixedWidth(m_small ? std::max(addButtonWidth, width - 20) : addButtonWidth);
    m_table->setSmall(m_small);
}

} // namespace Tillbook
