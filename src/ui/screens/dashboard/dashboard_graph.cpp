/*
 * Builds the dashboard's graph area. setGraphs deletes the old cells and legend entries, adds one
 * name-and-colour entry per group when the data is separated, and creates one GraphCell per graph.
 * layoutCells then places the cells in the grid and sizes them as squares, both after new data and
 * on every resize. Each GraphCell shows either a cashier-switching total or a plain label. Its
 * chart comes from a factory function loaded from the shared charts module, with a text label when
 * there is no chart.
 */
#include "dashboard_graph.h"

#include "i18n/translator.h"
#include "io/shared_module.h"
#include "kit/special_text.h"
#include "kit/theme.h"
#include "store/ticket_store.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace Tillbook {

namespace {

constexpr int gridSpacing = 12;

// Maps each graph type to its title string; the final return only covers values outside the enum.
AppStrings titleOf(GraphType type)
{
    switch (type) {
    case GraphType::sell:
        return AppStrings::T_Sale;
    case GraphType::buy:
        return AppStrings::T_Buy;
    case GraphType::profit:
        return AppStrings::T_Profit;
    case GraphType::ticket:
        return AppStrings::T_Ticket;
    }
    return AppStrings::T_Sale;
}

// Recolours a label's text through the WindowText role of its palette.
void colorText(QLabel *label, const QColor &color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

} // namespace

SwitchTotalCashier::SwitchTotalCashier(const QList<ShownTotal> &entries, QWidget *parent)
    : QLabel(parent)
    , m_entries(entries)
{
    // current() and the modulo in next() need at least one entry, so callers must not pass an
    // empty list.
    Q_ASSERT(!m_entries.isEmpty());
    setObjectName(QStringLiteral("switchTotal"));
    setFont(Theme::font(18, QFont::DemiBold));
    setCursor(Qt::PointingHandCursor);
    showCurrent();
}

void SwitchTotalCashier::next()
{
    // Wraps round, e.g. with 3 entries index 2 steps to 0.
    m_index = (m_index + 1) % m_entries.size();
    showCurrent();
}

void SwitchTotalCashier::mouseReleaseEvent(QMouseEvent *event)
{
    // Only a left release inside the label counts, so pressing here and dragging away does not
    // step.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        next();
    QLabel::mouseReleaseEvent(event);
}

void SwitchTotalCashier::showCurrent()
{
    const ShownTotal &entry = current();
    setText(entry.text);
    if (entry.color)
        colorText(this, *entry.color);
}

GraphCell::GraphCell(const SalesGraph &graph, const Translator &translator, QWidget *parent)
    : QFrame(parent)
    , m_type(graph.type)
    , m_title(new QLabel(translator.trans(titleOf(graph.type)), this))
{
    setObjectName(QStringLiteral("graphCell"));
    setAutoFillBackground(true);
    Theme::bindColor(this, QPalette::Window, AppColors::canvasColor1());
    m_title->setFont(Theme::font(15));

    auto *top = new QHBoxLayout;
    top->addWidget(m_title);
    top->addStretch();
    // A switcher is used for several totals, or for a single total that carries a colour.
    // Otherwise a plain label shows the first total; value(0) gives a default entry when the list
    // is empty.
    if (graph.totals.size() > 1 || (graph.totals.size() == 1 && graph.totals.first().color)) {
        m_switch = new SwitchTotalCashier(graph.totals, this);
        top->addWidget(m_switch);
    } else {
        m_total = new QLabel(graph.totals.value(0).text, this);
        m_total->setObjectName(QStringLiteral("graphTotal"));
        m_total->setFont(Theme::font(16, QFont::DemiBold));
        top->addWidget(m_total);
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(0);
    layout->addLayout(top);
    layout->addSpacing(45);
    using NewChart = DashboardChart *(const SalesGraph &, const QColor &, const QFont &, QWidget *);
    // An empty graph skips the module lookup by taking a failed result, which leads to the no-data
    // branch below.
    const auto newChart = graph.empty
        ? Expected<NewChart *>::failure({})
        : SharedModule::function<NewChart>("charts", "tillbook_new_dashboard_chart");
    if (newChart) {
        // The chart gets the theme's white and a 10-point font, and stretches to fill the cell
        // under the 45-pixel gap.
        m_chart = (*newChart)(graph, Theme::pick(AppColors::white()), Theme::font(10), this);
        layout->addWidget(m_chart, 1);
    } else {
        // Without its charts module (a broken installation) the cell says so in place of the
        // graph.
        const QString text
            = graph.empty ? translator.trans(AppStrings::NO_DATA_YET) : newChart.error();
        m_noData = new QLabel(text, this);
        // Only the module's error text wraps; the no-data text stays on one line.
        m_noData->setWordWrap(!graph.empty);
        m_noData->setObjectName(QStringLiteral("noData"));
        m_noData->setAlignment(Qt::AlignCenter);
        m_noData->setFont(Theme::font(15));
        Theme::bindColor(m_noData, QPalette::WindowText, AppColors::white54());
        layout->addWidget(m_noData, 1);
    }
}

QString GraphCell::totalText() const
{
    // The constructor sets exactly one of m_switch and m_total, so one of the two is always
    // present here.
    return m_switch ? m_switch->current().text : m_total->text();
}

// The legend and grid widgets start without a parent; setWidget hands them to their scroll areas,
// which then own them.
DashboardGraph::DashboardGraph(const Translator &translator, QWidget *parent)
    : QWidget(parent)
    , m_translator(translator)
    , m_legendArea(new QScrollArea(this))
    , m_legend(new QWidget)
    , m_legendLayout(new QHBoxLayout(m_legend))
    , m_scroll(new QScrollArea(this))
    , m_grid(new QWidget)
    , m_gridLayout(new QGridLayout(m_grid))
{
    setObjectName(QStringLiteral("DashboardGraph"));
    m_legendLayout->setContentsMargins(0, 0, 0, 0);
    m_legendLayout->setSpacing(12);
    m_legendArea->setWidget(m_legend);
    m_legendArea->setWidgetResizable(true);
    m_legendArea->setFrameShape(QFrame::NoFrame);
    m_legendArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The legend is a single 34-pixel row that scrolls only sideways. It stays hidden until
    // setGraphs finds separated groups.
    m_legendArea->setFixedHeight(34);
    m_legendArea->hide();

    m_gridLayout->setContentsMargins(0, 0, 0, 0);
    m_gridLayout->setSpacing(gridSpacing);
    m_gridLayout->setAlignment(Qt::AlignTop | Qt::AlignLeading);
    m_scroll->setWidget(m_grid);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The grid scrolls only vertically, because layoutCells fits the columns to the width.
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_legendArea);
    layout->addSpacing(15);
    layout->addWidget(m_scroll, 1);
}

int DashboardGraph::columnsForWidth(int windowWidth)
{
    // E.g. 599 → 1 column, 600 → 2, 1199 → 2, 1200 → 3.
    if (windowWidth < 600)
        return 1;
    return windowWidth < 1200 ? 2 : 3;
}

void DashboardGraph::setGraphs(const DashboardData &data, const QList<SalesGraph> &graphs)
{
    // Cells of earlier data go at once: a rebuild starts every chart and total afresh.
    qDeleteAll(m_cells);
    m_cells.clear();
    // Taking index 0 until nothing is left empties the row. It deletes each entry widget, and also
    // the trailing stretch item, whose widget() is null.
    while (QLayoutItem *item = m_legendLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_legendNames.clear();
    if (data.separated) {
        for (qsizetype group = 0; group < data.groups.size(); ++group) {
            const QString name = sellerName(data.groups.at(group).member.userEmail);
            // Group n takes its colour from line n of the first graph. With no graphs, or fewer
            // lines than groups, the colour is invalid.
            const QColor color
                = graphs.isEmpty() ? QColor() : graphs.first().lines.value(group).color;
            m_legendLayout->addWidget(new UserNameAndColor(name, color, m_legend));
            m_legendNames.append(name);
        }
        m_legendLayout->addStretch();
    }
    // The legend shows only when the data is separated and has at least one group.
    m_legendArea->setVisible(data.separated && !data.groups.isEmpty());
    for (const SalesGraph &graph : graphs)
        m_cells.append(new GraphCell(graph, m_translator, m_grid));
    // Resetting the column count makes layoutCells place the new cells even when the width gives
    // the same count as before.
    m_columns = 0;
    layoutCells();
}

QStringList DashboardGraph::legendNames() const
{
    return m_legendNames;
}

void DashboardGraph::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutCells();
}

void DashboardGraph::layoutCells()
{
    // The column count follows the top-level window's width, not this widget's own width.
    const int columns = columnsForWidth(window()->width());
    if (columns != m_columns) {
        for (GraphCell *cell : std::as_const(m_cells))
            m_gridLayout->removeWidget(cell);
        for (qsizetype index = 0; index < m_cells.size(); ++index)
            m_gridLayout->addWidget(m_cells.at(index), int(index) / columns, int(index) % columns);
        m_columns = columns;
    }
    // Square cells sized with room kept for the scroll bar, so that its coming or going
    // never changes them.
    const int available = width() - m_scroll->verticalScrollBar()->sizeHint().width();
    // E.g. 800 available pixels and 2 columns give (800 − 12) / 2 = 394 per side. The side is
    // never below 120.
    const int side = std::max(120, (available - gridSpacing * (columns - 1)) / columns);
    for (GraphCell *cell : std::as_const(m_cells)) {
        cell->setFixedSize(side, side);
        cell->show();
    }
}

} // namespace Tillbook
