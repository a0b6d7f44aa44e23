#pragma once

#include "reports/sales_series.h"

#include <QWidget>

namespace Tillbook {

class AppContext;
class DashboardGraph;
class MenuSelectableText;
class SimpleButton;

// The first page of the home page: whose tickets, which period and which currency, then the
// four graphs of sales, purchases, profit and tickets with their totals. Reloaded from the
// ticket box on every show, on every choice and when a synchronisation asks for it. The page
// heading, menu button and user panel come from the home page around it.
class DashboardPage : public QWidget
{
    Q_OBJECT

public:
    explicit DashboardPage(AppContext &till, QWidget *parent = nullptr);

    // The user chooser's items: "All"; for administrators also "All_separate", their own
    // address and the other members' addresses.
    QStringList userChoices() const;
    static QStringList periodChoices();
    static QStringList currencyChoices();

    const DashboardData &data() const { return m_data; }
    const QList<SalesGraph> &graphs() const { return m_graphs; }
    // How many times the graphs were made: each rebuild makes them anew.
    int rebuildCount() const { return m_rebuilds; }

    MenuSelectableText *userMenu() const { return m_userMenu; }
    MenuSelectableText *periodMenu() const { return m_periodMenu; }
    MenuSelectableText *currencyMenu() const { return m_currencyMenu; }
    SimpleButton *printSummaryButton() const { return m_printSummary; }
    DashboardGraph *graphArea() const { return m_graph; }

public Q_SLOTS:
    void chooseUser(const QString &selection);
    void choosePeriod(const QString &period);
    // Changes the open project's currency in memory only: the stored project keeps its own.
    void chooseCurrency(const QString &currency);
    // Reloads the tickets of the current choices and draws them.
    void generate();
    // The summary of the current choices as a receipt, previewed before it is printed.
    void showSummary();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refreshChoosers();
    void rebuildGraphs();

    AppContext &m_till;
    DashboardData m_data;
    QList<SalesGraph> m_graphs;
    int m_rebuilds = 0;
    bool m_refreshPending = false;
    MenuSelectableText *m_userMenu;
    MenuSelectableText *m_periodMenu;
    MenuSelectableText *m_currencyMenu;
    SimpleButton *m_printSummary;
    DashboardGraph *m_graph;
};

} // namespace Tillbook
