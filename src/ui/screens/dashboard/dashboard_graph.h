#pragma once

#include "dashboard_chart.h"
#include "reports/sales_series.h"

#include <QFrame>
#include <QLabel>

class QGridLayout;
class QHBoxLayout;
class QScrollArea;

namespace Tillbook {

class Translator;

// A graph's total when separated: one entry per cashier, in the cashier's colour; a tap steps
// to the next entry and from the last back to the first.
class SwitchTotalCashier : public QLabel
{
public:
    explicit SwitchTotalCashier(const QList<ShownTotal> &entries, QWidget *parent = nullptr);

    qsizetype index() const { return m_index; }
    const ShownTotal &current() const { return m_entries.at(m_index); }
    void next();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void showCurrent();

    QList<ShownTotal> m_entries;
    qsizetype m_index = 0;
};

// One cell of the grid: the graph's title and total on top, then its chart or, with nothing
// to draw, the no-data text.
class GraphCell : public QFrame
{
public:
    GraphCell(const SalesGraph &graph, const Translator &translator, QWidget *parent = nullptr);

    GraphType type() const { return m_type; }
    QString title() const { return m_title->text(); }
    // The total shown now (the current cashier's when separated).
    QString totalText() const;
    SwitchTotalCashier *switchTotal() const { return m_switch; }
    DashboardChart *chart() const { return m_chart; }
    QLabel *noDataLabel() const { return m_noData; }

private:
    GraphType m_type;
    QLabel *m_title;
    QLabel *m_total = nullptr;
    SwitchTotalCashier *m_switch = nullptr;
    DashboardChart *m_chart = nullptr;
    QLabel *m_noData = nullptr;
};

// The graph area of the dashboard: a legend of the cashiers when separated, then the four
// graphs in a grid of 1 column under 600 window pixels, 2 under 1200 and 3 otherwise. A
// resize only moves the cells; new data replaces them.
class DashboardGraph : public QWidget
{
public:
    explicit DashboardGraph(const Translator &translator, QWidget *parent = nullptr);

    void setGraphs(const DashboardData &data, const QList<SalesGraph> &graphs);

    static int columnsForWidth(int windowWidth);
    int columns() const { return m_columns; }
    const QList<GraphCell *> &cells() const { return m_cells; }
    // The legend's names, in the order shown; none unless separated.
    QStringList legendNames() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutCells();

    const Translator &m_translator;
    QScrollArea *m_legendArea;
    QWidget *m_legend;
    QHBoxLayout *m_legendLayout;
    QScrollArea *m_scroll;
    QWidget *m_grid;
    QGridLayout *m_gridLayout;
    QList<GraphCell *> m_cells;
    QStringList m_legendNames;
    int m_columns = 0;
};

} // namespace Tillbook
