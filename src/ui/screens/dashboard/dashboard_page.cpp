/*
 * Runs the dashboard page, with three choosers and a print button above a DashboardGraph. A user
 * or period choice updates m_data and calls generate. generate refreshes the choosers, loads
 * tickets from the store into m_data, and calls rebuildGraphs to turn m_data into graphs for the
 * graph area. A currency choice or a theme change rebuilds the graphs from the data already
 * loaded, without reloading. The print button opens the summary preview for the current user and
 * period.
 */
#include "dashboard_page.h"

#include "app_context.h"
#include "dashboard_graph.h"
#include "kit/menu_selectable_text.h"
#include "kit/simple_button.h"
#include "kit/theme.h"
#include "reports/ticket_source.h"
#include "summary_preview.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace Tillbook {

DashboardPage::DashboardPage(AppContext &till, QWidget *parent)
    : QWidget(parent)
    , m_till(till)
    , m_data(startingDashboardData(till.clock))
    , m_userMenu(new MenuSelectableText(till.translator, userChoices(), DashboardData::all))
    , m_periodMenu(new MenuSelectableText(till.translator, periodChoices(),
                                          enumName(TimeRangeOption::last7Days)))
    , m_currencyMenu(new MenuSelectableText(till.translator, currencyChoices(), QString()))
    , m_printSummary(new SimpleButton(AppColors::buttonAddBlue(),
                                      till.translator.trans(AppStrings::Print_summary), 31, 14))
    , m_graph(new DashboardGraph(till.translator, this))
{
    setObjectName(QStringLiteral("DashboardPage"));
    m_userMenu->setObjectName(QStringLiteral("dashboardUser"));
    m_periodMenu->setObjectName(QStringLiteral("dashboardPeriod"));
    m_currencyMenu->setObjectName(QStringLiteral("dashboardCurrency"));
    m_printSummary->setObjectName(QStringLiteral("printSummary"));

    // The choosers scroll sideways when the window is too narrow for them.
    auto *choosers = new QWidget;
    auto *row = new QHBoxLayout(choosers);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_userMenu);
    row->addSpacing(12);
    row->addWidget(m_periodMenu);
    row->addSpacing(100);
    row->addWidget(m_currencyMenu);
    row->addSpacing(24);
    row->addWidget(m_printSummary);
    row->addStretch();
    auto *chooserArea = new QScrollArea(this);
    chooserArea->setWidget(choosers);
    chooserArea->setWidgetResizable(true);
    chooserArea->setFrameShape(QFrame::NoFrame);
    chooserArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The fixed height adds 14 pixels to the choosers' own height for the sideways scroll bar.
    chooserArea->setFixedHeight(choosers->sizeHint().height() + 14);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(chooserArea);
    layout->addSpacing(20);
    layout->addWidget(m_graph, 1);

    connect(m_userMenu, &MenuSelectableText::chosen, this, &DashboardPage::chooseUser);
    connect(m_periodMenu, &MenuSelectableText::chosen, this, &DashboardPage::choosePeriod);
    connect(m_currencyMenu, &MenuSelectableText::chosen, this, &DashboardPage::chooseCurrency);
    connect(m_printSummary, &QPushButton::clicked, this, &DashboardPage::showSummary);
    // A pulse assigns twice: the two changes make one reload once the pulse is over.
    connect(&till.session.refreshDashboard, &NotifierSignals::changed, this, [this] {
        // Any further notices that arrive before the queued reload runs are dropped.
        if (m_refreshPending)
            return;
        m_refreshPending = true;
        // A zero-delay timer runs the reload once control returns to the event loop.
        QTimer::singleShot(0, this, [this] {
            m_refreshPending = false;
            generate();
        });
    });
    // A theme change redraws from the loaded data with the new dark flag; it does not reload
    // tickets.
    connect(&till.session.isDark, &NotifierSignals::changed, this, &DashboardPage::rebuildGraphs);
}

QStringList DashboardPage::userChoices() const
{
    QStringList choices {DashboardData::all};
    const auto &membership = m_till.session.currentMembership;
    // Without a membership, or as a non-administrator, the chooser offers only "All".
    if (membership && membership->isAdmin) {
        choices.append(DashboardData::allSeparate);
        choices.append(membership->userEmail);
        for (const UserProject &member : m_till.session.otherUserData)
            choices.append(member.userEmail);
    }
    return choices;
}

QStringList DashboardPage::periodChoices()
{
    return enumNames<TimeRangeOption>();
}

QStringList DashboardPage::currencyChoices()
{
    return enumNames<ProjectCurrency>();
}

void DashboardPage::chooseUser(const QString &selection)
{
    m_data.userSelection = selection;
    m_userMenu->setInitialText(selection);
    generate();
}

void DashboardPage::choosePeriod(const QString &period)
{
    // The period name is turned into a date range using the app's clock.
    m_data.period = getDateRange(period, m_till.clock);
    m_periodMenu->setInitialText(period);
    generate();
}

void DashboardPage::chooseCurrency(const QString &currency)
{
    // With no open project, only the choosers and graphs are refreshed.
    if (m_till.session.currentProject)
        m_till.session.currentProject->projectCurrency = stringToProjectCurrency(currency);
    // Only the amounts' label changes: the loaded tickets stay as they are.
    refreshChoosers();
    rebuildGraphs();
}

void DashboardPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous shows, which come from the window system, do not reload. Shows that the program
    // causes do reload.
    if (!event->spontaneous())
        generate();
}

void DashboardPage::refreshChoosers()
{
    // Members may have joined or left since the last build: a vanished choice falls back.
    m_userMenu->setChoices(userChoices());
    // E.g. a removed member's address that is still selected falls back to "All", and the chooser
    // shows it.
    if (!m_userMenu->choices().contains(m_data.userSelection)) {
        m_data.userSelection = DashboardData::all;
        m_userMenu->setInitialText(m_data.userSelection);
    }
    if (m_till.session.currentProject)
        m_currencyMenu->setInitialText(enumName(m_till.session.currentProject->projectCurrency));
    // The currency chooser is hidden when no project is open.
    m_currencyMenu->setVisible(m_till.session.currentProject.has_value());
}

void DashboardPage::generate()
{
    refreshChoosers();
    const StoreTicketSource source(m_till.tickets);
    const Result loaded = Tillbook::generate(m_data, source, m_till.session);
    // A failed load shows an error notice for 4000 ms, but the graphs are still rebuilt from
    // whatever m_data now holds.
    if (!loaded.isSuccess())
        m_till.notices.showNotice({m_till.translator.trans(AppStrings::Error), loaded.message, 4000,
                                   AppColors::redColor()});
    rebuildGraphs();
}

void DashboardPage::rebuildGraphs()
{
    // The graphs depend on m_data, the dark flag and the translated DH string, so any of these
    // changing calls for a rebuild.
    m_graphs = buildGraphs(m_data, m_till.session.isDark.value(),
                           m_till.translator.trans(AppStrings::DH));
    m_graph->setGraphs(m_data, m_graphs);
    // Counted so that rebuildCount reports every rebuild, whether it came from a reload or a
    // redraw.
    ++m_rebuilds;
}

void DashboardPage::showSummary()
{
    showSummaryPreview(this, m_till, m_data.userSelection, m_data.period);
}

} // namespace Tillbook
