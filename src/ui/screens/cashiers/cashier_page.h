#pragma once

#include <QWidget>

namespace Tillbook {

class AppContext;
class CashierTable;
class SimpleButton;

// The administrator's view of the project's other members: the button that invites a cashier
// and the member list with what each one sold; a tap on a member edits their rights. The page
// heading, menu button and user panel come from the home page around it.
class CashierPage : public QWidget
{
    Q_OBJECT

public:
    explicit CashierPage(AppContext &till, QWidget *parent = nullptr);

    bool isSmallScreen() const { return m_small; }
    CashierTable *table() const { return m_table; }
    SimpleButton *addButton() const { return m_add; }

public Q_SLOTS:
    // Shows the members kept in the session, with their tickets read from the store again.
    void reload();
    // The same, once, when the window's events are next handled, or when the page is next
    // shown: whatever asked for it meanwhile.
    void scheduleReload();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyLayout();

    AppContext &m_till;
    bool m_small = false;
    bool m_reloadPending = false;
    // The members or their tickets changed since the list was last read.
    bool m_stale = true;
    SimpleButton *m_add;
    CashierTable *m_table;
};

} // namespace Tillbook
